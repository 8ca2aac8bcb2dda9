/*
 * Drives a page in a browser by sending one-line text commands to a Node child process and parsing
 * its one-line replies. Every command goes through ask, which keeps requests and replies in step
 * and closes both pipes once that is no longer certain. The callbacks of the back end and the
 * page-only functions work on one shared BrowserPage. A spawn starts Node, sends the stored
 * options and then the start command; other commands need that done first. A kill fetches the exit
 * status and error text before stopping Node, so both can still be read afterwards.
 */
#include "driver/browser_backend.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A reply may wait for the browser to start or for a screenshot; none takes this long. Node,
// told to stop, closes the browser within the second.
constexpr int replyWaitMs = 30000;
constexpr int stopWaitMs = 10000;

// Each character adds six bits to `value`, and a byte is taken off the top as soon as eight are
// waiting. "TWFu" starts with 19 and 22, giving 1238 in 12 bits; shifted right by 4 that is 77,
// 'M', and the 4 bits left over start the next byte. The mask drops bits already written out.
// Replies use this encoding for pixels and free text, since a raw newline would end the reply
// early.
std::string decodeBase64(const std::string &text) {
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int bits = 0, value = 0;
    for (const char c : text) {
        const size_t digit = alphabet.find(c);
        if (digit == std::string::npos) {
            continue; // '=' padding
        }
        value = (value << 6) | static_cast<int>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((value >> bits) & 0xff));
        }
    }
    return out;
}

} // namespace

// A pid of -1 means no process to end, and a descriptor of -1 means a closed pipe. The two change
// separately: after a lost channel the pid stays set, so killPage can still collect the process.
struct BrowserPage {
    std::string node, script, engine;
    pid_t pid = -1;
    int toNode = -1, fromNode = -1;
    std::string pending;              // read from Node past the last whole line
    std::string errors;               // the page's standard error, as last heard
    std::vector<std::string> options; // how the page is opened
    Exit exit;                        // as last heard; stays once Node has gone
};

namespace {

// Setting the descriptors to -1 makes a second call harmless and lets ask refuse further commands
// instead of writing to a reused number.
void closeChannel(BrowserPage &page) {
    for (int *fd : {&page.toNode, &page.fromNode}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

Outcome spawnNode(BrowserPage &page) {
    int in[2], out[2];
    // Close-on-exec keeps the parent's ends out of the child. Were Node to inherit the write end
    // of its own input, it would never see that input end when closeChannel closes ours.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        return failed(std::string("cannot make pipes for the browser driver: ") +
                      std::strerror(errno));
    }
    ChildProcess child;
    // Node 20 calls its fetch, which the WebDriver client uses, experimental no more, but
    // older ones say so on standard error.
    child.command = {page.node, "--no-warnings", page.script, page.engine};
    child.input = in[0];
    child.output = out[1];
    child.errors = STDERR_FILENO;
    child.ownGroup = false; // Node closes its browser itself when told to stop
    std::string error;
    page.pid = startProcess(child, error);
    // The child's ends are closed here whether or not the start worked. With out[1] still open in
    // this process, a read after Node's death would wait instead of returning 0.
    close(in[0]);
    close(out[1]);
    page.toNode = in[1];
    page.fromNode = out[0];
    if (page.pid < 0) {
        closeChannel(page);
        return failed("cannot start " + page.node + " for " + page.engine + ": " + error);
    }
    // This holds for the whole process, not just for this pipe.
    signal(SIGPIPE, SIG_IGN); // a driver that has gone shows as a failed write
    return {};
}

std::string driverName(const BrowserPage &page) {
    return "the browser driver (" + page.engine + ")";
}

// Sends one command and reads its one-line reply; `reply` gets what follows "ok ".
Outcome ask(BrowserPage &page, const std::string &command, std::string &reply) {
    if (page.toNode < 0) {
        return failed(driverName(page) + " is not running (asked: " + command + ")");
    }
    const std::string line = command + "\n";
    if (write(page.toNode, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return failed(driverName(page) + " went away (asked: " + command + ")");
    }
    size_t end;
    // The reply may come in pieces, so reading goes on until a newline is there. The time limit
    // applies to each wait for more bytes, not to the reply as a whole.
    while ((end = page.pending.find('\n')) == std::string::npos) {
        pollfd ready = {page.fromNode, POLLIN, 0};
        if (::poll(&ready, 1, replyWaitMs) <= 0) {
            closeChannel(page); // its answers would come out of step from now on
            return failed(driverName(page) + " did not answer \"" + command + "\" within " +
                          std::to_string(replyWaitMs / 1000) + " s");
        }
        char buffer[65536];
        const ssize_t got = read(page.fromNode, buffer, sizeof buffer);
        // Zero means that Node closed its end, normally by ending; a read error is treated alike.
        if (got <= 0) {
            closeChannel(page);
            return failed(driverName(page) + " ended without answering \"" + command + "\"");
        }
        page.pending.append(buffer, static_cast<size_t>(got));
    }
    const std::string answer = page.pending.substr(0, end);
    // Only this reply and its newline are removed; bytes after them stay for the next call.
    page.pending.erase(0, end + 1);
    if (answer.rfind("ok", 0) != 0) {
        // The message names just the command's first word and drops the "error " prefix: "error no
        // canvas" to "key a shift" ends in ", key: no canvas".
        return failed(driverName(page) + ", " + command.substr(0, command.find(' ')) + ": " +
                      (answer.rfind("error ", 0) == 0 ? answer.substr(6) : answer));
    }
    // A bare "ok" has two characters and gives an empty reply; "ok yes" gives "yes".
    reply = answer.size() > 3 ? answer.substr(3) : "";
    return {};
}

Outcome ask(BrowserPage &page, const std::string &command) {
    std::string ignored;
    return ask(page, command, ignored);
}

// Forgets the previous run first: leftover bytes in `pending` would be taken for the answer to the
// first command. If an option or the start fails, Node is still running and its pid is kept, so a
// kill is needed to end it.
Outcome spawnPage(BrowserPage &page, const Launch &launch) {
    page.exit = {};
    page.errors.clear();
    page.pending.clear();
    if (Outcome s = spawnNode(page); !s) {
        return s;
    }
    // Options go out in the order they were added, before the page opens, and are kept for later
    // spawns.
    for (const std::string &option : page.options) {
        if (Outcome s = ask(page, "option " + option); !s) {
            return s;
        }
    }
    return ask(page, "start " + launch.program);
}

Outcome pageShown(BrowserPage &page) {
    std::string reply;
    if (Outcome s = ask(page, "shown", reply); !s) {
        return s;
    }
    return reply == "yes" ? Outcome{} : failed("the page has drawn no frame yet, or a black one");
}

// The reply is width, height and Base64 pixels, three bytes each, so a 500 x 500 canvas must
// decode to 750000 bytes.
Outcome grabCanvas(BrowserPage &page, Frame &frame) {
    std::string reply;
    if (Outcome s = ask(page, "grab", reply); !s) {
        return s;
    }
    std::istringstream words(reply);
    std::string pixels;
    words >> frame.width >> frame.height >> pixels;
    const std::string rgb = decodeBase64(pixels);
    // A reply that does not start with a number leaves the width at 0 and is caught here. The
    // frame is emptied so that no caller sees a size without its pixels.
    if (frame.width <= 0 || rgb.size() != static_cast<size_t>(frame.width) * frame.height * 3) {
        frame = {};
        return failed("the browser driver's grab held no whole frame");
    }
    frame.rgb.assign(rgb.begin(), rgb.end());
    return {};
}

Outcome canvasGeometry(BrowserPage &page, Geometry &geometry) {
    std::string reply;
    if (Outcome s = ask(page, "geometry", reply); !s) {
        return s;
    }
    // Reset first, so that a short reply cannot leave numbers from an earlier call.
    geometry = {};
    std::istringstream(reply) >> geometry.x >> geometry.y >> geometry.width >> geometry.height;
    return {};
}

// "exit N" is the status Module.onExit heard; "abort" a failed renderer check.
Exit pollPage(BrowserPage &page) {
    std::string reply;
    // Once an end is known it is final and Node is not asked again. A failed ask changes nothing:
    // losing the driver does not count as the viewer's exit.
    if (page.exit.ended || !ask(page, "poll", reply)) {
        return page.exit;
    }
    if (reply.rfind("exit ", 0) == 0) {
        // Packed as a wait status, with the exit code in the second byte: "exit 1" becomes 256,
        // from which WEXITSTATUS gives 1.
        page.exit = {true, (std::stoi(reply.substr(5)) & 0xff) << 8};
    } else if (reply == "abort") {
        // A bare signal number in the low bits reads as death by that signal.
        page.exit = {true, SIGABRT};
    }
    return page.exit;
}

// Falls back on the text last heard when Node is gone or does not answer, which is why killPage
// calls it before closing the channel.
std::string pageErrors(BrowserPage &page) {
    std::string reply;
    if (page.toNode >= 0 && ask(page, "errors", reply)) {
        page.errors = decodeBase64(reply);
    }
    return page.errors.empty() ? "" : page.errors + "\n";
}

// Hears the last of the page, then ends Node, which closes the browser and the server.
void killPage(BrowserPage &page) {
    // Makes a kill before a spawn, or a second kill, do nothing.
    if (page.pid <= 0) {
        return;
    }
    // These two calls are made for what they store in `page`, and must come before "stop", while
    // Node can still answer.
    pollPage(page);
    pageErrors(page);
    ask(page, "stop");
    closeChannel(page);
    // puppeteer closes the browser on SIGTERM; a Node that ignores even that is killed.
    int status = 0;
    // `status` is Node's own and is not used; the viewer's status is the one in page.exit.
    if (!waitForProcess(page.pid, stopWaitMs, status)) {
        endProcess(page.pid, stopWaitMs, false);
    }
    page.pid = -1;
}

} // namespace

// Only records the settings; no process starts until the back end's spawn.
std::shared_ptr<BrowserPage> browserPage(const std::string &node, const std::string &script,
                                         const std::string &engine) {
    auto page = std::make_shared<BrowserPage>();
    page->node = node;
    page->script = script;
    page->engine = engine;
    return page;
}

// Each callback that needs the page holds its own shared_ptr, so the page outlives the caller's
// copy, and the caller can use the same page for the page-only functions below.
ViewerBackend browserBackend(const std::shared_ptr<BrowserPage> &page) {
    ViewerBackend b;
    b.name = "browser (" + page->engine + ")";
    b.spawn = [page](const Launch &launch) { return spawnPage(*page, launch); };
    b.windowShown = [page] { return pageShown(*page); };
    // The page's keyboard and mouse events come from the browser's one window, always in front
    // (WebDriver's input goes to the page whether or not its window has the X focus).
    b.hasFocus = [] { return Outcome{}; };
    b.key = [page](const Key &key) {
        return ask(*page, "key " + key.name + (key.shift ? " shift" : ""));
    };
    b.movePointer = [page](int x, int y) {
        return ask(*page, "move " + std::to_string(x) + " " + std::to_string(y));
    };
    b.button = [page](int button, bool down) {
        return ask(*page, "button " + std::to_string(button) + (down ? " down" : " up"));
    };
    b.grab = [page](Frame &frame) { return grabCanvas(*page, frame); };
    b.geometry = [page](Geometry &geometry) { return canvasGeometry(*page, geometry); };
    b.close = [] {
        return failed("a page has no window of its own to close; closing its tab gives no exit "
                      "status");
    };
    b.windowManager = [] { return false; };
    b.poll = [page] { return pollPage(*page); };
    b.errors = [page] { return pageErrors(*page); };
    b.kill = [page] { killPage(*page); };
    return watchedBackend(b);
}

// The reply is a row of name=value words. Free text comes in Base64, so its spaces cannot split a
// word, and names not listed here are passed over.
Outcome readPageFacts(BrowserPage &page, PageFacts &facts) {
    std::string reply;
    if (Outcome s = ask(page, "page", reply); !s) {
        return s;
    }
    facts = {};
    std::istringstream words(reply);
    for (std::string word; words >> word;) {
        // Splitting at the first '=' leaves Base64 padding in the value: "title=SGk=" gives
        // "title" and "SGk=", which decodes to "Hi".
        const size_t equals = word.find('=');
        const std::string name = word.substr(0, equals), value = word.substr(equals + 1);
        if (name == "title") {
            facts.title = decodeBase64(value);
        } else if (name == "canvas") {
            std::sscanf(value.c_str(), "%dx%d", &facts.canvasWidth, &facts.canvasHeight);
        } else if (name == "shown") {
            facts.canvasShown = value == "1";
        } else if (name == "status") {
            facts.status = decodeBase64(value);
        } else if (name == "report") {
            facts.report = decodeBase64(value);
        } else if (name == "menu") {
            facts.menuOpens = value == "1";
        } else if (name == "listeners") {
            facts.inputListeners = std::stoi(value);
        } else if (name == "load") {
            facts.loadMs = std::stoi(value);
        } else if (name == "box") {
            std::sscanf(value.c_str(), "%dx%d", &facts.boxWidth, &facts.boxHeight);
        } else if (name == "controls") {
            facts.controlsShown = value == "1";
        } else if (name == "width") {
            facts.pageWidth = std::stoi(value);
        } else if (name == "wider") {
            facts.pageWider = value == "1";
        } else if (name == "taller") {
            facts.pageTaller = value == "1";
        } else if (name == "text") {
            facts.text = decodeBase64(value);
        }
    }
    return {};
}

// Options add up over the life of the page, and repeats are sent again.
void openPageWith(BrowserPage &page, const std::string &option) {
    page.options.push_back(option);
}

// A load slower than replyWaitMs fails and closes the channel, so later commands fail too until a
// new spawn.
Outcome waitForPageLoad(BrowserPage &page) {
    return ask(page, "loaded");
}

Outcome resizePage(BrowserPage &page, int width, int height) {
    return ask(page, "resize " + std::to_string(width) + " " + std::to_string(height));
}

// The coordinates are sent for every phase, so "end" goes out as "touch end 0 0" by default.
Outcome touchCanvas(BrowserPage &page, const std::string &phase, int x, int y) {
    return ask(page, "touch " + phase + " " + std::to_string(x) + " " + std::to_string(y));
}

Outcome pressControl(BrowserPage &page, const std::string &name) {
    return ask(page, "control " + name);
}

Outcome turnWheel(BrowserPage &page, int deltaY, int &scrollY) {
    std::string reply;
    if (Outcome s = ask(page, "wheel " + std::to_string(deltaY), reply); !s) {
        return s;
    }
    // Set only on success. The reply must start with a number, as std::stoi throws otherwise.
    scrollY = std::stoi(reply);
    return {};
}

Outcome viewerMouseCalls(BrowserPage &page, std::vector<std::string> &calls) {
    std::string reply;
    if (Outcome s = ask(page, "mousecalls", reply); !s) {
        return s;
    }
    calls.clear();
    std::istringstream list(reply);
    // Commas separate the calls because each contains spaces: "0 0 10 20,0 1 10 20" gives two. An
    // empty reply gives an empty list.
    for (std::string call; std::getline(list, call, ',');) {
        calls.push_back(call);
    }
    return {};
}

Outcome consoleLines(BrowserPage &page, std::string &lines) {
    std::string reply;
    if (Outcome s = ask(page, "console", reply); !s) {
        return s;
    }
    lines = decodeBase64(reply);
    return {};
}

// Success means only that the error was placed; its effect shows later, through pollPage.
Outcome injectRendererError(BrowserPage &page) {
    return ask(page, "glerror");
}
