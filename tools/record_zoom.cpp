// Records the viewer at five camera distances, each reached by real drags from the start:
// record_zoom OUTPUT_DIR writes OUTPUT_DIR/zoom-0.6.png, zoom-1.0.png, ... zoom-7.5.png.
//
// A drag moves the camera 0.005 per pixel, measured from the last left press, and a right click
// puts it back at 2.0. Each frame is checked against the view math (eye at (0, -d, d) looking at
// the origin, up (0, 1, 1), 30 degrees field of view, near plane 1, far plane 10) before saving.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/png_write.h"
#include "tools/viewer_control.h"

namespace {

constexpr double startDistance = 2.0;
constexpr double zoomPerPixel = 0.005;
constexpr double nearPlane = 1.0, farPlane = 10.0;
constexpr int longestDrag = 450; // pixels, with press and release inside the window
constexpr int centre = viewerSize / 2;
constexpr double tolerance = 2.0; // pixels
const double focal = 1.0 / std::tan(15.0 * M_PI / 180.0);

constexpr double distances[] = {0.6, 1.0, 2.0, 4.0, 7.5};

// Window row of the scene point (x, y, z); the row does not depend on x.
double rowOf(double y, double z, double d) {
    return centre - centre * focal * (y + z) / (y - z + 2.0 * d);
}

// How far in front of the eye a scene point (x, y, z) lies.
double depthOf(double y, double z, double d) {
    return (y - z + 2.0 * d) / std::sqrt(2.0);
}

bool isLit(const Frame &frame, int column, int row) {
    const unsigned char *p = &frame[(static_cast<size_t>(row) * viewerSize + column) * 3];
    return (p[0] | p[1] | p[2]) != 0;
}

// First and last lit row of a column; first > last when it is all black.
std::pair<int, int> litRun(const Frame &frame, int column) {
    int first = viewerSize, last = -1;
    for (int row = 0; row < viewerSize; ++row) {
        if (isLit(frame, column, row)) {
            first = std::min(first, row);
            last = row;
        }
    }
    return {first, last};
}

int topLitRow(const Frame &frame) {
    for (int row = 0; row < viewerSize; ++row) {
        for (int column = 0; column < viewerSize; ++column) {
            if (isLit(frame, column, row)) {
                return row;
            }
        }
    }
    return viewerSize;
}

bool within(double measured, double expected) {
    return std::fabs(measured - expected) <= tolerance;
}

// The middle column shows only the board along x = 0, between the clipping planes. When the
// whole board lies beyond the far plane, the highest thing left is where the far plane cuts the
// top of the two near cylinders (z = 0.5, y from -0.5 to -0.3).
bool matchesViewMath(const Frame &frame, double d) {
    const double yLow = std::max(-0.5, nearPlane * std::sqrt(2.0) - 2.0 * d);
    const double yHigh = std::min(0.5, farPlane * std::sqrt(2.0) - 2.0 * d);
    const auto [first, last] = litRun(frame, centre);
    if (yLow < yHigh) {
        const double top = std::max(0.0, rowOf(yHigh, 0.0, d));
        const double bottom = std::min(double(viewerSize), rowOf(yLow, 0.0, d));
        std::printf("record_zoom: d = %.1f: board in the middle column from row %d to %d, "
                    "expected %.1f to %.1f\n",
                    d, first, last + 1, top, bottom);
        return within(first, top) && within(last + 1, bottom);
    }
    const double yCut = farPlane * std::sqrt(2.0) - 2.0 * d + 0.5;
    const double top = rowOf(yCut, 0.5, d);
    const int measuredTop = topLitRow(frame);
    std::printf("record_zoom: d = %.1f: no board, highest lit row %d, expected %.1f\n", d,
                measuredTop, top);
    return first > last && yCut > -0.5 && yCut < -0.3 && within(measuredTop, top) &&
           depthOf(-0.5, 0.0, d) > farPlane;
}

void rightClick(Display *display, Window window) {
    movePointer(display, window, centre, centre);
    setButton(display, 3, true);
    setButton(display, 3, false);
}

// One press, a move of `pixels` rows in 10-pixel steps, one release.
void drag(Display *display, Window window, int pixels) {
    const int from = pixels > 0 ? centre - longestDrag / 2 : centre + longestDrag / 2;
    movePointer(display, window, centre, from);
    setButton(display, 1, true);
    const int step = pixels > 0 ? 10 : -10;
    for (int moved = 0; moved != pixels;) {
        moved = std::abs(pixels - moved) < 10 ? pixels : moved + step;
        movePointer(display, window, centre, from + moved);
    }
    setButton(display, 1, false);
}

// From the start distance to `d`, in drags short enough to stay inside the window.
void zoomTo(Display *display, Window window, double d) {
    rightClick(display, window);
    int pixels = static_cast<int>(std::lround((d - startDistance) / zoomPerPixel));
    while (pixels != 0) {
        const int part = std::clamp(pixels, -longestDrag, longestDrag);
        drag(display, window, part);
        pixels -= part;
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    Display *display = nullptr;
    Window window = 0;
    if (!attachToViewer("record_zoom", display, window)) {
        return 1;
    }
    for (double d : distances) {
        zoomTo(display, window, d);
        const Frame frame = settledFrame(display, window);
        if (frame.empty()) {
            std::fprintf(stderr, "record_zoom: no settled picture at d = %.1f\n", d);
            return 1;
        }
        if (!matchesViewMath(frame, d)) {
            std::fprintf(stderr, "record_zoom: the frame for d = %.1f is not what it should be\n",
                         d);
            return 1;
        }
        char name[32];
        std::snprintf(name, sizeof name, "/zoom-%.1f.png", d);
        const std::string path = directory + name;
        if (!writePng(path.c_str(), frame, viewerSize, viewerSize)) {
            std::fprintf(stderr, "record_zoom: could not write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
