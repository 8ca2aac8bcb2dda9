#pragma once

// One picture read back from a window: RGB rows from the top down. The same type serves frames
// grabbed from the screen, from the renderer's buffer and from any other back end.
#include <iosfwd>
#include <vector>

struct Rgb {
    int r, g, b;
};
bool operator==(const Rgb &a, const Rgb &b);
bool operator!=(const Rgb &a, const Rgb &b);
std::ostream &operator<<(std::ostream &out, const Rgb &c);

struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb; // empty when nothing could be read
    Rgb at(int x, int y) const;     // x from the left, y from the top
    bool empty() const {
        return rgb.empty();
    }
};
bool operator==(const Frame &a, const Frame &b);
bool operator!=(const Frame &a, const Frame &b);

// The pixel at (x, y from the top) of RGB rows `width` pixels wide.
Rgb pixelAt(const std::vector<unsigned char> &rgb, int width, int x, int y);

// How many pixels are not background black.
long litPixels(const Frame &frame);

// How many pixels differ between two frames of one size by more than `channelTolerance` in any
// channel; -1 when the sizes differ or a frame is empty.
long differingPixels(const Frame &a, const Frame &b, int channelTolerance = 0);
