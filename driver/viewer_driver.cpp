#include "driver/viewer_driver.h"

#include "driver/watchdog.h"

#include <algorithm>
#include <chrono>
#include <sys/wait.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// What the toolkit prints, before it exits, when the X server turns its connection away; only
// such a start is tried again, a few times at most.
constexpr const char *displayRefused = "failed to open display";
constexpr int startAttempts = 3;
constexpr int focusWaitMs = 5000;
// How many redraws a start times: the slowest of a few, so that one quick answer does not make
// the settle span too short.
constexpr int redrawTimings = 3;

int msSince(Clock::time_point start) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Tenths are cut, not rounded: 10000 gives "10 s", 1500 gives "1.5 s" and 1050 gives "1.0 s".
std::string seconds(int ms) {
    const std::string whole = std::to_string(ms / 1000);
    return ms % 1000 == 0 ? whole + " s" : whole + "." + std::to_string(ms % 1000 / 100) + " s";
}

// Fails when the viewer has ended; `waiting` says what for.
Outcome stillRunning(Viewer &viewer, const std::string &waiting) {
    // An exit already recorded is not polled again, since a child's wait status can be collected
    // only once.
    if (!viewer.exit.ended) {
        viewer.exit = viewer.backend.poll();
    }
    if (viewer.exit.ended) {
        return failed("the viewer ended (" + describeExit(viewer.exit) + ") while waiting " +
                      waiting + "; its standard error: \"" + viewer.backend.errors() + "\"");
    }
    return {};
}

// How long a wait for something the viewer must do may take: long enough for a slow viewer.
int boundMs(const Viewer &viewer) {
    // The bound is ten settle spans but at least 10 s. A viewer that took 500 ms to show its
    // window has a span of at least 1500 ms, so it gets at least 15 s.
    return std::max(10000, 10 * settleSpanMs(viewer));
}

// An answer timed: the settle span follows the slowest one seen.
void answeredIn(Viewer &viewer, int ms) {
    viewer.responseMs = std::max(viewer.responseMs, ms);
}

// An input has reached the viewer; the next frame other than the one shown is its answer.
Outcome sent(Viewer &viewer, Outcome status) {
    if (status) {
        viewer.lastInput = Clock::now();
        viewer.answered = false;
    }
    return status;
}

// Grabs the viewer's frames every `stepMs` until `done` holds for the latest, within `bound` ms,
// or until a grab fails (the viewer ended, say), which `grabbed` then holds; false when the
// bound ran out.
bool grabUntil(Viewer &viewer, int bound, int stepMs, const std::string &waiting, Frame &frame,
               Outcome &grabbed, const std::function<bool()> &done) {
    return waitUntil(
        bound,
        [&] {
            grabbed = stillRunning(viewer, waiting);
            if (grabbed) {
                grabbed = grabFrame(viewer, frame);
            }
            return !grabbed || done(); // a failed grab ends the wait at once
        },
        stepMs);
}

// Asks the viewer to draw its frame again and waits for a drawn frame: the time that takes is
// an answer. The frame is the one it showed, so nothing a check looks at changes.
Outcome timeRedraw(Viewer &viewer) {
    if (Outcome s = viewer.backend.redraw(); !s) {
        return s;
    }
    const Clock::time_point asked = Clock::now();
    viewer.lastInput = asked; // what follows settles from here
    const int bound = boundMs(viewer);
    Frame frame;
    Outcome grabbed;
    const bool drawn = grabUntil(viewer, bound, 5, "for the window to be drawn again", frame,
                                 grabbed, [&] { return litPixels(frame) > 0; });
    if (!grabbed) {
        return grabbed;
    }
    if (!drawn) {
        return failed("the window stayed black for " + seconds(bound) +
                      " after it was blacked out and uncovered");
    }
    answeredIn(viewer, msSince(asked));
    return {};
}

// The response time of a viewer whose window has just shown: timed redraws where the back end
// can ask for one, else `fromStartMs`, the time its first frame took.
Outcome timeAnswers(Viewer &viewer, int fromStartMs) {
    viewer.responseMs = 0;
    viewer.answered = true;
    if (!viewer.backend.redraw) {
        answeredIn(viewer, fromStartMs);
        return {};
    }
    for (int i = 0; i < redrawTimings; ++i) {
        if (Outcome s = timeRedraw(viewer); !s) {
            return s;
        }
    }
    return {};
}

} // namespace

ViewerBackend watchedBackend(const ViewerBackend &b) {
    const std::string on = " (" + b.name + " back end)";
    ViewerBackend w = b;
    w.spawn = watchedStep("starting the viewer" + on, b.spawn);
    w.windowShown = watchedStep("looking for the viewer's window" + on, b.windowShown);
    w.hasFocus = watchedStep("asking for the keyboard focus" + on, b.hasFocus);
    w.key = watchedStep("pressing a key" + on, b.key);
    w.movePointer = watchedStep("moving the pointer" + on, b.movePointer);
    w.button = watchedStep("pressing or releasing a button" + on, b.button);
    w.grab = watchedStep("grabbing a frame" + on, b.grab);
    w.geometry = watchedStep("asking where the window is" + on, b.geometry);
    w.close = watchedStep("closing the window" + on, b.close);
    w.windowManager = watchedStep("looking for a window manager" + on, b.windowManager);
    w.poll = watchedStep("asking whether the viewer has ended" + on, b.poll);
    w.errors = watchedStep("reading the viewer's standard error" + on, b.errors);
    w.kill = watchedStep("ending the viewer" + on, b.kill);
    if (b.redraw) {
        w.redraw = watchedStep("asking for the frame to be drawn again" + on, b.redraw);
    }
    return w;
}

Outcome failed(const std::string &error) {
    return {false, error};
}

std::string describeExit(const Exit &exit) {
    if (!exit.ended) {
        return "still running";
    }
    // -1 marks an unknown status and must be tested before the wait macros, which would decode it
    // as if it were real. Real values read like this: 256 is exit status 1 and 9 is death by
    // signal 9.
    if (exit.waitStatus == -1) {
        return "its window went; not our process, so its status is unknown";
    }
    if (WIFEXITED(exit.waitStatus)) {
        return "exit status " + std::to_string(WEXITSTATUS(exit.waitStatus));
    }
    if (WIFSIGNALED(exit.waitStatus)) {
        return "killed by signal " + std::to_string(WTERMSIG(exit.waitStatus));
    }
    return "wait status " + std::to_string(exit.waitStatus);
}

bool exitedWithZero(const Exit &exit) {
    // An unknown status doesn't count as zero.
    return exit.ended && exit.waitStatus != -1 && WIFEXITED(exit.waitStatus) &&
           WEXITSTATUS(exit.waitStatus) == 0;
}

int settleSpanMs(const Viewer &viewer) {
    // The slower the first window came, the longer a picture must hold to count as settled: 400 ms
    // gives a span of 1200 ms, unless the minimum is larger.
    return std::max(minimumSettleSpanMs, 3 * viewer.responseMs);
}

bool samePlace(const Geometry &a, const Geometry &b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
           a.frameLeft == b.frameLeft && a.frameTop == b.frameTop;
}

// A window manager may still frame and move the window after its first frame shows, and an
// event sent to the old place would miss it. Waits until the window's place and frame have
// held for the settle span.
Outcome settledPlace(Viewer &viewer) {
    Geometry last;
    if (Outcome s = windowGeometry(viewer, last); !s) {
        return s;
    }
    const Clock::time_point start = Clock::now();
    Clock::time_point since = start;
    for (;;) {
        const int span = settleSpanMs(viewer), bound = boundMs(viewer);
        if (msSince(since) >= span) {
            return {};
        }
        if (msSince(start) > bound) {
            return failed("the window was still moving " + seconds(bound) +
                          " after its first frame (it must hold its place for " +
                          std::to_string(span) + " ms)");
        }
        pauseMs(std::min(50, span / 6));
        Geometry now;
        if (Outcome s = windowGeometry(viewer, now); !s) {
            return s;
        }
        if (!samePlace(now, last)) {
            last = now;
            since = Clock::now();
        }
    }
}

Outcome startViewer(Viewer &viewer, const Launch &launch) {
    for (int attempt = 1;; ++attempt) {
        viewer.exit = {};
        viewer.shown = {};
        if (Outcome spawned = viewer.backend.spawn(launch); !spawned) {
            return spawned;
        }
        // After the spawn: a browser's launch, before its page opens, is not the viewer's time.
        const Clock::time_point start = Clock::now();
        Outcome shown = failed("nothing looked at yet");
        const bool done = waitUntil(launch.windowWaitMs, [&] {
            viewer.exit = viewer.backend.poll();
            return viewer.exit.ended || (shown = viewer.backend.windowShown()).ok;
        });
        if (done && !viewer.exit.ended) {
            const int firstMs = viewer.firstFrameMs = msSince(start);
            Frame first;
            Outcome status = timeAnswers(viewer, firstMs);
            if (status) {
                status = settledFrame(viewer, first);
            }
            if (status) {
                status = settledPlace(viewer);
            }
            if (!status) {
                return failed(status.error + " (the first frame came " + std::to_string(firstMs) +
                              " ms after the start)");
            }
            return {};
        }
        if (!done) {
            return failed("no window of " + launch.program + " showed a drawn frame within " +
                          seconds(launch.windowWaitMs) + " of its start: " + shown.error);
        }
        const std::string errors = viewer.backend.errors();
        Outcome ended =
            failed("the viewer ended (" + describeExit(viewer.exit) +
                   ") before its window showed; its standard error: \"" + errors + "\"");
        if (errors.find(displayRefused) == std::string::npos) {
            return ended;
        }
        if (attempt == startAttempts) {
            return failed(ended.error + " (" + std::to_string(attempt) + " starts in a row)");
        }
        viewer.backend.kill();
    }
}

Outcome attachViewer(Viewer &viewer, int timeoutMs) {
    Outcome shown = failed("nothing looked at yet");
    if (!waitUntil(timeoutMs, [&] { return (shown = viewer.backend.windowShown()).ok; })) {
        return failed("no running viewer's window showed a drawn frame within " +
                      seconds(timeoutMs) + ": " + shown.error);
    }
    viewer.shown = {};
    return timeAnswers(viewer, 0); // without a redraw, unknown: the settle span is the shortest
}

// The pointer has to be over the window before the click, since the click goes to wherever the
// pointer is. Focus may arrive some time after the click, hence the wait.
Outcome focusViewer(Viewer &viewer) {
    Geometry g;
    if (Outcome s = windowGeometry(viewer, g); !s) {
        return s;
    }
    if (Outcome s = movePointer(viewer, g.width / 2, g.height / 2); !s) {
        return s;
    }
    if (Outcome s = clickButton(viewer, 1); !s) {
        return s;
    }
    Outcome focus;
    if (waitUntil(focusWaitMs, [&] { return (focus = viewer.backend.hasFocus()).ok; })) {
        return {};
    }
    return failed("the window did not get the keyboard focus within " + seconds(focusWaitMs) +
                  " of a click into it: " + focus.error);
}

Outcome pressKey(Viewer &viewer, const Key &key) {
    return sent(viewer, viewer.backend.key(key));
}

Outcome movePointer(Viewer &viewer, int x, int y) {
    return sent(viewer, viewer.backend.movePointer(x, y));
}

Outcome pressButton(Viewer &viewer, int button) {
    return sent(viewer, viewer.backend.button(button, true));
}

Outcome releaseButton(Viewer &viewer, int button) {
    return sent(viewer, viewer.backend.button(button, false));
}

Outcome clickButton(Viewer &viewer, int button) {
    if (Outcome s = pressButton(viewer, button); !s) {
        return s;
    }
    return releaseButton(viewer, button);
}

Outcome drag(Viewer &viewer, int button, Point from, Point to, int step) {
    if (Outcome s = movePointer(viewer, from.x, from.y); !s) {
        return s;
    }
    if (Outcome s = pressButton(viewer, button); !s) {
        return s;
    }
    // The longer axis sets the number of moves, with at least one even when both points are equal;
    // a step of 0 or less counts as 1. From (0, 0) to (100, 50) with step 10 there are 10 moves.
    const int steps =
        std::max(1, std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)) / std::max(1, step));
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing spreads the rounding over the way and makes the last move
        // land exactly on `to`. A distance of 25 with step 10 takes 2 moves, to 12 and then 25, so
        // a move can be longer than `step`.
        const int x = from.x + (to.x - from.x) * i / steps;
        const int y = from.y + (to.y - from.y) * i / steps;
        if (Outcome s = movePointer(viewer, x, y); !s) {
            return s;
        }
    }
    return releaseButton(viewer, button);
}

Outcome closeWindow(Viewer &viewer) {
    return sent(viewer, viewer.backend.close());
}

Outcome windowGeometry(Viewer &viewer, Geometry &geometry) {
    return viewer.backend.geometry(geometry);
}

// Every frame the driver reads comes here: it keeps what is shown and since when, and the first
// frame to differ after an input times that input's answer.
Outcome grabFrame(Viewer &viewer, Frame &frame) {
    if (Outcome s = viewer.backend.grab(frame); !s) {
        return s;
    }
    if (frame != viewer.shown) {
        viewer.shown = frame;
        viewer.shownSince = Clock::now();
        if (!viewer.answered) {
            viewer.answered = true;
            answeredIn(viewer, msSince(viewer.lastInput));
        }
    }
    return {};
}

// After a short pause (a sixth of the settle span, 50 ms at most), the viewer's next frame.
Outcome nextGrab(Viewer &viewer, int span, const std::string &waiting, Frame &frame) {
    pauseMs(std::min(50, span / 6));
    // Checked before the grab, so that a viewer that has gone is reported with its exit and its
    // standard error and not as a failed grab.
    if (Outcome s = stillRunning(viewer, waiting); !s) {
        return s;
    }
    return grabFrame(viewer, frame);
}

// Grabs until the picture has held for the settle span since it last changed and since the last
// input: a frame that has already held that long is not waited for again. `last` starts as the
// latest grab. The span grows should an answer come slower than any before.
Outcome holdingFrame(Viewer &viewer, Frame &last, const std::string &waiting) {
    const Clock::time_point start = Clock::now();
    int changes = 0;
    for (;;) {
        const int span = settleSpanMs(viewer), bound = boundMs(viewer);
        if (msSince(std::max(viewer.shownSince, viewer.lastInput)) >= span) {
            return {};
        }
        if (msSince(start) > bound) {
            return failed("the picture was still changing " + seconds(bound) + " after " + waiting +
                          " (" + std::to_string(changes) + " changes; it must hold for " +
                          std::to_string(span) + " ms)");
        }
        Frame next;
        if (Outcome s = nextGrab(viewer, span, "for the picture to settle", next); !s) {
            return s;
        }
        if (next != last) {
            last = std::move(next);
            ++changes;
        }
    }
}

Outcome settledFrame(Viewer &viewer, Frame &frame) {
    if (Outcome s = grabFrame(viewer, frame); !s) {
        return s;
    }
    return holdingFrame(viewer, frame, "the first look");
}

Outcome changeFrom(Viewer &viewer, const Frame &before, Frame &after) {
    const int bound = boundMs(viewer);
    Outcome grabbed;
    const bool changed = grabUntil(viewer, bound, 20, "for the picture to change", after, grabbed,
                                   [&] { return after != before; });
    if (!grabbed) {
        return grabbed;
    }
    if (!changed) {
        return failed("the picture stayed as it was for " + seconds(bound) +
                      " after an event that must change it");
    }
    return {};
}

// Waiting for a first difference comes before settling, because a slow viewer still shows the old
// picture for a while and that would pass as settled.
Outcome changedFrame(Viewer &viewer, const Frame &before, Frame &after) {
    if (Outcome s = changeFrom(viewer, before, after); !s) {
        return s;
    }
    return holdingFrame(viewer, after, "it first changed");
}

Outcome unchangedFrame(Viewer &viewer, const Frame &before) {
    const int span = settleSpanMs(viewer);
    const Clock::time_point start = Clock::now();
    // Success always costs the full span, as only its end shows that nothing changed. The span
    // grows with the viewer's response time, which gives a slow one time to show a wrong reaction.
    while (msSince(start) < span) {
        Frame now;
        if (Outcome s = nextGrab(viewer, span, "to see the picture stay", now); !s) {
            return s;
        }
        if (now != before) {
            return failed("the picture changed " + std::to_string(msSince(start)) +
                          " ms after an event that must change nothing (" +
                          std::to_string(differingPixels(now, before)) + " pixels differ)");
        }
    }
    return {};
}

Outcome waitForExit(Viewer &viewer, int timeoutMs) {
    // Any end counts as success here, a crash included; callers that care look at the recorded
    // exit.
    if (waitUntil(timeoutMs, [&] {
            if (!viewer.exit.ended) {
                viewer.exit = viewer.backend.poll();
            }
            return viewer.exit.ended;
        })) {
        return {};
    }
    return failed("the viewer was still running " + seconds(timeoutMs) +
                  " later, though it should have ended by itself");
}

bool stillRunsAfter(Viewer &viewer, int ms) {
    // The timeout is the wanted result, so the outcome is turned round. A viewer that ends early
    // gives false without waiting out the time.
    return !waitForExit(viewer, ms);
}

Ended stopViewer(Viewer &viewer) {
    // Polled before the kill, so the result tells a viewer that ended by itself, with its own
    // status, from one that was still running and had to be ended.
    if (!viewer.exit.ended) {
        viewer.exit = viewer.backend.poll();
    }
    Ended ended = {viewer.exit, ""};
    viewer.backend.kill();
    // Read after the kill, so that output written up to then can be included.
    ended.errors = viewer.backend.errors();
    return ended;
}

Outcome endWithEscape(Viewer &viewer, int timeoutMs) {
    Outcome status = pressKey(viewer, {"Escape"});
    if (status) {
        status = waitForExit(viewer, timeoutMs);
    }
    // Runs even when the key or the wait failed, so a viewer that ignores ESC is not left behind.
    // The checks below then report the first problem only: no exit, a status other than zero, or
    // output on standard error.
    const Ended ended = stopViewer(viewer);
    if (!status) {
        return failed(status.error + " after ESC");
    }
    if (!exitedWithZero(ended.exit)) {
        return failed("the viewer ended with " + describeExit(ended.exit) + " after ESC");
    }
    if (!ended.errors.empty()) {
        return failed("the viewer wrote on standard error: \"" + ended.errors + "\"");
    }
    return {};
}
