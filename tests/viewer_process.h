#pragma once

// Driving the real simple-demo binary in an X server: start it, find its window, send it real
// key and pointer events through XTEST, read back what it shows.
#include <X11/Xlib.h>
#include <string>
#include <sys/types.h>
#include <vector>

struct Viewer {
    pid_t pid;
    int stderrPipe; // read end of the viewer's standard error
    Display *display;
    Window window;
};

// Starts `program` in folder `cwd` with the given extra arguments and waits for its window.
// `window` stays 0 when none appears.
Viewer startViewer(const std::string &program, const std::string &cwd,
                   const std::vector<std::string> &arguments = {});

// Waits for the viewer to end by itself; returns its wait status, or -1 after the timeout.
int waitForExit(Viewer &viewer, int timeoutMs);

// Ends the viewer if it still runs and returns what it wrote on standard error.
std::string stopViewer(Viewer &viewer);

// Pointer positions are window pixels; keys are X keysyms.
void movePointer(const Viewer &viewer, int x, int y);
void pressKey(const Viewer &viewer, unsigned long keysym, bool shift = false);
void pressButton(const Viewer &viewer, unsigned int button);
void releaseButton(const Viewer &viewer, unsigned int button);

// The window's pixels once they have stopped changing (or after a timeout).
std::vector<unsigned char> settledFrame(const Viewer &viewer);
std::vector<unsigned char> grabFrame(const Viewer &viewer);

// The window's position relative to the root window and its size.
struct Geometry {
    int x, y, width, height;
};
Geometry windowGeometry(const Viewer &viewer);

void pause(int milliseconds);
