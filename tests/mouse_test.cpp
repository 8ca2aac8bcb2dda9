// The mouse zoom: drags, right presses and the frames they ask for, in a real rendering context.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <unistd.h>

#include "driver/gl_window.h"
#include "driver/scene_facts.h"
#include "input/mouse.h"
#include "scene/frame.h"
#include "scene/setup.h"
#include "scene/state.h"
#include "tests/support/camera_check.h"
#include "tests/support/case_name.h"
#include "tests/support/redisplay_counter.h"
#include "tests/support/test_folder.h"

namespace {

// One pointer event: a button change (button >= 0) or, with button < 0, a motion.
struct Pointer {
    // A motion leaves state unused. There is no x because the zoom depends on y alone; the test
    // passes fixed columns.
    int button, state, y;
};
constexpr int move = -1;

struct ZoomCase {
    const char *label;
    std::vector<Pointer> events;
    double distance;
};

// A left press at from, then one motion per step up to and including to. The loop ends only when y
// equals to + step exactly, so step must be nonzero, point from from towards to and divide the
// distance evenly. For (100, 300, 1) that is a press and 200 motions, at 101 to 300.
std::vector<Pointer> leftDragInSteps(int from, int to, int step) {
    std::vector<Pointer> events = {{GLUT_LEFT_BUTTON, GLUT_DOWN, from}};
    for (int y = from + step; y != to + step; y += step) {
        events.push_back({move, 0, y});
    }
    return events;
}

using facts::startDistance, facts::zoomedDistance, facts::zoomFloor;

// Each expected distance counts pixels from the last anchor, which is the latest press or motion.
// In the jitter case the right press at 100 replaces the anchor 400 left by the drag, so the
// motion to 101 counts as 1 pixel and not as -299. After the floor, moving from -1000 to -900
// counts as 100, although the pointer is still far above the press at 500.
const ZoomCase zoomCases[] = {
    {"left drag 100 to 300 in one event",
     {{GLUT_LEFT_BUTTON, GLUT_DOWN, 100}, {move, 0, 300}},
     zoomedDistance(startDistance, 200)},
    {"left drag 100 to 300 pixel by pixel", leftDragInSteps(100, 300, 1),
     zoomedDistance(startDistance, 200)},
    {"long drag up floors at zero",
     {{GLUT_LEFT_BUTTON, GLUT_DOWN, 500}, {move, 0, -1000}, {move, 0, -1100}},
     zoomFloor},
    {"drag down after the floor counts from where the pointer is",
     {{GLUT_LEFT_BUTTON, GLUT_DOWN, 500}, {move, 0, -1000}, {move, 0, -900}},
     zoomedDistance(zoomFloor, 100)},
    {"right press after zooming restores the start distance",
     {{GLUT_LEFT_BUTTON, GLUT_DOWN, 0}, {move, 0, 300}, {GLUT_RIGHT_BUTTON, GLUT_DOWN, 40}},
     startDistance},
    {"right click with a pixel of jitter after a drag stays at the start distance",
     {{GLUT_LEFT_BUTTON, GLUT_DOWN, 100},
      {move, 0, 400},
      {GLUT_LEFT_BUTTON, GLUT_UP, 400},
      {GLUT_RIGHT_BUTTON, GLUT_DOWN, 100},
      {move, 0, 101},
      {GLUT_RIGHT_BUTTON, GLUT_UP, 101}},
     zoomedDistance(startDistance, 1)},
    {"right drag with no left press measures from its press",
     {{GLUT_RIGHT_BUTTON, GLUT_DOWN, 250}, {move, 0, 250}, {move, 0, 290}},
     zoomedDistance(startDistance, 40)},
    {"middle drag measures from its press",
     {{GLUT_LEFT_BUTTON, GLUT_DOWN, 0},
      {move, 0, 100},
      {GLUT_MIDDLE_BUTTON, GLUT_DOWN, 300},
      {move, 0, 280}},
     zoomedDistance(zoomedDistance(startDistance, 100), -20)},
    {"a wheel step anchors the drag like a press",
     {{GLUT_LEFT_BUTTON, GLUT_DOWN, 0}, {4, GLUT_DOWN, 200}, {move, 0, 220}},
     zoomedDistance(startDistance, 20)},
    {"left release does not anchor the drag",
     {{GLUT_LEFT_BUTTON, GLUT_DOWN, 100}, {GLUT_LEFT_BUTTON, GLUT_UP, 400}, {move, 0, 100}},
     startDistance},
    {"right release does nothing",
     {{GLUT_LEFT_BUTTON, GLUT_DOWN, 0}, {move, 0, 100}, {GLUT_RIGHT_BUTTON, GLUT_UP, 0}},
     zoomedDistance(startDistance, 100)},
};

void PrintTo(const ZoomCase &c, std::ostream *out) {
    *out << c.label;
}

class Zoom : public testing::TestWithParam<ZoomCase> {};

TEST_P(Zoom, LeavesTheDistanceAndTheCameraThere) {
    openTestWindow(64, 64);
    for (const Pointer &p : GetParam().events) {
        if (p.button == move) {
            motion(123, p.y);
        } else {
            mouse(p.button, p.state, 77, p.y);
        }
    }
    // The tolerance leaves room for rounding that adds up over a drag of 200 separate motions,
    // which must end where a single motion of 200 pixels does.
    EXPECT_NEAR(scene.viewDistance, GetParam().distance, 1e-9);
    if (GetParam().distance == 0.0) {
        EXPECT_EQ(scene.viewDistance, 0.0); // exactly the floor, not a rounding of it
    } else {
        expectModelviewIsCamera(scene.viewDistance); // undefined with the eye on the origin
    }
}

INSTANTIATE_TEST_SUITE_P(PointerSequences, Zoom, testing::ValuesIn(zoomCases),
                         [](const testing::TestParamInfo<ZoomCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so the label with its spaces cannot be used as it
                             // is.
                             return caseName(info.param.label);
                         });

// Even a motion that changes nothing places the camera again and asks for a frame.
TEST(Zoom, EveryMotionAndRightPressPlacesTheCameraAndRedraws) {
    openTestWindow(64, 64);
    countRedisplays();
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 200);
    EXPECT_EQ(redisplaysSinceLastLook(), 0);

    // Wipes the camera from the matrix, so the check below passes only if the motion placed it
    // again. The motion repeats the row of the press, so the distance itself stays the same.
    glLoadIdentity();
    motion(0, 200);
    EXPECT_EQ(scene.viewDistance, startDistance);
    expectModelviewIsCamera(startDistance);
    EXPECT_EQ(redisplaysSinceLastLook(), 1);

    // Zooms away from the start distance, so the right press has something to restore. Reading the
    // count here leaves the next one to that press alone.
    motion(0, 400);
    EXPECT_EQ(redisplaysSinceLastLook(), 1);
    glLoadIdentity();
    mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 0, 0);
    expectModelviewIsCamera(startDistance);
    EXPECT_EQ(redisplaysSinceLastLook(), 1) << "the right press asked for no frame of its own";
}

// With the eye on the origin the look-at is degenerate; a frame must still raise no error.
TEST(Zoom, FrameAtDistanceZeroRaisesNoRendererError) {
    openTestWindow(64, 64);
    const std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty()) << "cannot make a temporary folder";
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    testing::internal::CaptureStderr(); // no texture here: its one-line report is not the point
    // Must run before display(), which calls the display list and binds the texture that are
    // created here.
    init();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(chdir(before), 0);
    rmdir(dir.c_str());
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 400);
    motion(0, 0);
    // Stops the test if 400 pixels upwards did not reach the floor, since the frame would then say
    // nothing about the degenerate view.
    ASSERT_EQ(scene.viewDistance, 0.0);
    display();
    // display() makes its own last error check before it draws the teapot, so this one also covers
    // the teapot and the buffer swap.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
