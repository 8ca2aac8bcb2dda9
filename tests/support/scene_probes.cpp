#include "tests/support/scene_probes.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// How sure a frame's pixel is to show an object: its centre lies a pixel or more inside the
// object's outline (sure), a pixel or more outside it (gone), or in between (maybe).
enum Cover : unsigned char { gone, maybe, sure };

struct Mask {
    int width, height;
    std::vector<unsigned char> cover;
    unsigned char at(int column, int row) const {
        return cover[static_cast<size_t>(row) * width + column];
    }
    unsigned char &at(int column, int row) {
        return cover[static_cast<size_t>(row) * width + column];
    }
};

// One object as this frame shows it. Every line of sight runs towards +y, so an object whose
// y range lies wholly before another's hides it wherever both cover a pixel.
struct Layer {
    std::string name;
    Rgb colour;
    double minY;
    Mask mask;
};

struct View {
    double distance;
    int width, height;
    double teapotX;
};

// What a pixel must show: a colour, a board texel, or nothing certain.
struct Expect {
    bool known, onBoard;
    int texRow, texColumn;
    Rgb colour;
};

struct Cylinder {
    const char *name;
    double x, y;
    Rgb colour;
};

// The four cylinders: radius 0.1, standing from z = 0 to z = 0.5 at the board's corners.
const Cylinder cylinders[] = {
    {"yellow", 0.4, 0.4, {255, 255, 0}},
    {"red", -0.4, 0.4, {255, 0, 0}},
    {"green", -0.4, -0.4, {0, 255, 0}},
    {"blue", 0.4, -0.4, {0, 0, 255}},
};
constexpr double cylinderRadius = 0.1, cylinderHeight = 0.5;
// The cylinder is a ten-sided prism with its corners on the circle: its sides come no nearer
// the axis than this.
const double cylinderInradius = cylinderRadius * std::cos(M_PI / 10.0);
const Rgb black = {0, 0, 0}, cyan = {0, 255, 255};
constexpr double depthMargin = 0.02; // scene units either side of a clipping plane

// Whether a set of scene points lies wholly between the clipping planes (2), wholly on the far
// side of one of them (0), or across one (1).
int reach(const std::vector<Vec3> &points, double d) {
    int inside = 0, tooNear = 0, tooFar = 0;
    for (const Vec3 &p : points) {
        const double depth = viewDepth(p, d);
        inside += depth > nearPlane + depthMargin && depth < farPlane - depthMargin;
        tooNear += depth < nearPlane - depthMargin;
        tooFar += depth > farPlane + depthMargin;
    }
    const int n = static_cast<int>(points.size());
    if (inside == n) {
        return 2;
    }
    return tooNear == n || tooFar == n ? 0 : 1;
}

double crossZ(WindowPoint o, WindowPoint a, WindowPoint b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull of window points, corners in order.
std::vector<WindowPoint> hull(std::vector<WindowPoint> points) {
    std::sort(points.begin(), points.end(),
              [](WindowPoint a, WindowPoint b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<WindowPoint> h(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && crossZ(h[k - 2], h[k - 1], points[i]) <= 0) {
            --k;
        }
        h[k++] = points[i];
    }
    for (size_t i = points.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && crossZ(h[k - 2], h[k - 1], points[i]) <= 0) {
            --k;
        }
        h[k++] = points[i];
    }
    h.resize(k - 1);
    return h;
}

// Distance from a convex outline's nearest side line: positive inside; outside, a negative value
// whose size is at most the true distance.
double insideBy(const std::vector<WindowPoint> &outline, WindowPoint p) {
    double nearest = 1e9;
    for (size_t i = 0; i < outline.size(); ++i) {
        const WindowPoint a = outline[i], b = outline[(i + 1) % outline.size()];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        nearest = std::min(nearest, crossZ(a, b, p) / length);
    }
    return nearest;
}

// The points of a cylinder's top and bottom circles of the given radius.
std::vector<Vec3> cylinderCircles(const Cylinder &c, double radius) {
    std::vector<Vec3> points;
    for (int i = 0; i < 72; ++i) {
        const double a = i * 2.0 * M_PI / 72;
        for (double z : {0.0, cylinderHeight}) {
            points.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a), z});
        }
    }
    return points;
}

std::vector<WindowPoint> outlineOf(const std::vector<Vec3> &points, const View &v) {
    std::vector<WindowPoint> window;
    for (const Vec3 &p : points) {
        window.push_back(project(p, v.distance, v.width, v.height));
    }
    return hull(window);
}

Mask emptyMask(const View &v) {
    return {v.width, v.height, std::vector<unsigned char>(static_cast<size_t>(v.width) * v.height)};
}

// A cylinder's outline on screen: the hull of its two end circles, as an open tube standing in
// front of whatever lies behind it shows no gap.
Layer cylinderLayer(const Cylinder &c, const View &v, std::vector<WindowPoint> &inner,
                    std::vector<WindowPoint> &outer) {
    Layer layer = {c.name, c.colour, c.y - cylinderRadius, emptyMask(v)};
    const std::vector<Vec3> rim = cylinderCircles(c, cylinderRadius);
    const int depthReach = reach(rim, v.distance);
    if (depthReach == 0) {
        return layer;
    }
    inner = outlineOf(cylinderCircles(c, cylinderInradius), v);
    outer = outlineOf(rim, v);
    for (int row = 0; row < v.height; ++row) {
        for (int column = 0; column < v.width; ++column) {
            const WindowPoint p = pixelCentre(column, row);
            if (insideBy(outer, p) <= -1.0) {
                continue;
            }
            layer.mask.at(column, row) =
                depthReach == 2 && insideBy(inner, p) >= 1.0 ? sure : maybe;
        }
    }
    return layer;
}

// Marks the pixels whose centres the window triangle a, b, c covers.
void rasterize(Mask &mask, WindowPoint a, WindowPoint b, WindowPoint c) {
    const double area = crossZ(a, b, c);
    if (area == 0.0) {
        return;
    }
    const int left = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int right =
        std::min(mask.width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int top = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int bottom =
        std::min(mask.height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            const WindowPoint p = pixelCentre(column, row);
            const double u = crossZ(a, b, p) / area, w = crossZ(b, c, p) / area,
                         t = crossZ(c, a, p) / area;
            if (u >= 0 && w >= 0 && t >= 0) {
                mask.at(column, row) = 1;
            }
        }
    }
}

// Whether every pixel within `reachPixels` of (column, row) is set (all) or any is (any).
bool around(const Mask &mask, int column, int row, int reachPixels, bool all) {
    for (int r = row - reachPixels; r <= row + reachPixels; ++r) {
        for (int c = column - reachPixels; c <= column + reachPixels; ++c) {
            const bool set = r >= 0 && c >= 0 && r < mask.height && c < mask.width && mask.at(c, r);
            if (set != all) {
                return !all;
            }
        }
    }
    return all;
}

const std::vector<Triangle> &teapotModel() {
    static const std::vector<Triangle> model = toolkitTeapot();
    return model;
}

// The teapot's outline: its triangles at their pose, projected. Only triangles wholly above the
// board count towards the sure part, as the board hides what sinks below it.
Layer teapotLayer(const View &v) {
    Layer layer = {"teapot", cyan, 1e9, emptyMask(v)};
    std::vector<Vec3> points;
    for (const Triangle &t : teapotModel()) {
        for (const Vec3 &corner : t) {
            points.push_back(teapotPose(corner, v.teapotX));
            layer.minY = std::min(layer.minY, points.back().y);
        }
    }
    const int depthReach = reach(points, v.distance);
    if (depthReach == 0) {
        return layer;
    }
    Mask any = emptyMask(v), aboveBoard = emptyMask(v);
    for (size_t i = 0; i < points.size(); i += 3) {
        WindowPoint w[3];
        bool above = true;
        for (int k = 0; k < 3; ++k) {
            w[k] = project(points[i + k], v.distance, v.width, v.height);
            above = above && points[i + k].z > 0.002;
        }
        rasterize(any, w[0], w[1], w[2]);
        if (above) {
            rasterize(aboveBoard, w[0], w[1], w[2]);
        }
    }
    for (int row = 0; row < v.height; ++row) {
        for (int column = 0; column < v.width; ++column) {
            if (depthReach == 2 && around(aboveBoard, column, row, 2, true)) {
                layer.mask.at(column, row) = sure;
            } else if (around(any, column, row, 2, false)) {
                layer.mask.at(column, row) = maybe;
            }
        }
    }
    return layer;
}

// What the board shows at a pixel, judged at its centre and one pixel to each side: its texel,
// when all five points fall on the board between the clipping planes and the centre is clear
// of a texel edge (by far more than the renderer's rounding).
Expect boardAt(const View &v, int column, int row) {
    const WindowPoint c = pixelCentre(column, row);
    int on = 0;
    for (WindowPoint w : {c, WindowPoint{c.x - 1, c.y}, WindowPoint{c.x + 1, c.y},
                          WindowPoint{c.x, c.y - 1}, WindowPoint{c.x, c.y + 1}}) {
        const Vec3 b = boardPointAt(w, v.distance, v.width, v.height);
        const double depth = viewDepth(b, v.distance);
        on += std::abs(b.x) < 0.5 && std::abs(b.y) < 0.5 && depth > nearPlane && depth < farPlane;
    }
    if (on == 0) {
        return {true, false, 0, 0, black};
    }
    const Vec3 b = boardPointAt(c, v.distance, v.width, v.height);
    const double s = (b.x + 0.5) * 256.0, t = (b.y + 0.5) * 256.0;
    const double fs = s - std::floor(s), ft = t - std::floor(t);
    if (on < 5 || fs < 0.1 || fs > 0.9 || ft < 0.1 || ft > 0.9) {
        return {false, false, 0, 0, black};
    }
    return {true, true, static_cast<int>(t), static_cast<int>(s), black};
}

struct Builder {
    View view;
    std::vector<Layer> layers;
    std::vector<Probe> probes;

    bool inWindow(int column, int row) const {
        return column >= 0 && row >= 0 && column < view.width && row < view.height;
    }

    Expect classify(int column, int row) const {
        for (const Layer &layer : layers) {
            const unsigned char c = layer.mask.at(column, row);
            if (c == sure) {
                return {true, false, 0, 0, layer.colour};
            }
            if (c == maybe) {
                return {false, false, 0, 0, black};
            }
        }
        return boardAt(view, column, row);
    }

    bool shows(int column, int row, Rgb colour) const {
        const Expect e = classify(column, row);
        return e.known && !e.onBoard && e.colour == colour;
    }

    void add(const std::string &label, int column, int row, const Expect &e) {
        probes.push_back({label, column, row, e.onBoard, e.texRow, e.texColumn, e.colour});
    }

    // Adds the pixel at (column, row) when what it must show is certain.
    bool addIfKnown(const std::string &label, int column, int row) {
        if (!inWindow(column, row)) {
            return false;
        }
        const Expect e = classify(column, row);
        if (e.known) {
            add(label, column, row, e);
        }
        return e.known;
    }

    // Walks from (column, row) in steps of (dc, dr) and adds the first pixel that `wanted`
    // accepts, looking at most `steps` pixels away.
    template <typename Wanted>
    void addFirst(const std::string &label, int column, int row, int dc, int dr, int steps,
                  Wanted wanted) {
        for (int i = 0; i <= steps; ++i, column += dc, row += dr) {
            if (!inWindow(column, row)) {
                return;
            }
            const Expect e = classify(column, row);
            if (e.known && wanted(e)) {
                add(label, column, row, e);
                return;
            }
        }
    }
};

int pixelIndex(double coordinate) {
    return static_cast<int>(std::floor(coordinate));
}

// The outline's corner farthest towards a side: 0 top, 1 bottom, 2 left, 3 right.
WindowPoint extreme(const std::vector<WindowPoint> &outline, int side) {
    return *std::min_element(outline.begin(), outline.end(), [side](WindowPoint a, WindowPoint b) {
        switch (side) {
        case 0:
            return a.y < b.y;
        case 1:
            return a.y > b.y;
        case 2:
            return a.x < b.x;
        default:
            return a.x > b.x;
        }
    });
}

const char *const sideNames[] = {"top", "bottom", "left side", "right side"};
const int inward[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};

// Just inside and just outside each side of a cylinder's outline, and its lower half standing
// in front of the board (where a frame without a depth test would show the board).
void addCylinderProbes(Builder &b, const Cylinder &c, const std::vector<WindowPoint> &inner,
                       const std::vector<WindowPoint> &outer) {
    const std::string name = std::string(c.name) + " cylinder";
    for (int side = 0; side < 4; ++side) {
        const int dc = inward[side][0], dr = inward[side][1];
        const WindowPoint in = extreme(inner, side), out = extreme(outer, side);
        b.addFirst(name + ", just inside its " + sideNames[side], pixelIndex(in.x),
                   pixelIndex(in.y), dc, dr, 8,
                   [&](const Expect &e) { return !e.onBoard && e.colour == c.colour; });
        b.addFirst(name + ", just outside its " + sideNames[side], pixelIndex(out.x),
                   pixelIndex(out.y), -dc, -dr, 8,
                   [&](const Expect &e) { return e.onBoard || e.colour != c.colour; });
    }
    for (Vec3 p : {Vec3{c.x, c.y - 0.08, 0.04}, Vec3{c.x, c.y, 0.15}, Vec3{c.x - 0.05, c.y, 0.1}}) {
        const WindowPoint w = project(p, b.view.distance, b.view.width, b.view.height);
        const int column = pixelIndex(w.x), row = pixelIndex(w.y);
        if (b.inWindow(column, row) && boardAt(b.view, column, row).onBoard &&
            b.shows(column, row, c.colour)) {
            b.add(name + ", its lower half in front of the board", column, row,
                  b.classify(column, row));
        }
    }
}

// The teapot's outline at several heights along its axis, where the lid and the base fall, its
// box, and a grid of pixels in and around it.
void addTeapotProbes(Builder &b, const Layer &teapot) {
    const View &v = b.view;
    double low = 1e9, high = -1e9;
    Vec3 boxLow = {1e9, 1e9, 1e9}, boxHigh = {-1e9, -1e9, -1e9};
    for (const Triangle &t : teapotModel()) {
        for (const Vec3 &p : t) {
            low = std::min(low, p.y);
            high = std::max(high, p.y);
            boxLow = {std::min(boxLow.x, p.x), std::min(boxLow.y, p.y), std::min(boxLow.z, p.z)};
            boxHigh = {std::max(boxHigh.x, p.x), std::max(boxHigh.y, p.y),
                       std::max(boxHigh.z, p.z)};
        }
    }
    // The box of the teapot at its pose, on screen.
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 local = {corner & 1 ? boxHigh.x : boxLow.x, corner & 2 ? boxHigh.y : boxLow.y,
                            corner & 4 ? boxHigh.z : boxLow.z};
        const WindowPoint w = project(teapotPose(local, v.teapotX), v.distance, v.width, v.height);
        left = std::min(left, w.x);
        right = std::max(right, w.x);
        top = std::min(top, w.y);
        bottom = std::max(bottom, w.y);
    }
    const auto notTeapot = [](const Expect &e) { return e.onBoard || e.colour != cyan; };
    const int midColumn = pixelIndex((left + right) / 2), midRow = pixelIndex((top + bottom) / 2);
    b.addFirst("above the teapot's box", midColumn, pixelIndex(top) - 2, 0, -1, 12, notTeapot);
    b.addFirst("below the teapot's box", midColumn, pixelIndex(bottom) + 2, 0, 1, 12, notTeapot);
    b.addFirst("left of the teapot's box", pixelIndex(left) - 2, midRow, -1, 0, 12, notTeapot);
    b.addFirst("right of the teapot's box", pixelIndex(right) + 2, midRow, 1, 0, 12, notTeapot);

    // The topmost and bottommost rows the teapot surely shows: its lid's knob and its base.
    int topRow = -1, bottomRow = -1;
    for (int row = 0; row < v.height; ++row) {
        for (int column = 0; column < v.width; ++column) {
            if (teapot.mask.at(column, row) == sure && b.shows(column, row, cyan)) {
                topRow = topRow < 0 ? row : topRow;
                bottomRow = row;
            }
        }
    }
    if (topRow < 0) {
        return;
    }
    const auto runMiddle = [&](int row) {
        int first = -1, last = -1;
        for (int column = 0; column < v.width; ++column) {
            if (teapot.mask.at(column, row) == sure && b.shows(column, row, cyan)) {
                first = first < 0 ? column : first;
                last = column;
            }
        }
        return (first + last) / 2;
    };
    const int lidColumn = runMiddle(topRow), baseColumn = runMiddle(bottomRow);
    b.add("teapot, the top of its lid", lidColumn, topRow, b.classify(lidColumn, topRow));
    b.addFirst("above the teapot's lid", lidColumn, topRow - 1, 0, -1, 12, notTeapot);
    b.add("teapot, the bottom of its base", baseColumn, bottomRow,
          b.classify(baseColumn, bottomRow));
    b.addFirst("below the teapot's base", baseColumn, bottomRow + 1, 0, 1, 12, notTeapot);

    // Its outline across, at heights from the base (0.1) to the lid (0.9) along its axis.
    for (double f : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        const Vec3 axis = teapotPose({0.0, low + f * (high - low), 0.0}, v.teapotX);
        const int row = pixelIndex(project(axis, v.distance, v.width, v.height).y);
        if (row < 0 || row >= v.height) {
            continue;
        }
        int first = -1, last = -1;
        for (int column = 0; column < v.width; ++column) {
            if (teapot.mask.at(column, row) == sure && b.shows(column, row, cyan)) {
                first = first < 0 ? column : first;
                last = column;
            }
        }
        if (first < 0) {
            continue;
        }
        std::ostringstream height;
        height << "teapot at " << f << " of its height, ";
        b.add(height.str() + "left edge", first, row, b.classify(first, row));
        b.addFirst(height.str() + "left of it", first - 1, row, -1, 0, 12, notTeapot);
        b.add(height.str() + "right edge", last, row, b.classify(last, row));
        b.addFirst(height.str() + "right of it", last + 1, row, 1, 0, 12, notTeapot);
    }

    for (int row = pixelIndex(top) - 6; row <= pixelIndex(bottom) + 6; row += 7) {
        for (int column = pixelIndex(left) - 6; column <= pixelIndex(right) + 6; column += 7) {
            std::ostringstream label;
            label << "teapot box grid (" << column << ", " << row << ")";
            b.addIfKnown(label.str(), column, row);
        }
    }
}

// Pixels where the green cylinder's outline and the teapot's overlap: the cylinder is nearer.
void addOcclusionProbes(Builder &b, const Layer &green, const Layer &teapot) {
    int added = 0;
    for (int row = 0; row < b.view.height && added < 3; row += 3) {
        for (int column = 0; column < b.view.width && added < 3; column += 3) {
            if (green.mask.at(column, row) == sure && teapot.mask.at(column, row) == sure) {
                b.add("green cylinder in front of the teapot", column, row,
                      b.classify(column, row));
                ++added;
                column += 12;
            }
        }
    }
}

std::string boardLabel(const std::string &what, Vec3 p, double d) {
    const double depth = viewDepth(p, d);
    if (depth > farPlane) {
        return what + ", beyond the far plane";
    }
    if (depth < nearPlane) {
        return what + ", in front of the near plane";
    }
    return what;
}

void addBoardProbes(Builder &b) {
    const View &v = b.view;
    const WindowPoint centre = project({0.0, 0.0, 0.0}, v.distance, v.width, v.height);
    b.addIfKnown(boardLabel("board centre", {0.0, 0.0, 0.0}, v.distance), pixelIndex(centre.x),
                 pixelIndex(centre.y));
    // Near each corner: the first of a few points close to it that no cylinder hides.
    for (int sx : {-1, 1}) {
        for (int sy : {-1, 1}) {
            std::ostringstream label;
            label << "board near its corner (" << sx * 0.5 << ", " << sy * 0.5 << ")";
            const Vec3 corner = {sx * 0.5, sy * 0.5, 0.0};
            bool found = false;
            for (auto [in1, in2] : {std::pair{0.02, 0.02},
                                    {0.02, 0.12},
                                    {0.12, 0.02},
                                    {0.02, 0.2},
                                    {0.2, 0.02},
                                    {0.02, 0.25},
                                    {0.02, 0.3}}) {
                const Vec3 p = {sx * (0.5 - in1), sy * (0.5 - in2), 0.0};
                const WindowPoint w = project(p, v.distance, v.width, v.height);
                for (int k = 0; k < 9 && !found; ++k) {
                    const int column = pixelIndex(w.x) + k % 3 - 1,
                              row = pixelIndex(w.y) + k / 3 - 1;
                    if (b.inWindow(column, row) && b.classify(column, row).onBoard) {
                        b.add(boardLabel(label.str(), corner, v.distance), column, row,
                              b.classify(column, row));
                        found = true;
                    }
                }
            }
        }
    }
    // A grid over the open middle of the board, a few pixels around each point.
    for (double x : {-0.1, 0.0, 0.1, 0.2}) {
        for (double y : {-0.45, -0.25, 0.0, 0.25, 0.45}) {
            const WindowPoint w = project({x, y, 0.0}, v.distance, v.width, v.height);
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    std::ostringstream label;
                    label << "around board point (" << x << ", " << y << ")";
                    b.addIfKnown(label.str(), pixelIndex(w.x) + dx, pixelIndex(w.y) + dy);
                }
            }
        }
    }
    b.addIfKnown("window's top-left corner", 0, 0);
    b.addIfKnown("window's top-right corner", v.width - 1, 0);
    b.addIfKnown("window's bottom-left corner", 0, v.height - 1);
    b.addIfKnown("window's bottom-right corner", v.width - 1, v.height - 1);
}

} // namespace

std::vector<Triangle> toolkitTeapot() {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    std::vector<GLfloat> feedback(1 << 22);
    glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D, feedback.data());
    glRenderMode(GL_FEEDBACK);
    glutSolidTeapot(0.15);
    const GLint used = glRenderMode(GL_RENDER);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    // Window coordinates back to the teapot's own: undo the viewport and the depth range.
    const auto local = [&](const GLfloat *v) {
        return Vec3{(v[0] - viewport[0]) / viewport[2] * 2.0 - 1.0,
                    (v[1] - viewport[1]) / viewport[3] * 2.0 - 1.0, v[2] * 2.0 - 1.0};
    };
    std::vector<Triangle> triangles;
    for (GLint i = 0; i < used;) {
        const auto token = static_cast<GLenum>(feedback[i++]);
        if (token == GL_POLYGON_TOKEN) {
            const int n = static_cast<int>(feedback[i++]);
            const Vec3 first = local(&feedback[i]);
            for (int k = 1; k + 1 < n; ++k) {
                triangles.push_back(
                    {first, local(&feedback[i + 3 * k]), local(&feedback[i + 3 * (k + 1)])});
            }
            i += 3 * n;
        } else if (token == GL_POINT_TOKEN) {
            i += 3;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            i += 6;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    EXPECT_GT(used, 0) << "the teapot's feedback did not fit its buffer";
    return triangles;
}

std::vector<Probe> sceneProbes(double distance, int width, int height, double teapotX) {
    Builder b = {{distance, width, height, teapotX}, {}, {}};
    std::vector<WindowPoint> inner[4], outer[4];
    for (int i = 0; i < 4; ++i) {
        b.layers.push_back(cylinderLayer(cylinders[i], b.view, inner[i], outer[i]));
    }
    b.layers.push_back(teapotLayer(b.view));
    const Layer green = b.layers[2], teapot = b.layers[4];
    std::stable_sort(b.layers.begin(), b.layers.end(),
                     [](const Layer &x, const Layer &y) { return x.minY < y.minY; });

    addBoardProbes(b);
    for (int i = 0; i < 4; ++i) {
        if (!inner[i].empty() &&
            reach(cylinderCircles(cylinders[i], cylinderRadius), distance) == 2) {
            addCylinderProbes(b, cylinders[i], inner[i], outer[i]);
        }
    }
    addTeapotProbes(b, teapot);
    addOcclusionProbes(b, green, teapot);
    return b.probes;
}

namespace {

bool near(const Rgb &a, const Rgb &b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

} // namespace

void expectProbes(const std::vector<Probe> &probes, const std::function<Rgb(int, int)> &pixel,
                  const std::function<Rgb(int, int)> &texel, int channelTolerance) {
    std::ostringstream differences;
    int differing = 0;
    for (const Probe &p : probes) {
        const Rgb want = p.onBoard ? texel(p.texRow, p.texColumn) : p.colour;
        const Rgb got = pixel(p.column, p.row);
        if (!near(got, want, channelTolerance)) {
            if (++differing <= 40) {
                differences << "  " << p.label << " at pixel (" << p.column << ", " << p.row
                            << "): want " << want;
                if (p.onBoard) {
                    differences << " (texel row " << p.texRow << ", column " << p.texColumn << ")";
                }
                differences << ", got " << got << "\n";
            }
        }
    }
    EXPECT_EQ(differing, 0) << differing << " of " << probes.size()
                            << " probes differ (the first 40 listed):\n"
                            << differences.str();
}
