#pragma once

// The camera and perspective worked out from first principles, to predict where the scene
// lands on screen without asking the renderer or GLU.
#include <array>

struct Vec3 {
    double x, y, z;
};

// A window position: x from the left edge, y from the top edge, in pixels.
struct WindowPoint {
    double x, y;
};

// The modelview matrix, column-major, for the eye at (0, -d, d) looking at the origin.
std::array<double, 16> lookAtMatrix(double d);

// Where a scene point lands in a window of the given size, camera at distance d.
WindowPoint project(Vec3 p, double d, int width, int height);

// The point of the board plane z = 0 seen through a window position.
Vec3 boardPointAt(WindowPoint w, double d, int width, int height);

// The centre of window pixel (column, row from the top).
WindowPoint pixelCentre(int column, int row);
