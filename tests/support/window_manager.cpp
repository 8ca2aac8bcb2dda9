/*
 * Asks the X server and /proc about the window manager's process, without signalling or changing
 * it.
 */
#include "tests/support/window_manager.h"

#include <X11/Xatom.h>
#include <fstream>
#include <string>

#include "driver/x11_window.h"

pid_t openboxProcess() {
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return -1;
    }
    const std::vector<long> pid =
        longProperty(display, DefaultRootWindow(display), "_OPENBOX_PID", XA_CARDINAL);
    XCloseDisplay(display);
    // Anything but exactly one value, such as an absent property, counts as no openbox.
    return pid.size() == 1 ? static_cast<pid_t>(pid[0]) : -1;
}

bool processStopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // pid (command) state ...: the command may hold spaces and parentheses, the state follows
    // the last ')'.
    const std::string::size_type end = line.rfind(')');
    // In "7 (a) b) T 1" the state is two characters past the last parenthesis. An unreadable file
    // leaves the line empty and gives false.
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'T';
}
