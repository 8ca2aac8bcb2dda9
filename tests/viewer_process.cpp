/*
 * Starts a program as a child process on an X display, feeds it synthetic input and reads its
 * window's pixels back. startViewer comes first: it fills the Viewer that the other calls share,
 * holding the child's pid, the read end of its standard error, the display connection and the
 * window. Input calls and grabs then use that connection, with window positions turned into root
 * positions where XTEST needs them. waitForExit may collect the child in between. stopViewer comes
 * last, because it closes both the pipe and the connection.
 */
#include "viewer_process.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tools/window_grab.h"

namespace {

constexpr const char *title = "Simple Demo";

// Runs in the forked child and does not return. Both failures leave through _exit, which skips the
// exit handlers and stdio buffers copied from the parent; they show up as exit status 126 for the
// folder and 127 for the program.
void execViewer(const std::string &program, const std::string &cwd,
                const std::vector<std::string> &arguments, int stderrFd) {
    dup2(stderrFd, STDERR_FILENO);
    if (chdir(cwd.c_str()) != 0) {
        _exit(126);
    }
    std::vector<char *> argv = {const_cast<char *>(program.c_str())};
    for (const std::string &a : arguments) {
        argv.push_back(const_cast<char *>(a.c_str()));
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

// An all-black frame counts as not drawn yet, and so does an empty one.
bool isLit(const std::vector<unsigned char> &frame) {
    for (unsigned char c : frame) {
        if (c != 0) {
            return true;
        }
    }
    return false;
}

Window findViewerWindow(Display *display) {
    return findWindowByTitle(display, DefaultRootWindow(display), title);
}

// An earlier viewer's window may still be on its way out; waits until it has gone.
void waitForNoWindow(Display *display) {
    // Gives up after about 5 seconds (500 rounds of 10 ms).
    for (int i = 0; i < 500 && findViewerWindow(display) != 0; ++i) {
        pause(10);
    }
}

// The X server now and then turns a connection away while an earlier client is leaving.
Display *connect() {
    Display *display = nullptr;
    for (int i = 0; i < 200 && display == nullptr; ++i) {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            pause(10);
        }
    }
    return display;
}

// The viewer's window once it is on screen with its first frame drawn, or 0.
Window waitForWindow(Display *display) {
    for (int i = 0; i < 1000; ++i) {
        const Window window = findViewerWindow(display);
        if (window != 0) {
            XWindowAttributes attributes;
            XGetWindowAttributes(display, window, &attributes);
            // A window can exist before it is mapped, so the grab is tried only once it is
            // viewable.
            if (attributes.map_state == IsViewable &&
                isLit(grabWindow(display, window, attributes.width, attributes.height))) {
                return window;
            }
        }
        pause(10);
    }
    return 0;
}

// Converts x and y in place from window to root coordinates; (0, 0) becomes the position of the
// window's top left corner.
void toRoot(const Viewer &viewer, int &x, int &y) {
    Window child;
    XTranslateCoordinates(viewer.display, viewer.window, DefaultRootWindow(viewer.display), x, y,
                          &x, &y, &child);
}

} // namespace

void pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

Viewer startViewer(const std::string &program, const std::string &cwd,
                   const std::vector<std::string> &arguments) {
    // A window that vanishes mid-request (the viewer quit) must fail that request, not the test.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    Display *display = connect();
    int fds[2];
    if (display == nullptr || pipe(fds) != 0) {
        return {-1, -1, display, 0};
    }
    // Must come before the fork: windows are found by title alone, so an old one could be taken
    // for the new viewer's.
    waitForNoWindow(display);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        execViewer(program, cwd, arguments, fds[1]);
    }
    // With the parent's copy of the write end closed, reading can reach end of file once the child
    // is gone.
    close(fds[1]);
    // Lets stopViewer's read loop end when the pipe is empty, even if something still holds the
    // write end.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    Viewer viewer = {pid, fds[0], display, waitForWindow(display)};
    if (viewer.window != 0) {
        settledFrame(viewer);
    }
    return viewer;
}

int waitForExit(Viewer &viewer, int timeoutMs) {
    // Polls at least once, even with a timeout of 0; a timeout of 20 polls at 0, 10 and 20 ms.
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
        int status = 0;
        if (waitpid(viewer.pid, &status, WNOHANG) == viewer.pid) {
            // The pid is reaped and may be reused, so stopViewer must not signal it.
            viewer.pid = -1;
            return status;
        }
        pause(10);
    }
    return -1;
}

std::string stopViewer(Viewer &viewer) {
    // The guard matters: kill with pid -1 would signal every process the user may signal.
    if (viewer.pid > 0) {
        kill(viewer.pid, SIGTERM);
        // Waiting before reading means everything the viewer wrote is already in the pipe.
        waitpid(viewer.pid, nullptr, 0);
        viewer.pid = -1;
    }
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(viewer.stderrPipe, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(got));
    }
    if (viewer.stderrPipe >= 0) {
        close(viewer.stderrPipe);
    }
    if (viewer.display != nullptr) {
        XCloseDisplay(viewer.display);
        viewer.display = nullptr;
    }
    return text;
}

void movePointer(const Viewer &viewer, int x, int y) {
    toRoot(viewer, x, y);
    XTestFakeMotionEvent(viewer.display, DefaultScreen(viewer.display), x, y, CurrentTime);
    // Sends the request and waits until the server has processed it, not until the viewer has
    // reacted; False keeps queued events.
    XSync(viewer.display, False);
}

void pressKey(const Viewer &viewer, unsigned long keysym, bool shift) {
    Display *d = viewer.display;
    const KeyCode shiftKey = XKeysymToKeycode(d, XK_Shift_L);
    const KeyCode key = XKeysymToKeycode(d, keysym);
    // A keycode names a physical key without its shift level, so a shifted symbol needs Shift held
    // around the press and release.
    if (shift) {
        XTestFakeKeyEvent(d, shiftKey, True, CurrentTime);
    }
    XTestFakeKeyEvent(d, key, True, CurrentTime);
    XTestFakeKeyEvent(d, key, False, CurrentTime);
    if (shift) {
        XTestFakeKeyEvent(d, shiftKey, False, CurrentTime);
    }
    XSync(d, False);
}

void pressButton(const Viewer &viewer, unsigned int button) {
    XTestFakeButtonEvent(viewer.display, button, True, CurrentTime);
    XSync(viewer.display, False);
}

void releaseButton(const Viewer &viewer, unsigned int button) {
    XTestFakeButtonEvent(viewer.display, button, False, CurrentTime);
    XSync(viewer.display, False);
}

std::vector<unsigned char> grabFrame(const Viewer &viewer) {
    const Geometry g = windowGeometry(viewer);
    return grabWindow(viewer.display, viewer.window, g.width, g.height);
}

std::vector<unsigned char> settledFrame(const Viewer &viewer) {
    std::vector<unsigned char> last = grabFrame(viewer);
    // Grabs A, B, B return B after two pauses. A picture that keeps changing yields the latest
    // grab after 100 rounds, at least 4 seconds.
    for (int i = 0; i < 100; ++i) {
        pause(40);
        std::vector<unsigned char> next = grabFrame(viewer);
        if (next == last) {
            return next;
        }
        last = std::move(next);
    }
    return last;
}

Geometry windowGeometry(const Viewer &viewer) {
    XWindowAttributes attributes;
    XGetWindowAttributes(viewer.display, viewer.window, &attributes);
    int x = 0, y = 0;
    toRoot(viewer, x, y);
    return {x, y, attributes.width, attributes.height};
}
