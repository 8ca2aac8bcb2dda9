/*
 * Runs a web page in a browser through a Node child process and offers it as the callbacks of a
 * ViewerBackend. Each request goes through ask(), which checks the command against the protocol
 * table, writes it as one line and waits for one line back; the other functions build commands and
 * unpack replies, with text and pixels arriving as base64. The callbacks share one BrowserPage,
 * holding the pipes, the process id and the exit and errors last heard. spawnPage has to come
 * first, as it starts Node and sends the options before "start"; killPage collects the last exit
 * and errors before it closes the pipes, so both can still be read afterwards.
 */
#include "driver/browser_backend.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "driver/browser_protocol.h"
#include "driver/process.h"

namespace {

// A reply may wait for the browser to start or for a screenshot; none takes this long. (WebKit's
// start, its WebDriver and MiniBrowser, has taken over 30 s on a loaded machine.) Node, told to
// stop, closes the browser within the second.
constexpr int replyWaitMs = 60000;
constexpr int stopWaitMs = 10000;

// Collects six bits per character and writes a byte as soon as eight are held. For "TWFu" the
// digits are 19, 22, 5 and 46: after the second, 12 bits are held, 1238 >> 4 gives 77 ('M'), and 4
// bits wait for the next digit.
std::string decodeBase64(const std::string &text) {
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int bits = 0, value = 0;
    for (const char c : text) {
        const size_t digit = alphabet.find(c);
        // Any character outside the alphabet is skipped, so malformed text gives other or fewer
        // bytes, not an error.
        if (digit == std::string::npos) {
            continue; // '=' padding
        }
        value = (value << 6) | static_cast<int>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Bytes already written still sit above the current one in value; the mask drops them.
            out.push_back(static_cast<char>((value >> bits) & 0xff));
        }
    }
    return out;
}

// One word against one word of the grammar (without its ? or *), as protocol.txt defines them.
bool wordFits(const std::string &pattern, const std::string &word) {
    if (pattern == "int") {
        // The size must exceed the sign's length, so "-5" fits but "-" and an empty word do not.
        // Only the form is checked, not the range.
        const size_t digits = !word.empty() && word[0] == '-' ? 1 : 0;
        return word.size() > digits &&
               word.find_first_not_of("0123456789", digits) == std::string::npos;
    }
    if (pattern == "word") {
        return true;
    }
    // Tries the alternatives between bars in turn. With "up|down" and the word "down", the bar at
    // 2 gives "up", then start is 3 and no bar is found; the huge count passed to substr is cut at
    // the end of the string, which gives "down".
    for (size_t start = 0;;) {
        const size_t bar = pattern.find('|', start);
        if (pattern.substr(start, bar - start) == word) {
            return true;
        }
        if (bar == std::string::npos) {
            return false;
        }
        start = bar + 1;
    }
}

// How a command line breaks the grammar of protocol.txt, or "" when it keeps to it.
std::string grammarError(const std::string &line) {
    const std::vector<std::string> words = splitWords(line);
    const std::string command = words.empty() ? "" : words[0];
    const ProtocolEntry *entry = nullptr;
    for (const ProtocolEntry &e : protocolCommands) {
        entry = command == e.name ? &e : entry;
    }
    if (entry == nullptr) {
        return "no command \"" + command + "\" in the protocol";
    }
    // Index of the next word not yet matched; word 0 is the command's name.
    size_t at = 1;
    for (std::string written : splitWords(entry->form)) {
        // A form word ending in ? may be left out; one ending in * may come any number of times,
        // or not at all.
        const char mark = written.back();
        const std::string pattern =
            mark == '?' || mark == '*' ? written.substr(0, written.size() - 1) : written;
        if (pattern == "path") {
            if (at >= words.size()) {
                return command + ": too few words, path expected";
            }
            // A path takes all the remaining words, so one with spaces in it passes.
            at = words.size();
            continue;
        }
        // Runs once for a plain or ? word, and until the words run out for a * word. A word that
        // is there but does not fit is an error even when it was optional; it is not tried against
        // the next form word.
        do {
            if (at >= words.size()) {
                if (mark == '?' || mark == '*') {
                    break;
                }
                return command + ": too few words, " + pattern + " expected";
            }
            if (!wordFits(pattern, words[at])) {
                return command + ": " + words[at] + " is no " + pattern;
            }
            ++at;
        } while (mark == '*');
    }
    return at < words.size() ? command + ": too many words" : "";
}

// A page fact's value as its kind in protocol.txt writes it.
bool factFits(const std::string &kind, const std::string &value) {
    // An empty text passes, as a page may have nothing to show.
    if (kind == "text") {
        return value.find_first_not_of(
                   "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") ==
               std::string::npos;
    }
    if (kind == "size") {
        int width = 0, height = 0;
        char end = 0;
        // The %c catches anything after the height: "640x480" converts two items and fits,
        // "640x480px" converts three and does not, "640" only one.
        return std::sscanf(value.c_str(), "%dx%d%c", &width, &height, &end) == 2;
    }
    if (kind == "flag") {
        return value == "0" || value == "1";
    }
    // Every other kind is checked as an int, so for facts of that kind the setters' std::stoi
    // finds digits to read.
    return wordFits("int", value);
}

// Each page fact into its field of PageFacts, by its name in protocol.txt.
using FactSetter = void (*)(PageFacts &, const std::string &);
// The setters check nothing themselves; readPageFacts calls factFits on the value first.
const std::pair<const char *, FactSetter> factSetters[] = {
    {"title", [](PageFacts &f, const std::string &v) { f.title = decodeBase64(v); }},
    {"canvas",
     [](PageFacts &f, const std::string &v) {
         std::sscanf(v.c_str(), "%dx%d", &f.canvasWidth, &f.canvasHeight);
     }},
    {"shown", [](PageFacts &f, const std::string &v) { f.canvasShown = v == "1"; }},
    {"status", [](PageFacts &f, const std::string &v) { f.status = decodeBase64(v); }},
    {"report", [](PageFacts &f, const std::string &v) { f.report = decodeBase64(v); }},
    {"menu", [](PageFacts &f, const std::string &v) { f.menuOpens = v == "1"; }},
    {"listeners", [](PageFacts &f, const std::string &v) { f.inputListeners = std::stoi(v); }},
    {"load", [](PageFacts &f, const std::string &v) { f.loadMs = std::stoi(v); }},
    {"box",
     [](PageFacts &f, const std::string &v) {
         std::sscanf(v.c_str(), "%dx%d", &f.boxWidth, &f.boxHeight);
     }},
    {"controls", [](PageFacts &f, const std::string &v) { f.controlsShown = v == "1"; }},
    {"width", [](PageFacts &f, const std::string &v) { f.pageWidth = std::stoi(v); }},
    {"wider", [](PageFacts &f, const std::string &v) { f.pageWider = v == "1"; }},
    {"taller", [](PageFacts &f, const std::string &v) { f.pageTaller = v == "1"; }},
    {"text", [](PageFacts &f, const std::string &v) { f.text = decodeBase64(v); }},
};

FactSetter factSetter(const std::string &name) {
    for (const auto &[fact, setter] : factSetters) {
        if (name == fact) {
            return setter;
        }
    }
    return nullptr;
}

} // namespace

// The state shared by all the callbacks of one back end. It outlives a single run: after killPage
// it can be spawned again with the same options.
struct BrowserPage {
    std::string node, script, engine;
    pid_t pid = -1;
    // -1 while closed; ask() takes a negative toNode to mean that Node is not running.
    int toNode = -1, fromNode = -1;
    std::string pending;              // read from Node past the last whole line
    std::string errors;               // the page's standard error, as last heard
    std::vector<std::string> options; // how the page is opened
    Exit exit;                        // as last heard; stays once Node has gone
};

namespace {

// May be called repeatedly: the -1 keeps a second call from closing a descriptor number that has
// since been given to something else.
void closeChannel(BrowserPage &page) {
    for (int *fd : {&page.toNode, &page.fromNode}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

Outcome spawnNode(BrowserPage &page) {
    // `in` carries commands to Node and `out` its replies, index 0 being the read end. O_CLOEXEC
    // keeps the parent's ends out of the child, which could otherwise hold its own input open and
    // never see it end.
    int in[2], out[2];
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
    // Node's own complaints go straight to this process's standard error; the page's are fetched
    // with the "errors" command.
    child.errors = STDERR_FILENO;
    child.ownGroup = false; // Node closes its browser itself when told to stop
    std::string error;
    page.pid = startProcess(child, error);
    // The child's ends must be closed here. If this process kept out[1] open, read() in ask()
    // would not report the end of the pipe when Node exits.
    close(in[0]);
    close(out[1]);
    page.toNode = in[1];
    page.fromNode = out[0];
    if (page.pid < 0) {
        closeChannel(page);
        return failed("cannot start " + page.node + " for " + page.engine + ": " + error);
    }
    signal(SIGPIPE, SIG_IGN); // a driver that has gone shows as a failed write
    return {};
}

std::string driverName(const BrowserPage &page) {
    return "the browser driver (" + page.engine + ")";
}

// Sends one command and reads its one-line reply; `reply` gets what follows "ok ".
Outcome ask(BrowserPage &page, const std::string &command, std::string &reply) {
    // Checked before the channel, so a malformed command is reported as such even when Node is not
    // running.
    if (const std::string error = grammarError(command); !error.empty()) {
        return failed("not a command of driver/browser/protocol.txt: " + error);
    }
    if (page.toNode < 0) {
        return failed(driverName(page) + " is not running (asked: " + command + ")");
    }
    const std::string line = command + "\n";
    if (write(page.toNode, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return failed(driverName(page) + " went away (asked: " + command + ")");
    }
    size_t end;
    // A reply may come in pieces, as a screenshot larger than the buffer does, so reading goes on
    // until a newline is there. The time limit starts afresh with each piece.
    while ((end = page.pending.find('\n')) == std::string::npos) {
        pollfd ready = {page.fromNode, POLLIN, 0};
        if (::poll(&ready, 1, replyWaitMs) <= 0) {
            closeChannel(page); // its answers would come out of step from now on
            return failed(driverName(page) + " did not answer \"" + command + "\" within " +
                          std::to_string(replyWaitMs / 1000) + " s");
        }
        char buffer[65536];
        const ssize_t got = read(page.fromNode, buffer, sizeof buffer);
        // Zero means that the write end is closed, so Node has gone; poll() also wakes for that.
        if (got <= 0) {
            closeChannel(page);
            return failed(driverName(page) + " ended without answering \"" + command + "\"");
        }
        page.pending.append(buffer, static_cast<size_t>(got));
    }
    const std::string answer = page.pending.substr(0, end);
    // Anything after the newline stays for the next call.
    page.pending.erase(0, end + 1);
    if (answer.rfind("ok", 0) != 0) {
        return failed(driverName(page) + ", " + command.substr(0, command.find(' ')) + ": " +
                      (answer.rfind("error ", 0) == 0 ? answer.substr(6) : answer));
    }
    // "ok yes" gives "yes"; a bare "ok" gives an empty reply.
    reply = answer.size() > 3 ? answer.substr(3) : "";
    return {};
}

Outcome ask(BrowserPage &page, const std::string &command) {
    std::string ignored;
    return ask(page, command, ignored);
}

// Clears what an earlier run left, but keeps the options, which are sent again before "start".
// When an option or the start is refused, Node is still running and pid stays set, so killPage can
// end it.
Outcome spawnPage(BrowserPage &page, const Launch &launch) {
    page.exit = {};
    page.errors.clear();
    page.pending.clear();
    if (Outcome s = spawnNode(page); !s) {
        return s;
    }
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

Outcome grabCanvas(BrowserPage &page, Frame &frame) {
    std::string reply;
    if (Outcome s = ask(page, "grab", reply); !s) {
        return s;
    }
    std::istringstream words(reply);
    std::string pixels;
    words >> frame.width >> frame.height >> pixels;
    const std::string rgb = decodeBase64(pixels);
    // The reply is "WIDTH HEIGHT PIXELS" with three bytes a pixel: a 2 x 1 frame needs 6 bytes.
    // The cast comes first so that the product is formed in size_t.
    if (frame.width <= 0 || rgb.size() != static_cast<size_t>(frame.width) * frame.height * 3) {
        // Emptied so that the caller does not get a size without pixels.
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
    geometry = {};
    std::istringstream(reply) >> geometry.x >> geometry.y >> geometry.width >> geometry.height;
    return {};
}

// "exit N" is the status Module.onExit heard; "abort" a failed renderer check.
Exit pollPage(BrowserPage &page) {
    std::string reply;
    // Once an end is known, Node is not asked again. A failed ask also gives back what was last
    // heard.
    if (page.exit.ended || !ask(page, "poll", reply)) {
        return page.exit;
    }
    if (reply.rfind("exit ", 0) == 0) {
        // Laid out like a wait status, with the exit code in the second byte and a signal in the
        // low bits: exit 3 becomes 0x300, exit -1 becomes 0xff00 (255), and a plain SIGABRT reads
        // as death by that signal.
        page.exit = {true, (std::stoi(reply.substr(5)) & 0xff) << 8};
    } else if (reply == "abort") {
        page.exit = {true, SIGABRT};
    }
    return page.exit;
}

std::string pageErrors(BrowserPage &page) {
    std::string reply;
    // When Node is gone or does not answer, the text last heard is returned.
    if (page.toNode >= 0 && ask(page, "errors", reply)) {
        page.errors = decodeBase64(reply);
    }
    return page.errors.empty() ? "" : page.errors + "\n";
}

// Hears the last of the page, then ends Node, which closes the browser and the server.
void killPage(BrowserPage &page) {
    // Nothing to do before the first spawn or after an earlier kill.
    if (page.pid <= 0) {
        return;
    }
    // Called for what these two store in page; neither can ask once the channel is closed.
    pollPage(page);
    pageErrors(page);
    // The result is ignored, as Node may already have gone.
    ask(page, "stop");
    closeChannel(page);
    // puppeteer closes the browser on SIGTERM; a Node that ignores even that is killed.
    int status = 0;
    // status is Node's own and is dropped; the viewer's exit is the one pollPage stored.
    if (!waitForProcess(page.pid, stopWaitMs, status)) {
        endProcess(page.pid, stopWaitMs, false);
    }
    // The system may reuse the number, so it must not be waited for or signalled again.
    page.pid = -1;
}

} // namespace

// Only records the names; no process starts until the back end's spawn is called.
std::shared_ptr<BrowserPage> browserPage(const std::string &node, const std::string &script,
                                         const std::string &engine) {
    auto page = std::make_shared<BrowserPage>();
    page->node = node;
    page->script = script;
    page->engine = engine;
    return page;
}

// The callbacks that use the page hold the shared pointer by value, so it lives as long as they
// do, and the caller's handle refers to the same page for calls such as readPageFacts.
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

// Every fact protocol.txt names must come in the reply, written as its kind says, and have its
// field; a fact the table does not name is no fact.
Outcome readPageFacts(BrowserPage &page, PageFacts &facts) {
    std::string reply;
    if (Outcome s = ask(page, "page", reply); !s) {
        return s;
    }
    std::vector<std::pair<std::string, std::string>> words;
    for (const std::string &word : splitWords(reply)) {
        // Split at the first '=', so base64 padding stays in the value: "title=SGk=" gives "title"
        // and "SGk=". A word without one is a name with an empty value.
        const size_t equals = word.find('=');
        words.emplace_back(word.substr(0, equals),
                           equals == std::string::npos ? "" : word.substr(equals + 1));
    }
    // Reset only once a reply is there; if a later check fails, facts holds the fields set up to
    // then.
    facts = {};
    for (const ProtocolEntry &fact : protocolFacts) {
        const auto given = std::find_if(words.begin(), words.end(),
                                        [&](const auto &w) { return w.first == fact.name; });
        if (given == words.end() || !factFits(fact.form, given->second)) {
            return failed(std::string("the page's facts give no ") + fact.form + " " + fact.name);
        }
        const FactSetter setter = factSetter(fact.name);
        if (setter == nullptr) {
            return failed(std::string("the page fact ") + fact.name + " has no field to go to");
        }
        setter(facts, given->second);
    }
    // The reverse check, which keeps the two tables in step: a setter whose fact has left
    // protocolFacts is reported. The std::string makes the comparison one of text, not of
    // pointers.
    for (const auto &[name, setter] : factSetters) {
        const auto listed =
            std::find_if(std::begin(protocolFacts), std::end(protocolFacts),
                         [&](const ProtocolEntry &e) { return e.name == std::string(name); });
        if (listed == std::end(protocolFacts)) {
            return failed(std::string("the page fact ") + name + " is not in protocol.txt");
        }
    }
    return {};
}

// Options add up over calls and are not checked here; a wrong one shows when spawnPage sends it.
void openPageWith(BrowserPage &page, const std::string &option) {
    page.options.push_back(option);
}

Outcome waitForPageLoad(BrowserPage &page) {
    return ask(page, "loaded");
}

Outcome resizePage(BrowserPage &page, int width, int height) {
    return ask(page, "resize " + std::to_string(width) + " " + std::to_string(height));
}

// The phase is checked only by the grammar in ask(), as is the name in pressControl.
Outcome touchCanvas(BrowserPage &page, const std::string &phase, int x, int y) {
    return ask(page, "touch " + phase + " " + std::to_string(x) + " " + std::to_string(y));
}

Outcome pressControl(BrowserPage &page, const std::string &name) {
    return ask(page, "control " + name);
}

// scrollY is written only when the command succeeds.
Outcome turnWheel(BrowserPage &page, int deltaY, int &scrollY) {
    std::string reply;
    if (Outcome s = ask(page, "wheel " + std::to_string(deltaY), reply); !s) {
        return s;
    }
    scrollY = std::stoi(reply);
    return {};
}

Outcome viewerMouseCalls(BrowserPage &page, std::vector<std::string> &calls) {
    std::string reply;
    if (Outcome s = ask(page, "mousecalls", reply); !s) {
        return s;
    }
    // The calls are separated by commas: "0 0 10 20,0 1 10 20" gives two entries, and an empty
    // reply gives none.
    calls.clear();
    std::istringstream list(reply);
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
    // The lines travel as base64, since a raw newline would end the reply early in ask().
    lines = decodeBase64(reply);
    return {};
}

Outcome injectRendererError(BrowserPage &page) {
    return ask(page, "glerror");
}
