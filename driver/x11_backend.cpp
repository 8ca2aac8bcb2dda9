// The viewer driver's X11 back end: the program (under a launch prefix such as wine or qemu) in
// the X server at $DISPLAY, real input through XTEST, frames read off the screen.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "driver/process.h"
#include "driver/scene_facts.h"
#include "driver/viewer_driver.h"
#include "driver/watchdog.h"
#include "driver/x11_window.h"

namespace {

constexpr int connectWaitMs = 5000;
constexpr int goneWaitMs = 5000;
constexpr int termWaitMs = 3000;
constexpr int managerAnswerWaitMs = 10000;

// One run's X11 side: the connection, the window once found, and the program's process.
struct X11Run {
    std::vector<std::string> prefix;
    Display *display = nullptr;
    Window window = 0;
    Window asker = 0;   // a window of our own, never mapped, that asks the window manager
    pid_t pid = -1;     // the program's process (and process group), or -1 when attached
    int errorPipe = -1; // read end of its standard error
    std::string errors; // what has been read from it so far
    // Once ended is set, poll repeats this result until the next spawn clears it.
    Exit exit;
};
using Run = std::shared_ptr<X11Run>;

// For messages only: an empty DISPLAY reads the same as a missing one. XOpenDisplay(nullptr) looks
// the variable up itself.
const char *displayName() {
    const char *name = std::getenv("DISPLAY");
    return name != nullptr && *name != '\0' ? name : "(unset)";
}

// Does nothing when a connection is open, so spawn, windowShown and the window manager check can
// each call it first.
Outcome connect(X11Run &run) {
    if (run.display != nullptr) {
        return {};
    }
    // A window that vanishes mid-request (the viewer quit) fails that request, not the caller.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    // The condition stores each attempt in run.display, so the attempt that succeeds is also the
    // connection that is kept.
    waitUntil(connectWaitMs, [&] { return (run.display = XOpenDisplay(nullptr)) != nullptr; });
    if (run.display == nullptr) {
        return failed(std::string("the X server at DISPLAY=") + displayName() +
                      " could not be reached for " + std::to_string(connectWaitMs / 1000) + " s");
    }
    return {};
}

// Takes whatever is in the pipe now. The read end is non-blocking, so the loop stops when the pipe
// is empty as well as at end of file. Regular calls also keep the pipe from filling up, which
// would block a program that writes a lot.
void readErrors(X11Run &run) {
    char buffer[4096];
    ssize_t got;
    while (run.errorPipe >= 0 && (got = read(run.errorPipe, buffer, sizeof buffer)) > 0) {
        run.errors.append(buffer, static_cast<size_t>(got));
    }
}

// Drains before closing, so the last words of an ended program still reach run.errors, which
// outlives the pipe.
void closeErrors(X11Run &run) {
    readErrors(run);
    if (run.errorPipe >= 0) {
        close(run.errorPipe);
        run.errorPipe = -1;
    }
}

Outcome spawn(X11Run &run, const Launch &launch) {
    if (Outcome s = connect(run); !s) {
        return s;
    }
    // An earlier viewer's window may still be on its way out.
    if (!waitUntil(goneWaitMs, [&] {
            return findWindowByTitle(run.display, DefaultRootWindow(run.display),
                                     facts::windowTitle) == 0;
        })) {
        return failed(std::string("a window titled \"") + facts::windowTitle +
                      "\" from an earlier run was still there after " +
                      std::to_string(goneWaitMs / 1000) + " s");
    }
    std::vector<std::string> command = run.prefix;
    command.push_back(launch.program);
    command.insert(command.end(), launch.arguments.begin(), launch.arguments.end());
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return failed(std::string("no pipe for the viewer's standard error: ") + strerror(errno));
    }
    run.errors.clear();
    run.window = 0;
    run.exit = {};
    ChildProcess child;
    child.command = command;
    child.folder = launch.folder;
    child.environment = launch.environment;
    child.errors = fds[1];
    std::string error;
    run.pid = startProcess(child, error);
    close(fds[1]);
    if (run.pid < 0) {
        close(fds[0]);
        return failed(error);
    }
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    run.errorPipe = fds[0];
    return {};
}

Outcome windowShown(X11Run &run) {
    if (Outcome s = connect(run); !s) {
        return s;
    }
    const Window window =
        findWindowByTitle(run.display, DefaultRootWindow(run.display), facts::windowTitle);
    if (window == 0) {
        return failed(std::string("no window titled \"") + facts::windowTitle +
                      "\" on DISPLAY=" + displayName());
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(run.display, window, &attributes) == 0 ||
        attributes.map_state != IsViewable) {
        return failed(std::string("the window titled \"") + facts::windowTitle +
                      "\" is not on screen");
    }
    if (litPixels(grabWindow(run.display, window, attributes.width, attributes.height)) == 0) {
        return failed(std::string("the window titled \"") + facts::windowTitle +
                      "\" shows only black");
    }
    run.window = window;
    return {};
}

Outcome needWindow(const X11Run &run) {
    if (run.display == nullptr || run.window == 0) {
        return failed("no viewer window found yet (start or attach first)");
    }
    return {};
}

Outcome hasFocus(X11Run &run) {
    Window focus = 0;
    int revert = 0;
    // needWindow has already ruled out window 0, so a focus of None, which is 0, cannot pass as
    // the viewer's.
    XGetInputFocus(run.display, &focus, &revert);
    // With no window manager, keys go to the window under the pointer (PointerRoot).
    if (focus == run.window || focus == PointerRoot) {
        return {};
    }
    return failed("the focus is on window " + std::to_string(focus) + ", not the viewer's " +
                  std::to_string(run.window));
}

// Sends a full press and release. With shift, the order is Shift down, key down, key up, Shift up,
// so the modifier covers the whole stroke and is not left held.
Outcome key(X11Run &run, const Key &key) {
    const KeySym keysym = XStringToKeysym(key.name.c_str());
    if (keysym == NoSymbol) {
        return failed("no key named \"" + key.name + "\"");
    }
    const KeyCode shift = XKeysymToKeycode(run.display, XK_Shift_L);
    const KeyCode code = XKeysymToKeycode(run.display, keysym);
    if (key.shift) {
        XTestFakeKeyEvent(run.display, shift, True, CurrentTime);
    }
    XTestFakeKeyEvent(run.display, code, True, CurrentTime);
    XTestFakeKeyEvent(run.display, code, False, CurrentTime);
    if (key.shift) {
        XTestFakeKeyEvent(run.display, shift, False, CurrentTime);
    }
    // Waits until the server has handled the requests, so a following grab or focus check comes
    // after them; False keeps queued events.
    XSync(run.display, False);
    return {};
}

Outcome movePointer(X11Run &run, int x, int y) {
    Window child;
    int rootX = 0, rootY = 0;
    // XTEST moves the pointer in root coordinates. With the drawing area at (100, 50), the point
    // (10, 20) becomes (110, 70).
    XTranslateCoordinates(run.display, run.window, DefaultRootWindow(run.display), x, y, &rootX,
                          &rootY, &child);
    XTestFakeMotionEvent(run.display, DefaultScreen(run.display), rootX, rootY, CurrentTime);
    XSync(run.display, False);
    return {};
}

// Goes by the property that a window manager following the EWMH convention sets on the root
// window.
bool windowManager(X11Run &run) {
    return !longProperty(run.display, DefaultRootWindow(run.display), "_NET_SUPPORTING_WM_CHECK",
                         XA_WINDOW)
                .empty();
}

// Waits until the window manager has handled every event it was sent so far: it answers a
// _NET_REQUEST_FRAME_EXTENTS for a window of our own by setting that window's
// _NET_FRAME_EXTENTS, and it takes its events in order.
Outcome managerCaughtUp(X11Run &run) {
    Display *d = run.display;
    const Window root = DefaultRootWindow(d);
    if (run.asker == 0) {
        run.asker = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(d, run.asker, PropertyChangeMask);
    }
    const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = run.asker;
    request.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(d);
    const bool answered = waitUntil(managerAnswerWaitMs, [&] {
        XEvent event;
        while (XCheckTypedWindowEvent(d, run.asker, PropertyNotify, &event)) {
            if (event.xproperty.atom == extents && event.xproperty.state == PropertyNewValue) {
                return true;
            }
        }
        return false;
    });
    if (!answered) {
        return failed("the window manager did not answer a _NET_REQUEST_FRAME_EXTENTS within " +
                      std::to_string(managerAnswerWaitMs / 1000) + " s of a button press");
    }
    return {};
}

// A window manager that focuses on a click (openbox does) holds the pointer still from a press
// until it has handled the press and passed it on; pointer input sent meanwhile reaches the
// program late, at the wrong place or not at all, as it would for a user under load. So after a
// press, the next input waits for the window manager.
Outcome button(X11Run &run, int button, bool down) {
    XTestFakeButtonEvent(run.display, static_cast<unsigned>(button), down ? True : False,
                         CurrentTime);
    XSync(run.display, False);
    return down && windowManager(run) ? managerCaughtUp(run) : Outcome{};
}

// Asks for the size on each grab, so a resized window gives a frame of its new size. If the window
// has gone, the caller's old frame is emptied instead of being left to look current.
Outcome grab(X11Run &run, Frame &frame) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(run.display, run.window, &attributes) != 0) {
        frame = grabWindow(run.display, run.window, attributes.width, attributes.height);
    } else {
        frame = {};
    }
    if (frame.empty()) {
        return failed("the screen grab of the viewer's window returned no pixels (it has gone)");
    }
    return {};
}

Outcome geometry(X11Run &run, Geometry &g) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(run.display, run.window, &attributes) == 0) {
        return failed("the viewer's window has gone");
    }
    Window child;
    // Zeroes the frame extents too, which is the answer when no window manager runs.
    g = {};
    XTranslateCoordinates(run.display, run.window, DefaultRootWindow(run.display), 0, 0, &g.x, &g.y,
                          &child);
    g.width = attributes.width;
    g.height = attributes.height;
    if (!windowManager(run)) {
        return {};
    }
    std::vector<long> sides;
    // The window manager may set the extents some time after the window appears, so this asks
    // again until all four are there.
    if (!waitUntil(goneWaitMs, [&] {
            sides = longProperty(run.display, run.window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
            return sides.size() == 4;
        })) {
        return failed("the window manager put no _NET_FRAME_EXTENTS on the window within " +
                      std::to_string(goneWaitMs / 1000) + " s");
    }
    // The property's order is left, right, top, bottom: 1, 1, 24, 1 means a 24 pixel title bar and
    // one pixel on the other sides.
    g.frameLeft = sides[0];
    g.frameRight = sides[1];
    g.frameTop = sides[2];
    g.frameBottom = sides[3];
    return {};
}

// Clears `window` and every window inside it with exposures: the server tells the program each
// is uncovered (under Wine the frame is drawn in a child window, which needs its own).
void exposeAll(Display *display, Window window) {
    XClearArea(display, window, 0, 0, 0, 0, True);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return;
    }
    for (unsigned int i = 0; i < count; ++i) {
        exposeAll(display, children[i]);
    }
    if (children != nullptr) {
        XFree(children);
    }
}

// The drawing area painted black, then exposed as when a window over it goes away: the program
// draws its frame again. No window is mapped over it, so neither the pointer nor the focus
// notices.
Outcome redraw(X11Run &run) {
    Display *d = run.display;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(d, run.window, &attributes) == 0) {
        return failed("the viewer's window has gone");
    }
    XGCValues values;
    values.foreground = BlackPixel(d, DefaultScreen(d));
    values.subwindow_mode = IncludeInferiors;
    GC gc = XCreateGC(d, run.window, GCForeground | GCSubwindowMode, &values);
    XFillRectangle(d, run.window, gc, 0, 0, static_cast<unsigned>(attributes.width),
                   static_cast<unsigned>(attributes.height));
    XFreeGC(d, gc);
    exposeAll(d, run.window);
    XSync(d, False);
    return {};
}

bool listsDeleteWindow(Display *display, Window window) {
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Atom *protocols = nullptr;
    int count = 0;
    bool found = false;
    if (XGetWMProtocols(display, window, &protocols, &count) != 0) {
        for (int i = 0; i < count; ++i) {
            found = found || protocols[i] == deleteWindow;
        }
        XFree(protocols);
    }
    return found;
}

// Checks first that the window accepts a polite close, then asks the window manager or, without
// one, the window itself. It does not wait for the window to go; poll shows that later.
Outcome closeWindow(X11Run &run) {
    Display *d = run.display;
    if (!listsDeleteWindow(d, run.window)) {
        return failed("the window does not take WM_DELETE_WINDOW, so closing it would kill its X "
                      "connection");
    }
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = run.window;
    event.xclient.format = 32;
    if (windowManager(run)) {
        // The request a pager or task bar sends; the window manager then closes the window just
        // as for its close button.
        event.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2; // from the user's side, not from an application
        // Window managers select these substructure events on the root window, so the masks are
        // what delivers the request to them.
        XSendEvent(d, DefaultRootWindow(d), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // An empty event mask sends the event to the client that created the window.
        XSendEvent(d, run.window, False, NoEventMask, &event);
    }
    XSync(d, False);
    return {};
}

Exit poll(X11Run &run) {
    readErrors(run);
    if (run.exit.ended) {
        return run.exit;
    }
    if (run.pid > 0) {
        int status = 0;
        if (processEnded(run.pid, status)) {
            run.exit = {true, status};
            // The process has been collected, so its number may be reused; clearing it keeps
            // killRun from acting on a stranger.
            run.pid = -1;
            // Picks up what the program wrote between the first read and its end.
            readErrors(run);
        }
        return run.exit;
    }
    // Attached to a viewer that is not our child: it has ended once its window has gone.
    XWindowAttributes attributes;
    if (run.display != nullptr && run.window != 0 &&
        XGetWindowAttributes(run.display, run.window, &attributes) == 0) {
        // The status of a process that is not our child cannot be had, so -1 stands for unknown;
        // expect-exit in the command line tool rejects it.
        run.exit = {true, -1};
    }
    return run.exit;
}

void killRun(X11Run &run) {
    if (run.pid > 0) {
        run.exit = {true, endProcess(run.pid, termWaitMs)};
        run.pid = -1;
    }
    closeErrors(run);
    if (run.display != nullptr) {
        run.asker = 0; // goes with the connection
        XCloseDisplay(run.display);
        run.display = nullptr;
    }
    run.window = 0;
}

} // namespace

ViewerBackend x11Backend(const std::vector<std::string> &prefix) {
    const Run run = std::make_shared<X11Run>();
    run->prefix = prefix;
    ViewerBackend b;
    b.name = prefix.empty() ? "x11" : "x11 under " + prefix.front();
    b.spawn = [run](const Launch &launch) { return spawn(*run, launch); };
    b.windowShown = [run] { return windowShown(*run); };
    b.hasFocus = [run] {
        Outcome s = needWindow(*run);
        return s ? hasFocus(*run) : s;
    };
    b.key = [run](const Key &k) {
        Outcome s = needWindow(*run);
        return s ? key(*run, k) : s;
    };
    b.movePointer = [run](int x, int y) {
        Outcome s = needWindow(*run);
        return s ? movePointer(*run, x, y) : s;
    };
    b.button = [run](int number, bool down) {
        Outcome s = needWindow(*run);
        return s ? button(*run, number, down) : s;
    };
    b.grab = [run](Frame &frame) {
        Outcome s = needWindow(*run);
        return s ? grab(*run, frame) : s;
    };
    b.geometry = [run](Geometry &g) {
        Outcome s = needWindow(*run);
        return s ? geometry(*run, g) : s;
    };
    b.close = [run] {
        Outcome s = needWindow(*run);
        return s ? closeWindow(*run) : s;
    };
    b.windowManager = [run] { return connect(*run) && windowManager(*run); };
    b.poll = [run] { return poll(*run); };
    b.errors = [run] {
        readErrors(*run);
        return run->errors;
    };
    b.kill = [run] { killRun(*run); };
    b.redraw = [run] {
        Outcome s = needWindow(*run);
        return s ? redraw(*run) : s;
    };
    return watchedBackend(b);
}
