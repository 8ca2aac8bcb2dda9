/*
 * Finds the viewer's window by title, sends it input through XTEST and reads its pixels back.
 * attachToViewer opens the display and leaves the polling to waitForViewer; the display and window
 * it hands back are what the other calls take. A button event lands wherever the pointer is, so
 * movePointer has to come before setButton.
 */
#include "viewer_control.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "tools/window_grab.h"

namespace {

// False for an empty frame too, so a failed grab just makes waitForViewer try again.
bool isLit(const Frame &frame) {
    return std::any_of(frame.begin(), frame.end(), [](unsigned char c) { return c != 0; });
}

bool isViewable(Display *display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

} // namespace

Window waitForViewer(Display *display) {
    // Xlib's default handler ends the process on a protocol error, and the window can vanish
    // between being found and being grabbed. The replacement is process-wide and stays in force
    // after the return.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    for (int i = 0; i < 1000; ++i) {
        const Window window = findWindowByTitle(display, DefaultRootWindow(display), "Simple Demo");
        if (window != 0 && isViewable(display, window) && isLit(grabFrame(display, window))) {
            return window;
        }
        usleep(10000);
    }
    return 0;
}

bool attachToViewer(const char *tool, Display *&display, Window &window) {
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "%s: cannot open the X display\n", tool);
        return false;
    }
    window = waitForViewer(display);
    if (window == 0) {
        std::fprintf(stderr, "%s: no window titled \"Simple Demo\" with a frame on it in 10 s\n",
                     tool);
        return false;
    }
    return true;
}

void movePointer(Display *display, Window window, int x, int y) {
    Window child;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY,
                          &child);
    // XTEST wants screen coordinates: with the window's corner at (100, 50), its point (250, 250)
    // is sent as (350, 300).
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XSync(display, False);
}

void tapKey(Display *display, unsigned long keysym, bool shift) {
    const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode key = XKeysymToKeycode(display, keysym);
    if (shift) {
        XTestFakeKeyEvent(display, shiftKey, True, CurrentTime);
    }
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    if (shift) {
        XTestFakeKeyEvent(display, shiftKey, False, CurrentTime);
    }
    XSync(display, False);
}

void setButton(Display *display, unsigned int button, bool down) {
    XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
    // Waits until the X server has processed the event, which does not mean the viewer has
    // redrawn.
    XSync(display, False);
}

Frame grabFrame(Display *display, Window window) {
    return grabWindow(display, window, viewerSize, viewerSize);
}

Frame settledFrame(Display *display, Window window) {
    Frame last = grabFrame(display, window);
    // At most 100 waits of 40 ms, about 4 s; an empty grab becomes `last` and ends the loop early.
    for (int i = 0; i < 100 && !last.empty(); ++i) {
        usleep(40000);
        Frame next = grabFrame(display, window);
        if (next == last) {
            return next;
        }
        last = std::move(next);
    }
    return {};
}
