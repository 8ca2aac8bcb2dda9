// The viewer driver for shell scripts: the same operations by the same names, one command per
// argument (or, with none, one per line of standard input), run in order on one viewer.
//
//   viewer-driver [OPTION...] COMMAND...
// Options:
//   --prefix 'WORDS'     start the program under these words (wine; qemu-aarch64 -L ROOT)
//   --cwd DIR            the folder the program starts in (default: the current one)
//   --env NAME=VALUE     an extra environment variable for the program (may repeat)
//   --window-wait SECS   how long the window may take to show a frame (default 20)
//   --response-ms MS     take this as the response time instead of the measured one
// Commands (words split at spaces):
//   start PROGRAM [ARG...]   start it; waits for its first frame to settle
//   attach                   find an already running viewer's window instead
//   focus                    click into the window until it has the keyboard focus
//   key NAME | key shift+NAME    an X keysym name: Escape, p, space, ...
//   move X Y | press B | release B | click B | drag B X0 Y0 X1 Y1
//   settle                   wait for a frame that holds (it becomes the current frame)
//   change-from              wait for a frame other than the current one (a moving picture)
//   changed                  wait for a frame other than the current one, then for it to hold
//   unchanged                the settle span passes with the current frame on screen
//   grab FILE                write the current frame as a binary PPM
//   wait-exit SECS           wait for the viewer to end by itself
//   expect-exit STATUS       it ended with this exit status
//   expect-quiet             it wrote nothing on standard error (stops it if it still runs)
//   quit SECS                ESC, then it must end within SECS with status 0 and say nothing
//   stop                     end it if it still runs
//   response                 print the response time, the settle span and the time from the
//                            start to the first frame, in ms
// The first command that fails prints one line saying why and the program exits 1, after
// stopping the viewer; a usage error exits 2. A viewer still running at the end is stopped.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "driver/process.h"
#include "driver/viewer_driver.h"

namespace {

struct Session {
    Viewer viewer;
    Launch launch;
    int responseMs = -1; // given with --response-ms, else measured
    Frame current;
    bool started = false;
};

bool number(const std::string &text, int &value) {
    char *end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    value = static_cast<int>(parsed);
    return !text.empty() && *end == '\0';
}

// The numbers after the command word, exactly `count` of them.
bool numbers(const std::vector<std::string> &w, size_t count, std::vector<int> &out) {
    if (w.size() != count + 1) {
        return false;
    }
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        if (!number(w[i + 1], out[i])) {
            return false;
        }
    }
    return true;
}

Outcome writePpm(const std::string &path, const Frame &frame) {
    FILE *out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return failed("cannot write " + path);
    }
    std::fprintf(out, "P6\n%d %d\n255\n", frame.width, frame.height);
    const bool written =
        std::fwrite(frame.rgb.data(), 1, frame.rgb.size(), out) == frame.rgb.size();
    return std::fclose(out) == 0 && written ? Outcome{} : failed("cannot write " + path);
}

Outcome start(Session &s, const std::vector<std::string> &w) {
    s.launch.program = w[1];
    s.launch.arguments.assign(w.begin() + 2, w.end());
    Outcome status = startViewer(s.viewer, s.launch);
    if (status && s.responseMs >= 0) {
        s.viewer.responseMs = s.responseMs;
    }
    s.started = status.ok;
    return status ? grabFrame(s.viewer, s.current) : status;
}

Outcome expectExit(Session &s, int wanted) {
    const Exit &exit = s.viewer.exit;
    if (!exit.ended) {
        return failed("the viewer is still running; expected it to have ended with exit status " +
                      std::to_string(wanted));
    }
    if (exit.waitStatus == -1 || !WIFEXITED(exit.waitStatus) ||
        WEXITSTATUS(exit.waitStatus) != wanted) {
        return failed("the viewer ended with " + describeExit(exit) + ", not exit status " +
                      std::to_string(wanted));
    }
    return {};
}

Outcome expectQuiet(Session &s) {
    const Ended ended = stopViewer(s.viewer);
    if (!ended.errors.empty()) {
        return failed("the viewer wrote on standard error: \"" + ended.errors + "\"");
    }
    return {};
}

Outcome run(Session &s, const std::vector<std::string> &w) {
    const std::string &c = w[0];
    std::vector<int> n;
    if (c == "start" && w.size() >= 2) {
        return start(s, w);
    }
    if (c == "attach" && w.size() == 1) {
        Outcome status = attachViewer(s.viewer, s.launch.windowWaitMs);
        return status ? grabFrame(s.viewer, s.current) : status;
    }
    if (c == "focus" && w.size() == 1) {
        return focusViewer(s.viewer);
    }
    if (c == "key" && w.size() == 2) {
        const bool shift = w[1].rfind("shift+", 0) == 0;
        return pressKey(s.viewer, {shift ? w[1].substr(6) : w[1], shift});
    }
    if (c == "move" && numbers(w, 2, n)) {
        return movePointer(s.viewer, n[0], n[1]);
    }
    if ((c == "press" || c == "release" || c == "click") && numbers(w, 1, n)) {
        return c == "press"     ? pressButton(s.viewer, n[0])
               : c == "release" ? releaseButton(s.viewer, n[0])
                                : clickButton(s.viewer, n[0]);
    }
    if (c == "drag" && numbers(w, 5, n)) {
        return drag(s.viewer, n[0], {n[1], n[2]}, {n[3], n[4]});
    }
    if (c == "settle" && w.size() == 1) {
        return settledFrame(s.viewer, s.current);
    }
    if (c == "change-from" && w.size() == 1) {
        const Frame before = s.current;
        return changeFrom(s.viewer, before, s.current);
    }
    if (c == "changed" && w.size() == 1) {
        const Frame before = s.current;
        return changedFrame(s.viewer, before, s.current);
    }
    if (c == "unchanged" && w.size() == 1) {
        return unchangedFrame(s.viewer, s.current);
    }
    if (c == "grab" && w.size() == 2) {
        return writePpm(w[1], s.current);
    }
    if (c == "wait-exit" && numbers(w, 1, n)) {
        return waitForExit(s.viewer, n[0] * 1000);
    }
    if (c == "expect-exit" && numbers(w, 1, n)) {
        return expectExit(s, n[0]);
    }
    if (c == "expect-quiet" && w.size() == 1) {
        return expectQuiet(s);
    }
    if (c == "quit" && numbers(w, 1, n)) {
        return endWithEscape(s.viewer, n[0] * 1000);
    }
    if (c == "stop" && w.size() == 1) {
        stopViewer(s.viewer);
        return {};
    }
    if (c == "response" && w.size() == 1) {
        std::printf("response %d ms, settle span %d ms, first frame %d ms after the start\n",
                    s.viewer.responseMs, settleSpanMs(s.viewer), s.viewer.firstFrameMs);
        return {};
    }
    return failed("usage: not a command: \"" + [&] {
        std::string line;
        for (const std::string &word : w) {
            line += (line.empty() ? "" : " ") + word;
        }
        return line;
    }() + "\" (see the comment at the top of driver/viewer_driver_cli.cpp)");
}

// Reads the options; the rest of the arguments are the commands.
bool options(int argc, char **argv, Session &s, int &first) {
    std::vector<std::string> prefix;
    for (first = 1; first + 1 < argc && std::string(argv[first]).rfind("--", 0) == 0; first += 2) {
        const std::string option = argv[first], value = argv[first + 1];
        int n = 0;
        if (option == "--prefix") {
            prefix = splitWords(value);
        } else if (option == "--cwd") {
            s.launch.folder = value;
        } else if (option == "--env") {
            s.launch.environment.push_back(value);
        } else if (option == "--window-wait" && number(value, n)) {
            s.launch.windowWaitMs = n * 1000;
        } else if (option == "--response-ms" && number(value, n)) {
            s.responseMs = n;
        } else {
            std::fprintf(stderr, "viewer-driver: usage: unknown option %s %s\n", option.c_str(),
                         value.c_str());
            return false;
        }
    }
    s.viewer.backend = x11Backend(prefix);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    Session session;
    int first = 1;
    if (!options(argc, argv, session, first)) {
        return 2;
    }
    std::vector<std::string> commands(argv + first, argv + argc);
    if (commands.empty()) {
        for (std::string line; std::getline(std::cin, line);) {
            if (!splitWords(line).empty() && line[line.find_first_not_of(" \t")] != '#') {
                commands.push_back(line);
            }
        }
    }
    for (const std::string &command : commands) {
        const std::vector<std::string> w = splitWords(command);
        if (w.empty()) {
            continue;
        }
        const Outcome status = run(session, w);
        if (!status) {
            std::fprintf(stderr, "viewer-driver: %s: %s\n", w[0].c_str(), status.error.c_str());
            stopViewer(session.viewer);
            return status.error.rfind("usage:", 0) == 0 ? 2 : 1;
        }
    }
    stopViewer(session.viewer);
    return 0;
}
