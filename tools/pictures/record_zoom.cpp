// Starts the viewer and records it at five camera distances, each reached by real drags from the
// start: record_zoom OUTPUT_DIR PROGRAM writes OUTPUT_DIR/zoom-0.6.png, zoom-1.0.png, ...
// zoom-7.5.png, then ends the viewer with ESC.
//
// A drag moves the camera by the zoom rule (driver/scene_facts.h), measured from the last press,
// and a right click puts it back at the start. Each frame is checked against the view math
// before saving.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/scene_facts.h"
#include "driver/tool_run.h"
#include "driver/view_math.h"
#include "tools/pictures/png_write.h"

namespace {

constexpr int longestDrag = 450;              // pixels, with press and release inside the window
constexpr int viewerSize = facts::windowSide; // the window is square
constexpr int centre = viewerSize / 2;
constexpr double tolerance = 2.0; // pixels

constexpr double distances[] = {0.6, 1.0, 2.0, 4.0, 7.5};

// Window row of the scene point (0, y, z).
double rowOf(double y, double z, double d) {
    return project({0.0, y, z}, d, viewerSize, viewerSize).y;
}

bool isLit(const Frame &frame, int column, int row) {
    const Rgb p = frame.at(column, row);
    return (p.r | p.g | p.b) != 0;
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
           viewDepth({0.0, -0.5, 0.0}, d) > farPlane;
}

// From the start distance to `d`, in drags short enough to stay inside the window, each
// one press, moves of 10 pixels and one release.
Outcome zoomTo(Viewer &viewer, double d) {
    Outcome status = movePointer(viewer, centre, centre);
    if (status) {
        status = clickButton(viewer, 3);
    }
    int pixels = static_cast<int>(std::lround((d - facts::startDistance) / facts::zoomPerPixel));
    while (status && pixels != 0) {
        const int part = std::clamp(pixels, -longestDrag, longestDrag);
        const int from = part > 0 ? centre - longestDrag / 2 : centre + longestDrag / 2;
        status = drag(viewer, 1, {centre, from}, {centre, from + part}, 10);
        pixels -= part;
    }
    return status;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR PROGRAM\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    Viewer viewer;
    Frame frame;
    if (!startToolViewer("record_zoom", viewer, argv[2], frame)) {
        return 1;
    }
    for (double d : distances) {
        const Frame before = frame;
        if (!reported("record_zoom", zoomTo(viewer, d))) {
            return 1;
        }
        // Each distance differs from the one before, so each picture must change.
        if (!reported("record_zoom", changedFrame(viewer, before, frame))) {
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
        if (!writePng(path.c_str(), frame)) {
            std::fprintf(stderr, "record_zoom: could not write %s\n", path.c_str());
            return 1;
        }
    }
    return endToolViewer("record_zoom", viewer) ? 0 : 1;
}
