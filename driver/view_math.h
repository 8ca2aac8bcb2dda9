#pragma once

// The camera and perspective worked out from first principles, to predict where the scene
// lands on screen without asking the renderer or GLU.
#include <array>

struct Vec3 {
    double x, y, z;
};

// The projection's planes: anything nearer than `nearPlane` or farther than `farPlane` from the
// eye, measured along the line of sight, is clipped away.
constexpr double fieldOfViewY = 30.0;
constexpr double nearPlane = 1.0;
constexpr double farPlane = 10.0;

// A window position: x from the left edge, y from the top edge, in pixels.
struct WindowPoint {
    double x, y;
};

// The modelview matrix, column-major, for the eye at (0, -d, d) looking at the origin.
std::array<double, 16> lookAtMatrix(double d);

// The projection matrix, column-major, that gluPerspective(30, width / height, 1, 10) makes.
std::array<double, 16> perspectiveMatrix(int width, int height);

// How far in front of the eye a scene point lies along the line of sight, camera at distance d.
double viewDepth(Vec3 p, double d);

// Where a point of the toolkit's teapot (in the teapot's own coordinates) stands in the scene:
// turned 90 degrees about x, lifted 0.1, moved to teapotX along x.
Vec3 teapotPose(Vec3 local, double teapotX);

// Where a scene point lands in a window of the given size, camera at distance d.
WindowPoint project(Vec3 p, double d, int width, int height);

// The point of the board plane z = 0 seen through a window position.
Vec3 boardPointAt(WindowPoint w, double d, int width, int height);

// The texel of the 256 x 256 texture that lies at a point of the board (|x|, |y| < 0.5).
struct TexelIndex {
    int row, column;
};
TexelIndex boardTexelAt(Vec3 boardPoint);

// The centre of window pixel (column, row from the top).
WindowPoint pixelCentre(int column, int row);
