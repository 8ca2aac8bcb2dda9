#pragma once

#include "driver/frame.h"

// A window of the calling process, for tests and benchmarks that draw frames themselves. These
// helpers throw a std::runtime_error with a message when the X server or the window does not come.

// A real toolkit window with a current rendering context, for tests that draw frames.
void openTestWindow(int width, int height);

// Resizes the window and waits until the window system has done it.
void resizeTestWindow(int width, int height);

// Lets the toolkit handle pending window-system events (map, expose, resize).
void pumpEvents();

// The frame on screen after a swap; a grab that returns nothing stops the test.
Frame readFrontBuffer(int width, int height);
