// Pixel probes of frames drawn in a real context, against colours predicted by the view math.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <algorithm>
#include <cmath>
#include <unistd.h>

#include "app/state.h"
#include "fixture_texture.h"
#include "gl_window.h"
#include "scene/frame.h"
#include "scene/projection.h"
#include "scene/setup.h"
#include "view_math.h"

namespace {

constexpr double startDistance = 2.0;
const Rgb black = {0, 0, 0};
const Rgb cyan = {0, 255, 255};

// A window showing the scene with the fixture texture, as start-up would leave it.
void startScene(int width, int height) {
    openTestWindow(width, height);
    const std::string dir = makeTempDir();
    writeFixtureTexture(dir);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    init();
    reshape(width, height);
}

Frame drawFrame(int width, int height) {
    display();
    return readFrontBuffer(width, height);
}

WindowPoint pixelOf(Vec3 p, int width, int height) {
    return project(p, startDistance, width, height);
}

Rgb colourAt(const Frame &frame, WindowPoint w) {
    return frame.at(static_cast<int>(w.x), static_cast<int>(w.y));
}

// Checks the board texel seen at each pixel near the given board points, skipping pixels whose
// centre falls too close to a texel edge to call. Returns how many pixels were checked.
int expectBoardTexels(const Frame &frame, const std::vector<Vec3> &points) {
    int checked = 0;
    for (const Vec3 &p : points) {
        const WindowPoint w = pixelOf(p, frame.width, frame.height);
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const int column = static_cast<int>(w.x) + dx, row = static_cast<int>(w.y) + dy;
                const Vec3 b = boardPointAt(pixelCentre(column, row), startDistance, frame.width,
                                            frame.height);
                const double s = (b.x + 0.5) * 256.0, t = (b.y + 0.5) * 256.0;
                const double fs = s - std::floor(s), ft = t - std::floor(t);
                if (fs < 0.2 || fs > 0.8 || ft < 0.2 || ft > 0.8) {
                    continue;
                }
                EXPECT_EQ(frame.at(column, row),
                          fixtureTexel(static_cast<int>(t), static_cast<int>(s)))
                    << "pixel (" << column << ", " << row << ") sees board point (" << b.x << ", "
                    << b.y << ")";
                ++checked;
            }
        }
    }
    return checked;
}

// Board points that no cylinder or teapot hides from the starting camera.
std::vector<Vec3> openBoardPoints() {
    std::vector<Vec3> points;
    for (double x : {-0.1, 0.0, 0.1, 0.2}) {
        for (double y : {-0.45, -0.25, 0.0, 0.25, 0.45}) {
            points.push_back({x, y, 0.0});
        }
    }
    return points;
}

TEST(Frame, FirstFrameMatchesTheViewMath) {
    startScene(500, 500);
    const Frame frame = drawFrame(500, 500);

    for (WindowPoint corner : {WindowPoint{0, 0}, {499, 0}, {0, 499}, {499, 499}}) {
        EXPECT_EQ(colourAt(frame, corner), black) << corner.x << ", " << corner.y;
    }

    struct {
        const char *name;
        Vec3 axisMiddle;
        Rgb colour;
    } const cylinders[] = {
        {"yellow", {0.4, 0.4, 0.25}, {255, 255, 0}},
        {"red", {-0.4, 0.4, 0.25}, {255, 0, 0}},
        {"green", {-0.4, -0.4, 0.25}, {0, 255, 0}},
        {"blue", {0.4, -0.4, 0.25}, {0, 0, 255}},
    };
    for (const auto &c : cylinders) {
        EXPECT_EQ(colourAt(frame, pixelOf(c.axisMiddle, 500, 500)), c.colour) << c.name;
    }

    EXPECT_GT(expectBoardTexels(frame, openBoardPoints()), 100);
}

// How many cyan pixels there are, and how far the farthest lies from a window point.
struct CyanSpread {
    long count;
    double farthest;
};

CyanSpread cyanAround(const Frame &frame, WindowPoint centre) {
    CyanSpread spread = {0, 0.0};
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (frame.at(x, y) == cyan) {
                ++spread.count;
                spread.farthest =
                    std::max(spread.farthest, std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y));
            }
        }
    }
    return spread;
}

// The teapot (about 0.3 across) shows cyan only around where it stands: x = -0.5 at first.
TEST(Frame, TeapotIsCyanWhereItStands) {
    startScene(500, 500);
    const Vec3 startMiddle = {-0.5, 0.0, 0.1}, boardMiddle = {0.0, 0.0, 0.1};
    const Frame first = drawFrame(500, 500);
    const CyanSpread atStart = cyanAround(first, pixelOf(startMiddle, 500, 500));
    EXPECT_GT(atStart.count, 500);
    EXPECT_LT(atStart.farthest, 120.0);
    EXPECT_NE(colourAt(first, pixelOf(boardMiddle, 500, 500)), cyan);

    scene.teapotX = 0.0;
    const Frame moved = drawFrame(500, 500);
    EXPECT_EQ(colourAt(moved, pixelOf(boardMiddle, 500, 500)), cyan);
    EXPECT_LT(cyanAround(moved, pixelOf(boardMiddle, 500, 500)).farthest, 120.0);
    EXPECT_EQ(scene.teapotX, 0.0);
}

TEST(Frame, WideWindowKeepsTheBoardUnstretched) {
    startScene(500, 500);
    display(); // the first frame comes before any resize, as in the running viewer
    resizeTestWindow(800, 400);
    reshape(800, 400);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 400);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[5] / projection[0], 2.0, 1e-6);

    const Frame frame = drawFrame(800, 400);
    EXPECT_GT(expectBoardTexels(frame, openBoardPoints()), 60);
}

// A window with no height is taken as one pixel high, so the projection stays finite.
TEST(Frame, ZeroHeightWindowKeepsAFiniteProjection) {
    startScene(500, 500);
    GLdouble projection[16];
    reshape(500, 0);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[5] / projection[0], 500.0, 1e-3); // the aspect, 500 / 1, in floats

    reshape(0, 0);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    for (double value : projection) {
        EXPECT_TRUE(std::isfinite(value));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A pending renderer error ends the program with the assertion report, in every build type.
TEST(FrameDeathTest, RendererErrorAbortsWithAssertionReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    startScene(500, 500);
    EXPECT_DEATH(
        {
            glEnable(0xffff); // not a capability: raises GL_INVALID_ENUM
            display();
        },
        "frame.cpp:[0-9]+.*Assertion .err == GL_NO_ERROR. failed");
}

} // namespace
