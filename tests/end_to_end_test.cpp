// The real simple-demo in an X server, driven by real key and pointer events, with or without a
// window manager.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <cmath>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>

#include "fixture_texture.h"
#include "gl_window.h"
#include "view_math.h"
#include "viewer_process.h"

namespace {

const std::string program = SIMPLE_DEMO;
const std::string woodFile = WOOD_PPM;
constexpr double startDistance = 2.0;
constexpr int side = 500; // the window's drawing area is side x side pixels

// A window pixel on the board and the texel (row of the file, column) it must show.
struct BoardProbe {
    int x, y, row, column;
};

// A pixel near board point `p` whose centre falls well inside one texel, so that rounding in
// the renderer cannot move it onto a neighbour.
std::optional<BoardProbe> boardProbeNear(Vec3 p) {
    const WindowPoint w = project(p, startDistance, side, side);
    for (int dy = 0; dy < 4; ++dy) {
        for (int dx = 0; dx < 4; ++dx) {
            const int x = static_cast<int>(w.x) + dx, y = static_cast<int>(w.y) + dy;
            const Vec3 b = boardPointAt(pixelCentre(x, y), startDistance, side, side);
            const double s = (b.x + 0.5) * 256.0, t = (b.y + 0.5) * 256.0;
            const double fs = s - std::floor(s), ft = t - std::floor(t);
            if (fs > 0.25 && fs < 0.75 && ft > 0.25 && ft < 0.75) {
                return BoardProbe{x, y, static_cast<int>(t), static_cast<int>(s)};
            }
        }
    }
    return std::nullopt;
}

Rgb pixel(const Pixels &frame, int x, int y) {
    return pixelAt(frame, side, x, y);
}

// A texel of the project's own wood texture.
Rgb woodTexel(int row, int column) {
    std::ifstream in(woodFile, std::ios::binary);
    std::string header;
    std::getline(in, header); // "P6"
    std::getline(in, header); // "256 256"
    std::getline(in, header); // "255"
    in.seekg((row * 256 + column) * 3, std::ios::cur);
    unsigned char rgb[3] = {};
    in.read(reinterpret_cast<char *>(rgb), 3);
    return {rgb[0], rgb[1], rgb[2]};
}

// Board points well inside the board, away from the cylinders and the teapot.
const Vec3 boardPoints[] = {{0.0, 0.0, 0.0}, {0.1, -0.3, 0.0}, {-0.1, 0.3, 0.0}};

class ViewerRun : public testing::Test {
  protected:
    // Starts the viewer and clicks into its window, so that keys reach it as a user's would.
    [[nodiscard]] testing::AssertionResult start(const std::string &binary, const std::string &cwd,
                                                 const std::vector<std::string> &arguments = {}) {
        if (testing::AssertionResult started = startViewer(viewer, binary, cwd, arguments);
            !started) {
            return started;
        }
        return focusViewer(viewer);
    }
    void TearDown() override {
        if (viewer.display != nullptr) {
            const std::string errors = stopViewer(viewer);
            EXPECT_EQ(errors, expectedErrors);
        }
    }
    void expectEndsWithStatusZero() {
        int status = 0;
        ASSERT_TRUE(waitForExit(viewer, 5000, status));
        ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    void expectEscExitsCleanly() {
        pressKey(viewer, XK_Escape);
        expectEndsWithStatusZero();
    }
    Viewer viewer;
    std::string expectedErrors;
};

// Started away from its texture, with an argument it does not know, it still finds its wood.
TEST_F(ViewerRun, OpensItsWindowAndShowsTheWoodFromBesideItself) {
    ASSERT_TRUE(start(program, makeTempDir(), {"--no-such-option"}));
    // The program asks for its window's corner at (100, 100); a window manager puts its frame
    // there, and the drawing area inside the frame.
    FrameExtents frame;
    ASSERT_TRUE(frameExtents(viewer, frame));
    const Geometry g = windowGeometry(viewer);
    EXPECT_EQ(g.x - frame.left, 100);
    EXPECT_EQ(g.y - frame.top, 100);
    EXPECT_EQ(g.width, side);
    EXPECT_EQ(g.height, side);

    Pixels shown;
    ASSERT_TRUE(grabFrame(viewer, shown));
    for (Vec3 p : boardPoints) {
        const std::optional<BoardProbe> probe = boardProbeNear(p);
        ASSERT_TRUE(probe) << "no pixel near (" << p.x << ", " << p.y << ") shows one texel";
        EXPECT_EQ(pixel(shown, probe->x, probe->y), woodTexel(probe->row, probe->column))
            << "at pixel (" << probe->x << ", " << probe->y << ")";
    }
    expectEscExitsCleanly();
}

// A wood.ppm in the working folder is taken before the one beside the executable.
TEST_F(ViewerRun, WoodInTheWorkingFolderWinsOverTheOneBesideTheViewer) {
    const std::string dir = makeTempDir();
    writeFixtureTexture(dir);
    ASSERT_TRUE(start(program, dir));

    Pixels shown;
    ASSERT_TRUE(grabFrame(viewer, shown));
    for (Vec3 p : boardPoints) {
        const std::optional<BoardProbe> probe = boardProbeNear(p);
        ASSERT_TRUE(probe) << "no pixel near (" << p.x << ", " << p.y << ") shows one texel";
        const Rgb fixture = fixtureTexel(probe->row, probe->column);
        ASSERT_NE(fixture, woodTexel(probe->row, probe->column)) << "the probe cannot tell them";
        EXPECT_EQ(pixel(shown, probe->x, probe->y), fixture)
            << "at pixel (" << probe->x << ", " << probe->y << ")";
    }
    expectEscExitsCleanly();
}

TEST_F(ViewerRun, MissingTextureReportsOnceAndShowsABlackBoard) {
    const std::string dir = makeTempDir();
    const std::string copy = dir + "/simple-demo";
    std::ifstream source(program, std::ios::binary);
    std::ofstream(copy, std::ios::binary) << source.rdbuf();
    ASSERT_EQ(chmod(copy.c_str(), 0755), 0);

    ASSERT_TRUE(start(copy, dir));
    Pixels shown;
    ASSERT_TRUE(grabFrame(viewer, shown));
    const WindowPoint centre = project({0.0, 0.0, 0.0}, startDistance, side, side);
    EXPECT_EQ(pixel(shown, static_cast<int>(centre.x), static_cast<int>(centre.y)), (Rgb{0, 0, 0}));
    const std::string parent = dir.substr(0, dir.rfind('/'));
    expectedErrors = "wood.ppm: cannot open: No such file or directory (looked in the working "
                     "directory, " +
                     dir + " and " + parent + "/share/simple-demo); the board stays black\n";
}

TEST_F(ViewerRun, PStartsAndStopsTheSlideAndOtherKeysDoNothing) {
    ASSERT_TRUE(start(program, WOOD_DIR));
    Pixels first, now;
    ASSERT_TRUE(settledFrame(viewer, first));

    for (auto [keysym, shift] : {std::pair{XK_p, true}, {XK_a, false}, {XK_space, false}}) {
        pressKey(viewer, keysym, shift);
        pause(300);
        ASSERT_TRUE(grabFrame(viewer, now));
        EXPECT_TRUE(sameFrame(now, first)) << "key " << keysym << (shift ? " with shift" : "");
    }

    pressKey(viewer, XK_p);
    Pixels moving;
    ASSERT_TRUE(grabFrame(viewer, moving));
    pause(200);
    ASSERT_TRUE(grabFrame(viewer, now));
    EXPECT_TRUE(differentFrames(now, moving)) << "p did not start the slide";

    pressKey(viewer, XK_p);
    Pixels stopped;
    ASSERT_TRUE(settledFrame(viewer, stopped));
    pause(300);
    ASSERT_TRUE(grabFrame(viewer, now));
    EXPECT_TRUE(sameFrame(now, stopped)) << "a second p did not stop the slide";
    expectEscExitsCleanly();
}

TEST_F(ViewerRun, EscQuitsWhileTheSlideRuns) {
    ASSERT_TRUE(start(program, WOOD_DIR));
    pressKey(viewer, XK_p);
    pause(200);
    expectEscExitsCleanly();
}

// What the window manager's close button does: the viewer ends as after ESC, saying nothing.
TEST_F(ViewerRun, ClosingTheWindowEndsTheViewerCleanly) {
    ASSERT_TRUE(start(program, WOOD_DIR));
    ASSERT_TRUE(closeWindow(viewer));
    expectEndsWithStatusZero();
}

TEST_F(ViewerRun, DragZoomsAndRightClickRestoresTheFirstFrame) {
    ASSERT_TRUE(start(program, WOOD_DIR));
    Pixels first, zoomedOut, restored;
    ASSERT_TRUE(settledFrame(viewer, first));

    movePointer(viewer, 250, 200);
    pressButton(viewer, 1);
    for (int y = 220; y <= 400; y += 20) {
        movePointer(viewer, 250, y);
    }
    releaseButton(viewer, 1);
    ASSERT_TRUE(settledFrame(viewer, zoomedOut));
    EXPECT_LT(litPixels(zoomedOut), litPixels(first) * 3 / 4) << "dragging down did not back away";

    pressButton(viewer, 3);
    releaseButton(viewer, 3);
    ASSERT_TRUE(settledFrame(viewer, restored));
    EXPECT_TRUE(sameFrame(restored, first)) << "right click did not restore the start distance";

    // Far up: the distance floors at 0, the eye sits on the origin, and nothing may fail.
    pressButton(viewer, 1);
    for (int y = 400; y >= -300; y -= 50) {
        movePointer(viewer, 250, y);
    }
    releaseButton(viewer, 1);
    Pixels atTheOrigin;
    ASSERT_TRUE(settledFrame(viewer, atTheOrigin));
    EXPECT_FALSE(endsWithin(viewer, 300)) << "the viewer ended after zooming all the way in";
    ASSERT_TRUE(focusViewer(viewer)); // the drag left the pointer above the window
    expectEscExitsCleanly();
}

} // namespace
