#pragma once

#include <string>

#include "tests/support/frame.h"

// These helpers stop the calling test with a message when the X server, the window or the
// temporary folder does not come.

// A real toolkit window with a current rendering context, for tests that draw frames.
void openTestWindow(int width, int height);

// Resizes the window and waits until the window system has done it.
void resizeTestWindow(int width, int height);

// Lets the toolkit handle pending window-system events (map, expose, resize).
void pumpEvents();

// The frame on screen after a swap; a grab that returns nothing stops the test.
Frame readFrontBuffer(int width, int height);

// A fresh empty folder under $TMPDIR (or /tmp), removed with its contents when the test ends.
std::string makeTempDir();
