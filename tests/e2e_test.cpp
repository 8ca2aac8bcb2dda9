// The real simple-demo in an X server, driven by real key and pointer events.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>

#include "gl_window.h"
#include "view_math.h"
#include "viewer_process.h"

namespace {

const std::string program = SIMPLE_DEMO;
const std::string woodFile = WOOD_PPM;

using Pixels = std::vector<unsigned char>;

Rgb pixel(const Pixels &frame, WindowPoint w) {
    return pixelAt(frame, 500, static_cast<int>(w.x), static_cast<int>(w.y));
}

// The texel of the project's wood texture that the board shows at a board point.
Rgb woodTexel(double x, double y) {
    std::ifstream in(woodFile, std::ios::binary);
    std::string header;
    std::getline(in, header); // "P6"
    std::getline(in, header); // "256 256"
    std::getline(in, header); // "255"
    const int row = static_cast<int>((y + 0.5) * 256), column = static_cast<int>((x + 0.5) * 256);
    in.seekg((row * 256 + column) * 3, std::ios::cur);
    unsigned char rgb[3] = {};
    in.read(reinterpret_cast<char *>(rgb), 3);
    return {rgb[0], rgb[1], rgb[2]};
}

// A board point seen through the centre of the pixel it projects to, from the start distance.
Vec3 boardPointNear(Vec3 p) {
    const WindowPoint w = project(p, 2.0, 500, 500);
    return boardPointAt(pixelCentre(static_cast<int>(w.x), static_cast<int>(w.y)), 2.0, 500, 500);
}

// Pixels that are not background: a rough measure of how big the scene is on screen.
long litPixels(const Pixels &frame) {
    long lit = 0;
    for (size_t i = 0; i + 2 < frame.size(); i += 3) {
        lit += (frame[i] | frame[i + 1] | frame[i + 2]) != 0;
    }
    return lit;
}

class ViewerRun : public testing::Test {
  protected:
    void start(const std::string &cwd, const std::vector<std::string> &arguments = {}) {
        viewer = startViewer(program, cwd, arguments);
        ASSERT_NE(viewer.window, 0u) << "no window titled \"Simple Demo\" appeared";
        movePointer(viewer, 250, 250); // keys go to the window under the pointer
    }
    void TearDown() override {
        if (viewer.stderrPipe >= 0) {
            const std::string errors = stopViewer(viewer);
            EXPECT_EQ(errors, expectedErrors);
        }
    }
    void expectEscExitsCleanly() {
        movePointer(viewer, 250, 250);
        pressKey(viewer, XK_Escape);
        const int status = waitForExit(viewer, 5000);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    Viewer viewer = {-1, -1, nullptr, 0};
    std::string expectedErrors;
};

// Started away from its texture, with an argument it does not know, it still finds its wood.
TEST_F(ViewerRun, OpensItsWindowAndShowsTheWoodFromBesideItself) {
    start(makeTempDir(), {"--no-such-option"});
    const Geometry g = windowGeometry(viewer);
    EXPECT_EQ(g.x, 100);
    EXPECT_EQ(g.y, 100);
    EXPECT_EQ(g.width, 500);
    EXPECT_EQ(g.height, 500);

    const Pixels frame = grabFrame(viewer);
    for (Vec3 p : {Vec3{0.0, 0.0, 0.0}, {0.1, -0.3, 0.0}, {-0.1, 0.3, 0.0}}) {
        const Vec3 b = boardPointNear(p);
        EXPECT_EQ(pixel(frame, project(b, 2.0, 500, 500)), woodTexel(b.x, b.y));
    }
    expectEscExitsCleanly();
}

TEST_F(ViewerRun, MissingTextureReportsOnceAndShowsABlackBoard) {
    const std::string dir = makeTempDir();
    const std::string copy = dir + "/simple-demo";
    std::ifstream source(program, std::ios::binary);
    std::ofstream(copy, std::ios::binary) << source.rdbuf();
    chmod(copy.c_str(), 0755);

    viewer = startViewer(copy, dir);
    ASSERT_NE(viewer.window, 0u);
    EXPECT_EQ(pixel(grabFrame(viewer), project({0.0, 0.0, 0.0}, 2.0, 500, 500)), (Rgb{0, 0, 0}));
    const std::string parent = dir.substr(0, dir.rfind('/'));
    expectedErrors = "wood.ppm: cannot open: No such file or directory (looked in the working "
                     "directory, " +
                     dir + " and " + parent + "/share/simple-demo); the board stays black\n";
}

TEST_F(ViewerRun, PStartsAndStopsTheSlideAndOtherKeysDoNothing) {
    start(WOOD_DIR);
    const Pixels first = settledFrame(viewer);

    for (auto [keysym, shift] : {std::pair{XK_p, true}, {XK_a, false}, {XK_space, false}}) {
        pressKey(viewer, keysym, shift);
        pause(300);
        EXPECT_EQ(grabFrame(viewer), first) << "key " << keysym << (shift ? " with shift" : "");
    }

    pressKey(viewer, XK_p);
    const Pixels moving1 = grabFrame(viewer);
    pause(200);
    EXPECT_NE(grabFrame(viewer), moving1) << "p did not start the slide";

    pressKey(viewer, XK_p);
    const Pixels stopped = settledFrame(viewer);
    pause(300);
    EXPECT_EQ(grabFrame(viewer), stopped) << "a second p did not stop the slide";
    expectEscExitsCleanly();
}

TEST_F(ViewerRun, EscQuitsWhileTheSlideRuns) {
    start(WOOD_DIR);
    pressKey(viewer, XK_p);
    pause(200);
    expectEscExitsCleanly();
}

TEST_F(ViewerRun, DragZoomsAndRightClickRestoresTheFirstFrame) {
    start(WOOD_DIR);
    const Pixels first = settledFrame(viewer);

    movePointer(viewer, 250, 200);
    pressButton(viewer, 1);
    for (int y = 220; y <= 400; y += 20) {
        movePointer(viewer, 250, y);
    }
    releaseButton(viewer, 1);
    const Pixels zoomedOut = settledFrame(viewer);
    EXPECT_LT(litPixels(zoomedOut), litPixels(first) * 3 / 4) << "dragging down did not back away";

    pressButton(viewer, 3);
    releaseButton(viewer, 3);
    EXPECT_EQ(settledFrame(viewer), first) << "right click did not restore the start distance";

    // Far up: the distance floors at 0, the eye sits on the origin, and nothing may fail.
    pressButton(viewer, 1);
    for (int y = 400; y >= -300; y -= 50) {
        movePointer(viewer, 250, y);
    }
    releaseButton(viewer, 1);
    settledFrame(viewer);
    EXPECT_EQ(waitForExit(viewer, 300), -1) << "the viewer ended after zooming all the way in";
    expectEscExitsCleanly();
}

} // namespace
