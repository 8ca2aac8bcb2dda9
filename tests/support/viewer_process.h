#pragma once

// Driving the real simple-demo binary in an X server: start it, find its window, send it real
// key and pointer events through XTEST, read back what it shows. Every helper that waits or
// can fail returns an assertion result saying what it waited for; tests ASSERT on it.
#include <gtest/gtest.h> // before Xlib, whose None and Bool macros would garble it

#include <X11/Xlib.h>
#include <string>
#include <sys/types.h>
#include <vector>

using Pixels = std::vector<unsigned char>;

struct Viewer {
    pid_t pid = -1;
    int stderrPipe = -1; // read end of the viewer's standard error
    std::string errors;  // what has been read from it so far
    Display *display = nullptr;
    Window window = 0;
};

// Starts `program` in folder `cwd` with the given extra arguments and waits until its window
// shows a frame that has stopped changing.
[[nodiscard]] testing::AssertionResult startViewer(Viewer &viewer, const std::string &program,
                                                   const std::string &cwd,
                                                   const std::vector<std::string> &arguments = {});

// Gives the window the keyboard focus as a user does, by clicking into it, and waits for it.
[[nodiscard]] testing::AssertionResult focusViewer(const Viewer &viewer);

// Waits for the viewer to end by itself; `status` gets its wait status.
[[nodiscard]] testing::AssertionResult waitForExit(Viewer &viewer, int timeoutMs, int &status);

// Whether the viewer ends within the time given.
bool endsWithin(Viewer &viewer, int timeoutMs);

// Ends the viewer if it still runs and returns all it wrote on standard error.
std::string stopViewer(Viewer &viewer);

// Pointer positions are window pixels; keys are X keysyms.
void movePointer(const Viewer &viewer, int x, int y);
void pressKey(const Viewer &viewer, unsigned long keysym, bool shift = false);
void pressButton(const Viewer &viewer, unsigned int button);
void releaseButton(const Viewer &viewer, unsigned int button);

// Asks for the window to close the way its title bar's close button does: through the window
// manager when one runs, else with the WM_DELETE_WINDOW message a window manager would send.
[[nodiscard]] testing::AssertionResult closeWindow(const Viewer &viewer);

// The window's pixels as RGB rows from the top; a grab that returns nothing fails.
[[nodiscard]] testing::AssertionResult grabFrame(const Viewer &viewer, Pixels &frame);

// The window's pixels once two grabs in a row agree.
[[nodiscard]] testing::AssertionResult settledFrame(const Viewer &viewer, Pixels &frame);

// Frames compare only when both hold pixels.
testing::AssertionResult sameFrame(const Pixels &a, const Pixels &b);
testing::AssertionResult differentFrames(const Pixels &a, const Pixels &b);

// How many pixels are not background black.
long litPixels(const Pixels &frame);

// The window's drawing area: its position relative to the root window, and its size.
struct Geometry {
    int x, y, width, height;
};
Geometry windowGeometry(const Viewer &viewer);

// How far the window manager's frame reaches beyond the drawing area on each side.
struct FrameExtents {
    long left, right, top, bottom;
};

// Whether a window manager runs on the viewer's screen.
bool windowManagerRuns(const Viewer &viewer);

// Waits until the window manager has published the frame it put around the window.
[[nodiscard]] testing::AssertionResult frameExtents(const Viewer &viewer, FrameExtents &extents);

void pause(int milliseconds);
