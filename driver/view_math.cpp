/*
 * Predicts where scene points land on screen from a camera at (0, -d, d) that looks at the origin.
 * The matrices, the forward projection and its inverse share one focal length, and whatever
 * depends on the eye shares one camera frame, so their results agree with each other. Board points
 * can be taken to the window and back again.
 */
#include "driver/view_math.h"

#include <cmath>

namespace {

Vec3 sub(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 add(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 scale(Vec3 a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
double dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 unit(Vec3 a) {
    return scale(a, 1.0 / std::sqrt(dot(a, a)));
}

// The camera's frame: side, up and forward unit vectors, and the eye.
struct Camera {
    Vec3 side, up, forward, eye;
};

// The up hint (0, 1, 1) is perpendicular to the line of sight, so the cross product can't vanish.
// For d = 2, forward is (0, 0.707, -0.707), side is (1, 0, 0) and up is (0, 0.707, 0.707). At d =
// 0 there is no direction to normalise.
Camera camera(double d) {
    const Vec3 eye = {0.0, -d, d};
    const Vec3 forward = unit(sub({0.0, 0.0, 0.0}, eye));
    const Vec3 side = unit(cross(forward, {0.0, 1.0, 1.0}));
    return {side, cross(side, forward), forward, eye};
}

// The cotangent of half the field of view, here 1 / tan(15 degrees), about 3.732.
double focal() {
    return 1.0 / std::tan(fieldOfViewY / 2.0 * M_PI / 180.0);
}

} // namespace

std::array<double, 16> lookAtMatrix(double d) {
    const Camera c = camera(d);
    // The third row is negated because view space looks down its negative z axis: with d = 2 the
    // origin ends up at z = -2.828.
    const Vec3 rows[3] = {c.side, c.up, scale(c.forward, -1.0)};
    std::array<double, 16> m = {};
    for (int r = 0; r < 3; ++r) {
        m[0 * 4 + r] = rows[r].x;
        m[1 * 4 + r] = rows[r].y;
        m[2 * 4 + r] = rows[r].z;
        m[3 * 4 + r] = -dot(rows[r], c.eye);
    }
    m[15] = 1.0;
    return m;
}

std::array<double, 16> perspectiveMatrix(int width, int height) {
    const double aspect = static_cast<double>(width) / height;
    std::array<double, 16> m = {};
    m[0] = focal() / aspect;
    m[5] = focal();
    // With planes 1 and 10 this is -11/9 and m[14] is -20/9. After the division by w, which m[11]
    // sets to the depth, the near plane maps to -1 and the far plane to 1.
    m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    m[11] = -1.0;
    m[14] = 2.0 * farPlane * nearPlane / (nearPlane - farPlane);
    return m;
}

double viewDepth(Vec3 p, double d) {
    const Camera c = camera(d);
    return dot(sub(p, c.eye), c.forward);
}

Vec3 teapotPose(Vec3 local, double teapotX) {
    // A quarter turn about x takes (x, y, z) to (x, -z, y): the teapot's y axis becomes up.
    return {local.x + teapotX, -local.z, local.y + 0.1};
}

// Nothing is clipped, and a point level with the eye would divide by zero. The last step turns y
// over, as it grows upwards in normalised coordinates and downwards in the window.
WindowPoint project(Vec3 p, double d, int width, int height) {
    const Camera c = camera(d);
    const Vec3 rel = sub(p, c.eye);
    const double depth = dot(rel, c.forward);
    const double aspect = static_cast<double>(width) / height;
    const double ndcX = focal() / aspect * dot(rel, c.side) / depth;
    const double ndcY = focal() * dot(rel, c.up) / depth;
    return {(ndcX + 1.0) / 2.0 * width, height - (ndcY + 1.0) / 2.0 * height};
}

Vec3 boardPointAt(WindowPoint w, double d, int width, int height) {
    const Camera c = camera(d);
    const double aspect = static_cast<double>(width) / height;
    const double ndcX = w.x / width * 2.0 - 1.0;
    const double ndcY = (height - w.y) / height * 2.0 - 1.0;
    const Vec3 ray =
        add(add(scale(c.side, ndcX * aspect / focal()), scale(c.up, ndcY / focal())), c.forward);
    // The ray is followed until z reaches 0. At the window's centre with d = 2 it is (0, 0.707,
    // -0.707), the factor is 2.828 and the result is the origin. For positive d, positions inside
    // the window have ray.z below zero, so they do meet the board.
    return add(c.eye, scale(ray, -c.eye.z / ray.z));
}

WindowPoint pixelCentre(int column, int row) {
    return {column + 0.5, row + 0.5};
}

// Rows follow y and columns follow x, both from the -0.5 edge: the board's middle gives row 128,
// column 128. floor keeps a point just outside that edge at -1, where a plain cast would give 0.
TexelIndex boardTexelAt(Vec3 boardPoint) {
    return {static_cast<int>(std::floor((boardPoint.y + 0.5) * 256.0)),
            static_cast<int>(std::floor((boardPoint.x + 0.5) * 256.0))};
}
