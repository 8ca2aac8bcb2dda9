#pragma once

// The one viewer driver: how the end-to-end tests, the Windows, qemu and browser checks, the
// picture tools and (through driver/viewer_driver_cli.cpp, built as build/tools/viewer-driver)
// the shell scripts start simple-demo, talk to its window and end it. It needs no test framework.
//
// Operations, each on a Viewer record; every one that waits or can fail returns an Outcome, which
// is ok or holds one line saying what was waited for, how long, and what was seen instead:
//   startViewer(viewer, launch)        starts the program, waits for its window to show a
//                                      drawn frame, times how long the viewer takes to draw it
//                                      again, then waits for it to hold
//   attachViewer(viewer, timeoutMs)    finds an already running viewer's window instead, and
//                                      times it the same way
//   focusViewer(viewer)                clicks into the window, as a user does, until it has focus
//   pressKey / movePointer / pressButton / releaseButton     real input events
//   clickButton(viewer, button)        a press and a release where the pointer is
//   drag(viewer, button, from, to, step)   a press at `from`, moves of at most `step` pixels,
//                                      a release at `to`
//   closeWindow(viewer)                what the title bar's close button does
//   windowGeometry(viewer, geometry)   where the drawing area is, and the frame around it
//   grabFrame(viewer, frame)           the drawing area's pixels, now
//   settledFrame(viewer, frame)        a frame that has stayed the same over the settle span
//                                      since the last input (at once for one already settled)
//   changeFrom(viewer, before, after)  waits for a frame other than `before` (a moving picture)
//   changedFrame(viewer, before, after)  after an event that must change the picture: waits for
//                                      a frame other than `before`, then for it to settle
//   unchangedFrame(viewer, before)     after an event that must change nothing: the settle
//                                      span passes and every grab equals `before`
//   waitForExit(viewer, timeoutMs)     waits for the viewer to end by itself
//   stillRunsAfter(viewer, ms)         whether it still runs after `ms`
//   stopViewer(viewer)                 ends it if it still runs; gives its exit and all it wrote
//                                      on standard error
//   endWithEscape(viewer, timeoutMs)   ESC; ok once it has ended with status 0 and an empty
//                                      standard error
// The settle span is three times the response time, never under 300 ms (settleSpanMs). The
// response time is the longest the viewer has taken to answer an input with a frame: timed by
// its start (a redraw asked for, see ViewerBackend::redraw) and again by each input whose frame
// the driver waits for; never from the process start, which under an emulator takes seconds.
//
// Back ends: the operations reach the viewer through the ViewerBackend record of functions in
// `viewer.backend`. x11Backend(prefix) is the X11 one; the prefix is what the program is started
// under: nothing, {"wine"}, or {"qemu-aarch64", "-L", ROOT}. browserBackend (browser_backend.h)
// fills the same record for the browser build's page. Each back end returns its record through
// watchedBackend(), so that a step that never returns ends the process with a line; every
// operation and check above it works unchanged. Key names are X keysym names ("Escape", "p",
// "space"); pointer positions are drawing-area pixels from the top left; buttons are 1 (left),
// 2 (middle), 3 (right).
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "driver/frame.h"
#include "driver/process.h"

// Ok, or what went wrong in one line.
struct Outcome {
    bool ok = true;
    std::string error;
    explicit operator bool() const {
        return ok;
    }
};
Outcome failed(const std::string &error);

// What to start: the program, its arguments, its working folder and extra environment
// ("NAME=value"), how long its window may take to come.
struct Launch {
    std::string program;
    std::vector<std::string> arguments;
    std::string folder = ".";
    std::vector<std::string> environment;
    int windowWaitMs = 20000;
};

// How the viewer ended: a wait status as waitpid gives it.
struct Exit {
    bool ended = false;
    int waitStatus = 0;
};
// "exit status 0", "killed by signal 9", "still running".
std::string describeExit(const Exit &exit);
bool exitedWithZero(const Exit &exit);

struct Key {
    std::string name; // an X keysym name
    bool shift = false;
};

// The drawing area on screen, and how far a window manager's frame reaches beyond it.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    long frameLeft = 0, frameRight = 0, frameTop = 0, frameBottom = 0;
};

// One back end: the viewer as this kind of run reaches it. Each member is one step; the driver
// builds every wait on top of them.
struct ViewerBackend {
    std::string name;
    // Starts the program and returns once it runs (a browser back end launches its browser
    // first, and returns once the page is loading).
    std::function<Outcome(const Launch &)> spawn;
    // Looks once for the viewer's window with a drawn (not all black) frame.
    std::function<Outcome()> windowShown;
    // Ok when the keyboard focus is on the viewer now; else what has it.
    std::function<Outcome()> hasFocus;
    std::function<Outcome(const Key &)> key;
    std::function<Outcome(int x, int y)> movePointer;
    // A press returns once a window manager that holds presses has passed it on.
    std::function<Outcome(int button, bool down)> button;
    std::function<Outcome(Frame &)> grab;
    // Where the drawing area is; the frame's extents once the window manager has set them.
    std::function<Outcome(Geometry &)> geometry;
    // Asks the window to close as its title bar's close button does.
    std::function<Outcome()> close;
    // Whether a window manager runs (it frames the window, places it, gives focus).
    std::function<bool()> windowManager;
    // Polls once, without waiting, whether the program has ended.
    std::function<Exit()> poll;
    // All the program has written on standard error so far (a page's errors, for a browser).
    std::function<std::string()> errors;
    // Ends the program (and what it started) if it still runs, and lets go of the window.
    std::function<void()> kill;
    // Blacks out the drawing area and tells the program it is uncovered (an Expose), as when a
    // window over it goes away: the program draws the same frame again, its state untouched.
    // Empty where the back end has no such event; its response time is then taken from the
    // start to the first frame.
    std::function<Outcome()> redraw;
};

// The same back end with every step watched: one that has not returned after a minute ends the
// process with a line naming it (see watchdog.h). Each back end returns its record through it.
ViewerBackend watchedBackend(const ViewerBackend &backend);

// The X11 back end: the program runs under `prefix` in the X server at $DISPLAY, in a process
// group of its own; input goes through XTEST, frames are read off the screen.
ViewerBackend x11Backend(const std::vector<std::string> &prefix = {});

struct Viewer {
    ViewerBackend backend = x11Backend();
    int responseMs = 0; // the longest it took to answer an input with a frame
    Exit exit;
    // What the driver saw last: the frame and since when it has shown (the grab that first saw
    // it), the latest input sent, and whether a frame other than the one before has come since.
    Frame shown;
    std::chrono::steady_clock::time_point shownSince, lastInput;
    bool answered = true;
    int firstFrameMs = 0; // from the start to the first drawn frame
};

constexpr int minimumSettleSpanMs = 300;
int settleSpanMs(const Viewer &viewer);

Outcome startViewer(Viewer &viewer, const Launch &launch);
Outcome attachViewer(Viewer &viewer, int timeoutMs);
Outcome focusViewer(Viewer &viewer);
Outcome pressKey(Viewer &viewer, const Key &key);
Outcome movePointer(Viewer &viewer, int x, int y);
Outcome pressButton(Viewer &viewer, int button);
Outcome releaseButton(Viewer &viewer, int button);
Outcome clickButton(Viewer &viewer, int button);
// A press of `button` at `from`, moves in steps of at most `step` pixels, a release at `to`.
struct Point {
    int x, y;
};
Outcome drag(Viewer &viewer, int button, Point from, Point to, int step = 20);
Outcome closeWindow(Viewer &viewer);
Outcome windowGeometry(Viewer &viewer, Geometry &geometry);
Outcome grabFrame(Viewer &viewer, Frame &frame);
Outcome settledFrame(Viewer &viewer, Frame &frame);
Outcome changeFrom(Viewer &viewer, const Frame &before, Frame &after);
Outcome changedFrame(Viewer &viewer, const Frame &before, Frame &after);
Outcome unchangedFrame(Viewer &viewer, const Frame &before);
Outcome waitForExit(Viewer &viewer, int timeoutMs);
// Whether the viewer is still running after `ms`.
bool stillRunsAfter(Viewer &viewer, int ms);

struct Ended {
    Exit exit;
    std::string errors;
};
Ended stopViewer(Viewer &viewer);
Outcome endWithEscape(Viewer &viewer, int timeoutMs);
