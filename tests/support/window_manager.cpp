#include "tests/support/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

pid_t openboxProcess() {
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return -1;
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    pid_t pid = -1;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_OPENBOX_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1) {
        pid = static_cast<pid_t>(*reinterpret_cast<const long *>(data));
    }
    if (data != nullptr) {
        XFree(data);
    }
    XCloseDisplay(display);
    return pid;
}
