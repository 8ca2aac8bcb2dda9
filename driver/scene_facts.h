#pragma once

// What the viewer is meant to do, as the tests read it: its window, the camera's start, the zoom
// rule and the teapot's slide. The tests, the probes, the driver and the picture tools take these
// from here, so that each is written once; none comes from the viewer's own headers, so the
// tests stay a reading of their own. The build writes the same facts for the shell scripts,
// from this file (driver/scene-facts-sh.cmake): each one a line of its own,
// `constexpr TYPE NAME = VALUE;`. They stand in a namespace of their own, apart from the
// viewer's names for the same things.
#include <algorithm>

namespace facts {

// The window: its title, and the side of its square drawing area in pixels.
constexpr const char *windowTitle = "Simple Demo";
constexpr int windowSide = 500;

// The camera's distance at start, and again after a right press.
constexpr double startDistance = 2.0;
// A drag adds this much to the distance per pixel the pointer moves down (y grows), and takes as
// much off per pixel up, never below the floor.
constexpr double zoomPerPixel = 0.005;
constexpr double zoomFloor = 0.0;

// The slide: the teapot starts at x = slideStart, each step adds slideStep, and a step that takes
// it strictly past slideEnd puts it back at slideStart. Added up in doubles, the steps overshoot:
// the drawn positions repeat after slideCycle of them, and slideEnd itself is never drawn.
constexpr double slideStart = -0.5;
constexpr double slideStep = 0.005;
constexpr double slideEnd = 0.5;
constexpr int slideCycle = 200;

// The distance after one drag of `pixels` down (negative: up) from `distance`.
constexpr double zoomedDistance(double distance, int pixels) {
    return std::max(zoomFloor, distance + pixels * zoomPerPixel);
}

// The slide's positions before it repeats, counted by taking its steps in doubles.
constexpr int slidePositions() {
    int positions = 1;
    for (double x = slideStart + slideStep; x <= slideEnd; x += slideStep) {
        ++positions;
    }
    return positions;
}
static_assert(slidePositions() == slideCycle, "the slide's cycle does not follow from its steps");

} // namespace facts
