#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// These helpers stop the calling test with a message when the X server, the window or the
// temporary folder does not come.

// A real toolkit window with a current rendering context, for tests that draw frames.
void openTestWindow(int width, int height);

// Resizes the window and waits until the window system has done it.
void resizeTestWindow(int width, int height);

// Lets the toolkit handle pending window-system events (map, expose, resize).
void pumpEvents();

struct Rgb {
    int r, g, b;
};
bool operator==(const Rgb &a, const Rgb &b);
bool operator!=(const Rgb &a, const Rgb &b);
std::ostream &operator<<(std::ostream &out, const Rgb &c);

// The pixel at (x, y from the top) of RGB rows `width` pixels wide.
Rgb pixelAt(const std::vector<unsigned char> &rgb, int width, int x, int y);

// The frame on screen after a swap, as RGB rows from the top of the window down; a grab that
// returns nothing stops the test.
struct Frame {
    int width, height;
    std::vector<unsigned char> rgb;
    Rgb at(int x, int y) const;
};
Frame readFrontBuffer(int width, int height);

// A fresh empty folder under $TMPDIR (or /tmp), removed with its contents when the test ends.
std::string makeTempDir();
