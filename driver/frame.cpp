/*
 * Compares and measures frames stored as three bytes per pixel, row after row with no padding.
 * Exact equality, lit-pixel counts and tolerant comparison all work on that one byte vector.
 */
#include "driver/frame.h"

#include <cstdlib>
#include <ostream>

bool operator==(const Rgb &a, const Rgb &b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

bool operator!=(const Rgb &a, const Rgb &b) {
    return !(a == b);
}

std::ostream &operator<<(std::ostream &out, const Rgb &c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Rgb Frame::at(int x, int y) const {
    return pixelAt(rgb, width, x, y);
}

bool operator==(const Frame &a, const Frame &b) {
    return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

bool operator!=(const Frame &a, const Frame &b) {
    return !(a == b);
}

// Does no range check, so x and y must lie inside the frame. At width 500, pixel (2, 1) starts at
// byte (500 + 2) * 3 = 1506.
Rgb pixelAt(const std::vector<unsigned char> &rgb, int width, int x, int y) {
    const unsigned char *p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
}

long litPixels(const Frame &frame) {
    long lit = 0;
    // Adding to `i` rather than subtracting from the size keeps an empty vector from wrapping
    // round.
    for (size_t i = 0; i + 2 < frame.rgb.size(); i += 3) {
        lit += (frame.rgb[i] | frame.rgb[i + 1] | frame.rgb[i + 2]) != 0;
    }
    return lit;
}

// Returns -1 when the frames cannot be compared, so test for that before reading 0 as a match. The
// tolerance applies to each channel separately: with 2, values 10 and 12 match but 10 and 13 make
// the pixel differ.
long differingPixels(const Frame &a, const Frame &b, int channelTolerance) {
    if (a.empty() || b.empty() || a.width != b.width || a.height != b.height ||
        a.rgb.size() != b.rgb.size()) {
        return -1;
    }
    long differing = 0;
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
        bool off = false;
        for (size_t c = i; c < i + 3; ++c) {
            off = off || std::abs(a.rgb[c] - b.rgb[c]) > channelTolerance;
        }
        differing += off;
    }
    return differing;
}
