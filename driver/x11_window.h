#pragma once

// Reading a window back from the X server: what is really on screen, finding it by title, and
// its properties.
#include <X11/Xlib.h>
#include <vector>

#include "driver/frame.h"

// The window's top-left width x height pixels; empty on failure (the window has gone).
Frame grabWindow(Display *display, Window window, int width, int height);

// The first window below `root` whose name is `title`, or 0.
Window findWindowByTitle(Display *display, Window root, const char *title);

// The 32-bit items of the window's property `name` of `type`, empty when it is not set.
std::vector<long> longProperty(Display *display, Window window, const char *name, Atom type);
