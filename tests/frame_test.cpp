// Frames drawn in a real context, probed where the scene's geometry says what must show.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "driver/gl_window.h"
#include "scene/camera.h"
#include "scene/frame.h"
#include "scene/projection.h"
#include "scene/setup.h"
#include "scene/state.h"
#include "tests/support/board_error_wrap.h"
#include "tests/support/case_name.h"
#include "tests/support/fixture_texture.h"
#include "tests/support/scene_probes.h"
#include "tests/support/test_folder.h"

namespace {

// A window showing the scene with the fixture texture, as start-up would leave it.
void startScene(int width, int height) {
    openTestWindow(width, height);
    const std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty()) << "cannot make a temporary folder";
    writeFixtureTexture(dir);
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    init(); // reads the texture from the working directory, then is done with it
    ASSERT_EQ(chdir(before), 0);
    std::remove((dir + "/wood.ppm").c_str());
    rmdir(dir.c_str());
    reshape(width, height);
}

struct FrameCase {
    const char *label;
    double distance;
    int width, height;
    double teapotX;
    std::vector<const char *> required; // pieces of probe labels the table must hold
};

const FrameCase frameCases[] = {
    {"first frame",
     2.0,
     500,
     500,
     -0.5,
     {"yellow cylinder, just inside its top", "red cylinder, just outside its left side",
      "green cylinder, just inside its bottom", "blue cylinder, just inside its right side",
      "its lower half in front of the board", "green cylinder in front of the teapot",
      "teapot, the top of its lid", "teapot, the bottom of its base",
      "teapot at 0.9 of its height, left of it", "right of the teapot's box",
      "around board point"}},
    {"teapot in the middle",
     2.0,
     500,
     500,
     0.0,
     {"teapot, the top of its lid", "above the teapot's box", "left of the teapot's box",
      "teapot at 0.9 of its height, left edge", "above the teapot's lid"}},
    {"teapot near the end of its slide", 2.0, 500, 500, 0.495, {"teapot at 0.5 of its height"}},
    {"wide window",
     2.0,
     800,
     400,
     -0.5,
     {"blue cylinder, just outside its top", "around board point"}},
    {"whole board inside the far plane",
     6.5,
     500,
     500,
     -0.5,
     {"board near its corner (-0.5, -0.5)", "board near its corner (-0.5, 0.5)",
      "board near its corner (0.5, -0.5)", "board near its corner (0.5, 0.5)"}},
    {"near enough to tell ten sides from a circle",
     1.2,
     500,
     500,
     -0.5,
     {"yellow cylinder, between its ten sides and the circle",
      "red cylinder, between its ten sides and the circle"}},
    {"origin beyond the far plane", 7.5, 500, 500, -0.5, {"board centre, beyond the far plane"}},
    {"origin in front of the near plane",
     0.6,
     500,
     500,
     -0.5,
     {"board centre, in front of the near plane"}},
};

void PrintTo(const FrameCase &c, std::ostream *out) {
    *out << c.label;
}

class FrameProbes : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameProbes, ShowWhatTheGeometryPredicts) {
    const FrameCase &c = GetParam();
    startScene(500, 500);
    display(); // the first frame comes before any resize or zoom, as in the running viewer
    if (c.width != 500 || c.height != 500) {
        resizeTestWindow(c.width, c.height);
        reshape(c.width, c.height);
    }
    scene.viewDistance = c.distance;
    placeCamera();
    scene.teapotX = c.teapotX;
    display();
    const Frame frame = readFrontBuffer(c.width, c.height);

    const std::vector<Probe> probes = sceneProbes(c.distance, c.width, c.height, c.teapotX);
    for (const char *piece : c.required) {
        EXPECT_TRUE(
            std::any_of(probes.begin(), probes.end(),
                        [&](const Probe &p) { return p.label.find(piece) != std::string::npos; }))
            << "no probe \"" << piece << "\"";
    }
    expectProbes(
        probes, [&](int column, int row) { return frame.at(column, row); }, fixtureTexel);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameProbes, testing::ValuesIn(frameCases),
                         [](const testing::TestParamInfo<FrameCase> &info) {
                             return caseName(info.param.label);
                         });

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

// An error raised while the board is drawn is caught in that same frame, before it is shown.
TEST(FrameDeathTest, ErrorInTheBoardAbortsBeforeTheFrameIsShown) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    startScene(500, 500);
    display();
    EXPECT_EXIT(
        {
            raiseErrorInTheBoard();
            display();
        },
        testing::KilledBySignal(SIGABRT),
        "frame.cpp:[0-9]+.*Assertion .err == GL_NO_ERROR. failed");
}

} // namespace
