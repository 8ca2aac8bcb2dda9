// The real simple-demo in an X server, driven by real key and pointer events, with or without a
// window manager.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "driver/gl_window.h"
#include "tests/support/fixture_texture.h"
#include "tests/support/test_folder.h"
#include "tests/support/viewer_checks.h"

namespace {

const std::string program = SIMPLE_DEMO;
constexpr int side = 500; // the window's drawing area is side x side pixels
constexpr int exitWaitMs = 5000;
constexpr int firstFrameTolerance = 0; // the renderer the probes were worked out with

// The project's own wood texture.
Rgb woodTexel(int row, int column) {
    static const Texel wood = fileTexels(WOOD_PPM);
    return wood(row, column);
}

// A copy of the viewer in `dir`, with no texture beside it nor in a share/ folder above it.
std::string copyAlone(const std::string &dir) {
    const std::string copy = dir + "/simple-demo";
    std::ifstream source(program, std::ios::binary);
    std::ofstream(copy, std::ios::binary) << source.rdbuf();
    EXPECT_EQ(chmod(copy.c_str(), 0755), 0) << copy;
    return copy;
}

class ViewerRun : public testing::Test {
  protected:
    // Starts the viewer and clicks into its window, so that keys reach it as a user's would.
    [[nodiscard]] testing::AssertionResult start(const std::string &binary, const std::string &cwd,
                                                 const std::vector<std::string> &arguments = {}) {
        Launch launch;
        launch.program = binary;
        launch.folder = cwd;
        launch.arguments = arguments;
        if (Outcome started = startViewer(viewer, launch); !started) {
            return ok(started);
        }
        return ok(focusViewer(viewer));
    }
    void TearDown() override {
        expectStandardError(viewer, expectedErrors);
    }
    Viewer viewer;
    std::string expectedErrors;
};

// Started away from its texture, with an argument it does not know, it still finds its wood.
TEST_F(ViewerRun, OpensItsWindowAndShowsTheWoodFromBesideItself) {
    const std::vector<Probe> board = boardProbes(firstFrameProbes());
    ASSERT_TRUE(start(program, makeTempDir(), {"--no-such-option"}));
    // The program asks for its window's corner at (100, 100); a window manager puts its frame
    // there, and the drawing area inside the frame.
    Geometry g;
    ASSERT_TRUE(ok(windowGeometry(viewer, g)));
    EXPECT_EQ(g.x - g.frameLeft, 100);
    EXPECT_EQ(g.y - g.frameTop, 100);
    EXPECT_EQ(g.width, side);
    EXPECT_EQ(g.height, side);
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, board, woodTexel, firstFrameTolerance));
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, exitWaitMs));
}

// A wood.ppm in the working folder is taken before the one beside the executable.
TEST_F(ViewerRun, WoodInTheWorkingFolderWinsOverTheOneBesideTheViewer) {
    const std::vector<Probe> board = boardProbes(firstFrameProbes());
    for (const Probe &p : board) {
        ASSERT_NE(fixtureTexel(p.texRow, p.texColumn), woodTexel(p.texRow, p.texColumn))
            << "the probe " << p.label << " cannot tell the two textures apart";
    }
    const std::string dir = makeTempDir();
    writeFixtureTexture(dir);
    ASSERT_TRUE(start(program, dir));
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, board, fixtureTexel, firstFrameTolerance));
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, exitWaitMs));
}

TEST_F(ViewerRun, MissingTextureReportsOnceAndShowsABlackBoard) {
    const std::vector<Probe> board = boardProbes(firstFrameProbes());
    const std::string dir = makeTempDir();
    const std::string copy = copyAlone(dir);

    ASSERT_TRUE(start(copy, dir));
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, board, blackTexel, firstFrameTolerance));
    expectedErrors = missingTextureReport(dir, "\n");
}

TEST_F(ViewerRun, PStartsAndStopsTheSlideAndOtherKeysDoNothing) {
    ASSERT_TRUE(start(program, WOOD_DIR));
    ASSERT_NO_FATAL_FAILURE(expectPStartsAndStopsTheSlide(viewer));
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, exitWaitMs));
}

TEST_F(ViewerRun, EscQuitsWhileTheSlideRuns) {
    ASSERT_TRUE(start(program, WOOD_DIR));
    ASSERT_NO_FATAL_FAILURE(expectEscQuitsWhileTheSlideRuns(viewer, exitWaitMs));
}

// What the window manager's close button does: the viewer ends as after ESC, saying nothing.
TEST_F(ViewerRun, ClosingTheWindowEndsTheViewerCleanly) {
    ASSERT_TRUE(start(program, WOOD_DIR));
    ASSERT_TRUE(ok(closeWindow(viewer)));
    ASSERT_NO_FATAL_FAILURE(expectEndsWithStatusZero(viewer, exitWaitMs));
}

TEST_F(ViewerRun, DragZoomsAndRightClickRestoresTheFirstFrame) {
    ASSERT_TRUE(start(program, WOOD_DIR));
    ASSERT_NO_FATAL_FAILURE(expectDragZoomsAndRightClickRestores(viewer));

    // Far up: the distance floors at 0, the eye sits on the origin, and nothing may fail.
    Frame first, atTheOrigin;
    ASSERT_TRUE(ok(grabFrame(viewer, first)));
    ASSERT_TRUE(ok(drag(viewer, 1, {250, 400}, {250, -300}, 50)));
    ASSERT_TRUE(ok(changedFrame(viewer, first, atTheOrigin)));
    EXPECT_TRUE(stillRunsAfter(viewer, 300)) << "the viewer ended after zooming all the way in";
    ASSERT_TRUE(ok(focusViewer(viewer))); // the drag left the pointer above the window
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, exitWaitMs));
}

// A real click moves a pixel or two: a right click with one pixel of jitter after a drag leaves
// the camera at 2.005, and a middle drag zooms from its own press, whatever came before.
TEST_F(ViewerRun, RightClickWithJitterAndMiddleDragZoomFromTheirPress) {
    const std::vector<Probe> afterJitter = frameProbesAt(2.0 + 1 * 0.005);
    const std::vector<Probe> afterMiddleDrag = frameProbesAt(2.005 + 40 * 0.005);
    ASSERT_TRUE(start(program, WOOD_DIR));
    Frame before, after;
    ASSERT_TRUE(ok(grabFrame(viewer, before)));
    ASSERT_TRUE(ok(drag(viewer, 1, {250, 100}, {250, 400}, 50))); // ends at distance 3.5
    ASSERT_TRUE(ok(changedFrame(viewer, before, after)));

    before = after;
    ASSERT_TRUE(ok(drag(viewer, 3, {250, 100}, {250, 101}, 1)));
    ASSERT_TRUE(ok(changedFrame(viewer, before, after)));
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, afterJitter, woodTexel, firstFrameTolerance));

    // The last y seen with a button held is 101; the middle press is far below it.
    before = after;
    ASSERT_TRUE(ok(drag(viewer, 2, {250, 450}, {250, 490}, 10)));
    ASSERT_TRUE(ok(changedFrame(viewer, before, after)));
    ASSERT_NO_FATAL_FAILURE(
        expectWindowShows(viewer, afterMiddleDrag, woodTexel, firstFrameTolerance));
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, exitWaitMs));
}

// With standard error closed, the next file opened would take its number: the X connection, into
// which the missing texture's report would then be written. The viewer still shows its black
// board and quits on ESC.
TEST_F(ViewerRun, RunsWithStandardErrorClosed) {
    const std::vector<Probe> board = boardProbes(firstFrameProbes());
    const std::string dir = makeTempDir();
    const std::string copy = copyAlone(dir);
    viewer.backend = x11Backend({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&-"});
    ASSERT_TRUE(start(copy, dir));
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, board, blackTexel, firstFrameTolerance));
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, exitWaitMs));
}

} // namespace
