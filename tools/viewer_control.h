#pragma once

// Driving the running viewer from outside: finding its window, real key and pointer events
// through XTEST, and reading back what it shows.
#include <X11/Xlib.h>
#include <vector>

using Frame = std::vector<unsigned char>; // RGB rows from the top down

constexpr int viewerSize = 500; // the window is square

// The viewer's window once it is on screen with its first frame drawn; 0 after about 10 s.
// From then on an X error (the window has gone) fails the request, not the program.
Window waitForViewer(Display *display);

// Connects to the X display and waits for the viewer's window, as waitForViewer does. On failure
// it prints one line saying what is missing, prefixed with `tool`, and returns false.
bool attachToViewer(const char *tool, Display *&display, Window &window);

// Puts the pointer at a point given in the window's own coordinates.
void movePointer(Display *display, Window window, int x, int y);

// A key pressed and released, with the left shift key held round it when `shift` is set.
void tapKey(Display *display, unsigned long keysym, bool shift = false);
void setButton(Display *display, unsigned int button, bool down);

// Empty if the window has gone.
Frame grabFrame(Display *display, Window window);

// A frame that two grabs 40 ms apart agree on: the viewer has drawn everything sent so far.
// Empty if the picture is still changing after 4 s or the window has gone.
Frame settledFrame(Display *display, Window window);
