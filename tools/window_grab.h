#pragma once

// Reading a window's pixels back from the X server: what is really on screen.
#include <X11/Xlib.h>
#include <vector>

// The window's top-left width x height pixels as RGB rows from the top down; empty on failure.
std::vector<unsigned char> grabWindow(Display *display, Window window, int width, int height);

// The first window below `root` whose name is `title`, or 0.
Window findWindowByTitle(Display *display, Window root, const char *title);
