/*
 * Runs the viewer as a child process and drives it from outside through the X server: it finds the
 * window by title, sends input, grabs pixels and collects standard error through a pipe. The
 * Viewer struct carries the shared state: process id, pipe, collected errors, display connection
 * and window. startViewer must succeed first, as the input, grab and geometry functions use its
 * display and window; stopViewer comes last and releases what is still held. Nearly all waiting
 * goes through waitUntil, which polls against a time limit.
 */
#include "tests/support/viewer_process.h"

#include <X11/Xatom.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tools/viewer_control.h"
#include "tools/window_grab.h"

namespace {

constexpr const char *title = "Simple Demo";
// The failure messages below spell these limits out in seconds, so a changed value needs its
// messages changed too.
constexpr int windowWaitMs = 10000;
constexpr int settleWaitMs = 4000;
constexpr int shortWaitMs = 5000;
// What the toolkit prints, before it exits, when the X server turns its connection away.
constexpr const char *displayRefused = "failed to open display";
constexpr int startAttempts = 3;

using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;

// Checks `done` every 10 ms until it holds or the time is up; says whether it held.
bool waitUntil(int timeoutMs, const std::function<bool()> &done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the clock, so it is tried at least once even with a limit of
    // 0, and one that comes true during the last pause still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        pause(10);
    }
    return true;
}

const char *displayName() {
    const char *name = std::getenv("DISPLAY");
    // Streaming a null char pointer into the message would be undefined behaviour, hence the
    // substitute text.
    return name != nullptr ? name : "(unset)";
}

AssertionResult connect(Display *&display) {
    // A null name makes Xlib use DISPLAY. Opening is retried because a server that is still
    // starting refuses connections at first.
    waitUntil(shortWaitMs, [&] { return (display = XOpenDisplay(nullptr)) != nullptr; });
    if (display == nullptr) {
        return AssertionFailure() << "the X server at DISPLAY=" << displayName()
                                  << " could not be reached for 5 s";
    }
    return AssertionSuccess();
}

// Runs in the forked child and never returns: either execv replaces the process or _exit ends it.
// _exit skips the exit handlers and buffered output that the child copied from the test process.
void execViewer(const std::string &program, const std::string &cwd,
                const std::vector<std::string> &arguments, int stderrFd) {
    dup2(stderrFd, STDERR_FILENO);
    if (chdir(cwd.c_str()) != 0) {
        // The two exit codes tell the failures apart: 126 for the working directory, 127 for the
        // program. startOnce prints the raw wait status, where they appear as 126 * 256 = 32256
        // and 127 * 256 = 32512.
        _exit(126);
    }
    std::vector<char *> argv = {const_cast<char *>(program.c_str())};
    for (const std::string &a : arguments) {
        argv.push_back(const_cast<char *>(a.c_str()));
    }
    // execv finds the end of the arguments by this null pointer. As chdir has already run, a
    // relative program path is looked up from cwd.
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

AssertionResult spawnViewer(Viewer &viewer, const std::string &program, const std::string &cwd,
                            const std::vector<std::string> &arguments) {
    int fds[2];
    if (pipe(fds) != 0) {
        return AssertionFailure() << "no pipe for the viewer's standard error";
    }
    viewer.pid = fork();
    if (viewer.pid == 0) {
        close(fds[0]);
        execViewer(program, cwd, arguments, fds[1]);
    }
    close(fds[1]);
    // Reading an empty pipe must return at once; a blocking read would hold up the test for as
    // long as the viewer runs silently.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    viewer.stderrPipe = fds[0];
    return AssertionSuccess();
}

// Moves whatever the viewer has written on standard error so far into `viewer.errors`.
void readErrors(Viewer &viewer) {
    char buffer[4096];
    ssize_t got;
    // The loop stops at an empty pipe (-1) as well as at its end (0).
    while (viewer.stderrPipe >= 0 && (got = read(viewer.stderrPipe, buffer, sizeof buffer)) > 0) {
        viewer.errors.append(buffer, static_cast<size_t>(got));
    }
}

// Can be called repeatedly: -1 marks the pipe as closed, so stopViewer may follow a startOnce that
// has already closed it.
void closeErrors(Viewer &viewer) {
    readErrors(viewer);
    if (viewer.stderrPipe >= 0) {
        close(viewer.stderrPipe);
        viewer.stderrPipe = -1;
    }
}

// Whether the viewer has ended; if so, `status` gets its wait status.
bool ended(Viewer &viewer, int &status) {
    // No child is left to wait for, so this counts as ended, with -1 because no wait status is
    // available.
    if (viewer.pid <= 0) {
        status = -1;
        return true;
    }
    if (waitpid(viewer.pid, &status, WNOHANG) != viewer.pid) {
        return false;
    }
    // Once reaped, the id may be given to another process, so it must not be waited for or
    // signalled again. The real wait status is thus handed out once; later calls get -1.
    viewer.pid = -1;
    return true;
}

Window findViewerWindow(Display *display) {
    return findWindowByTitle(display, DefaultRootWindow(display), title);
}

// The viewer's window once it is on screen with its first frame drawn, or 0.
Window shownWindow(Display *display) {
    const Window window = findViewerWindow(display);
    if (window == 0) {
        return 0;
    }
    XWindowAttributes attributes;
    // The window can vanish between the search and this request, and pixels can only be read from
    // a viewable window.
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        attributes.map_state != IsViewable) {
        return 0;
    }
    // An all-black grab counts as not drawn yet, and so does an empty one, since litPixels gives 0
    // for both.
    return litPixels(grabWindow(display, window, attributes.width, attributes.height)) > 0 ? window
                                                                                           : 0;
}

// Starts the viewer once and waits for its window; `refused` tells whether it ended because
// the X server turned its connection away.
AssertionResult startOnce(Viewer &viewer, const std::string &program, const std::string &cwd,
                          const std::vector<std::string> &arguments, bool &refused) {
    refused = false;
    if (AssertionResult spawned = spawnViewer(viewer, program, cwd, arguments); !spawned) {
        return spawned;
    }
    int status = 0;
    bool gone = false;
    // The process is checked before the window in each round, so a viewer that dies early ends the
    // wait without using up the 10 s.
    waitUntil(windowWaitMs, [&] {
        gone = ended(viewer, status);
        return gone || (viewer.window = shownWindow(viewer.display)) != 0;
    });
    if (viewer.window != 0) {
        Pixels frame;
        // The frame itself is dropped; the call makes the start succeed only once the picture has
        // stopped changing.
        return settledFrame(viewer, frame);
    }
    if (!gone) {
        return AssertionFailure() << "no window titled \"" << title
                                  << "\" showed a frame within 10 s";
    }
    // The viewer has ended here, so its last words are already in the pipe and the search for the
    // refusal sees the full text.
    closeErrors(viewer);
    refused = viewer.errors.find(displayRefused) != std::string::npos;
    return AssertionFailure() << "the viewer ended (wait status " << status
                              << ") before its window appeared; its standard error: \""
                              << viewer.errors << "\"";
}

// Converts a point in the window to root coordinates, in place. The window's own x and y
// attributes would not do, as they are relative to its parent, which may be a window manager's
// frame.
void toRoot(const Viewer &viewer, int &x, int &y) {
    Window child;
    XTranslateCoordinates(viewer.display, viewer.window, DefaultRootWindow(viewer.display), x, y,
                          &x, &y, &child);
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

// The 32-bit items of a window property, empty when it is not set.
std::vector<long> longProperty(Display *display, Window window, const char *name, Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::vector<long> items;
    // Reads at most 16 items. A missing property gives type None, so it fails the type test and
    // leaves the list empty.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 16, False, type,
                           &actualType, &format, &count, &after, &data) == Success &&
        actualType == type && format == 32) {
        // Xlib delivers format 32 items as an array of C long, which is 8 bytes an item on 64-bit
        // Linux, not 4.
        const long *values = reinterpret_cast<const long *>(data);
        items.assign(values, values + count);
    }
    // Stands outside the branch above because Xlib can hand out memory even when the type or
    // format does not match.
    if (data != nullptr) {
        XFree(data);
    }
    return items;
}

} // namespace

// An overload beside the parameterless pause of unistd.h, which would wait for a signal instead.
void pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Connects, waits for an older window of the same title to go, then starts the process; otherwise
// the title search could pick up the old window. After a failure the display, and perhaps a
// running process, still belong to the viewer until stopViewer is called.
AssertionResult startViewer(Viewer &viewer, const std::string &program, const std::string &cwd,
                            const std::vector<std::string> &arguments) {
    // A window that vanishes mid-request (the viewer quit) must fail that request, not the test.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    if (AssertionResult connected = connect(viewer.display); !connected) {
        return connected;
    }
    // An earlier viewer's window may still be on its way out.
    if (!waitUntil(shortWaitMs, [&] { return findViewerWindow(viewer.display) == 0; })) {
        return AssertionFailure() << "a window titled \"" << title
                                  << "\" from an earlier run was still there after 5 s";
    }
    // Only a viewer the X server turned away is started again, a few times at most.
    for (int attempt = 1;; ++attempt) {
        bool refused = false;
        AssertionResult started = startOnce(viewer, program, cwd, arguments, refused);
        if (started || !refused) {
            return started;
        }
        if (attempt == startAttempts) {
            return started << " (" << attempt << " starts in a row)";
        }
        // A refused attempt has already reset the process id and closed its pipe, so the next
        // spawn overwrites nothing still in use. The text must go too, or the old refusal would be
        // found again in the next attempt.
        viewer.errors.clear();
    }
}

AssertionResult focusViewer(const Viewer &viewer) {
    const Geometry g = windowGeometry(viewer);
    // A click in the middle of the window asks a window manager for the focus. The focus may
    // arrive later than the click, so it is polled for afterwards.
    movePointer(viewer, g.width / 2, g.height / 2);
    pressButton(viewer, 1);
    releaseButton(viewer, 1);
    // With no window manager, keys go to the window under the pointer (PointerRoot).
    Window focus = 0;
    int revert = 0;
    if (waitUntil(shortWaitMs, [&] {
            XGetInputFocus(viewer.display, &focus, &revert);
            return focus == viewer.window || focus == PointerRoot;
        })) {
        return AssertionSuccess();
    }
    return AssertionFailure() << "the window did not get the keyboard focus within 5 s of a "
                                 "click into it (focus is on window "
                              << focus << ")";
}

// Fills `status` with the raw wait status, which needs the WIFEXITED family of macros to decode.
// If the end was already noticed by an earlier call, it succeeds with -1.
AssertionResult waitForExit(Viewer &viewer, int timeoutMs, int &status) {
    if (waitUntil(timeoutMs, [&] { return ended(viewer, status); })) {
        return AssertionSuccess();
    }
    return AssertionFailure() << "the viewer did not end within " << timeoutMs << " ms";
}

// Reaps the process and drops its wait status; use waitForExit where the status matters.
bool endsWithin(Viewer &viewer, int timeoutMs) {
    int status = 0;
    return waitUntil(timeoutMs, [&] { return ended(viewer, status); });
}

std::string stopViewer(Viewer &viewer) {
    // The test matters beyond tidiness: kill with 0 would signal the test's own process group, and
    // with -1 every process it may signal.
    if (viewer.pid > 0) {
        kill(viewer.pid, SIGTERM);
        waitpid(viewer.pid, nullptr, 0);
        viewer.pid = -1;
    }
    // Read after the process has ended, so that output written while it shut down is included. A
    // second stopViewer call finds everything released and returns the same text.
    closeErrors(viewer);
    if (viewer.display != nullptr) {
        XCloseDisplay(viewer.display);
        viewer.display = nullptr;
    }
    return viewer.errors;
}

void movePointer(const Viewer &viewer, int x, int y) {
    movePointer(viewer.display, viewer.window, x, y);
}

// The key is sent to the display without naming a window, so the viewer needs the focus first; see
// focusViewer.
void pressKey(const Viewer &viewer, unsigned long keysym, bool shift) {
    tapKey(viewer.display, keysym, shift);
}

// The button acts wherever the pointer is, so movePointer has to come first.
void pressButton(const Viewer &viewer, unsigned int button) {
    setButton(viewer.display, button, true);
}

void releaseButton(const Viewer &viewer, unsigned int button) {
    setButton(viewer.display, button, false);
}

// Success means that the request was sent, not that the window has closed; waitForExit tells
// whether the viewer ended.
AssertionResult closeWindow(const Viewer &viewer) {
    Display *d = viewer.display;
    if (!listsDeleteWindow(d, viewer.window)) {
        return AssertionFailure() << "the window does not take WM_DELETE_WINDOW, so closing it "
                                     "would kill its X connection";
    }
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = viewer.window;
    event.xclient.format = 32;
    if (windowManagerRuns(viewer)) {
        // The request a pager or task bar sends; the window manager then closes the window just
        // as for its close button.
        event.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2; // from the user's side, not from an application
        // The event goes to the root window with these masks because that is where a window
        // manager listens for requests from clients.
        XSendEvent(d, DefaultRootWindow(d), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With no window manager the test sends the viewer the message one would send. An empty
        // event mask delivers it to the client that created the window.
        XSendEvent(d, viewer.window, False, NoEventMask, &event);
    }
    // XSendEvent only queues the request; without this it could sit in the connection's buffer
    // while the test waits for the viewer to end.
    XSync(d, False);
    return AssertionSuccess();
}

AssertionResult grabFrame(const Viewer &viewer, Pixels &frame) {
    const Geometry g = windowGeometry(viewer);
    frame = grabWindow(viewer.display, viewer.window, g.width, g.height);
    if (frame.empty()) {
        return AssertionFailure() << "the screen grab of the viewer's window returned no pixels";
    }
    return AssertionSuccess();
}

// Grabs until two frames in a row are equal, at least 30 ms apart. `frame` receives the last good
// grab even when the time runs out, but is left untouched if the very first grab fails.
AssertionResult settledFrame(const Viewer &viewer, Pixels &frame) {
    Pixels last;
    if (AssertionResult grabbed = grabFrame(viewer, last); !grabbed) {
        return grabbed;
    }
    const bool settled = waitUntil(settleWaitMs, [&] {
        pause(30);
        Pixels next;
        if (!grabFrame(viewer, next)) {
            return false;
        }
        // Compared before the move, which gives up the contents of `next`.
        const bool same = next == last;
        last = std::move(next);
        return same;
    });
    frame = last;
    if (!settled) {
        return AssertionFailure() << "the window's pixels were still changing after 4 s";
    }
    return AssertionSuccess();
}

AssertionResult sameFrame(const Pixels &a, const Pixels &b) {
    if (a.empty() || b.empty()) {
        return AssertionFailure() << "a frame holds no pixels";
    }
    if (a.size() != b.size()) {
        return AssertionFailure() << "the frames differ in size";
    }
    long differing = 0;
    for (size_t i = 0; i + 2 < a.size(); i += 3) {
        // Each pixel is three bytes and adds at most 1, however many channels differ: (10, 20, 30)
        // against (11, 21, 30) counts once.
        differing += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    }
    if (differing != 0) {
        return AssertionFailure() << differing << " pixels differ";
    }
    return AssertionSuccess();
}

AssertionResult differentFrames(const Pixels &a, const Pixels &b) {
    // Without this test a failed, empty grab would pass as different from a real frame. Frames of
    // unequal size do count as different.
    if (a.empty() || b.empty()) {
        return AssertionFailure() << "a frame holds no pixels";
    }
    if (a == b) {
        return AssertionFailure() << "the frames are the same";
    }
    return AssertionSuccess();
}

long litPixels(const Pixels &frame) {
    long lit = 0;
    for (size_t i = 0; i + 2 < frame.size(); i += 3) {
        // The channels are combined bitwise, so (0, 0, 1) is lit and only (0, 0, 0) is not.
        lit += (frame[i] | frame[i + 1] | frame[i + 2]) != 0;
    }
    return lit;
}

// Gives the drawing area's size and its top-left corner on the root window, without the window
// manager's frame.
Geometry windowGeometry(const Viewer &viewer) {
    XWindowAttributes attributes;
    XGetWindowAttributes(viewer.display, viewer.window, &attributes);
    int x = 0, y = 0;
    toRoot(viewer, x, y);
    return {x, y, attributes.width, attributes.height};
}

// Relies on the root window property that window managers following the EWMH standard set; one
// that does not set it counts as absent.
bool windowManagerRuns(const Viewer &viewer) {
    return !longProperty(viewer.display, DefaultRootWindow(viewer.display),
                         "_NET_SUPPORTING_WM_CHECK", XA_WINDOW)
                .empty();
}

AssertionResult frameExtents(const Viewer &viewer, FrameExtents &extents) {
    extents = {0, 0, 0, 0};
    if (!windowManagerRuns(viewer)) {
        return AssertionSuccess();
    }
    std::vector<long> sides;
    // The window manager may set the property some time after the window appears, so the four
    // values are polled for.
    if (!waitUntil(shortWaitMs, [&] {
            sides = longProperty(viewer.display, viewer.window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
            return sides.size() == 4;
        })) {
        return AssertionFailure() << "the window manager put no _NET_FRAME_EXTENTS on the window "
                                     "within 5 s";
    }
    // The property lists its widths in the order left, right, top, bottom.
    extents = {sides[0], sides[1], sides[2], sides[3]};
    return AssertionSuccess();
}
