// The browser build's page (make web) in headless Chromium, driven through the viewer driver's
// browser back end: the same shared checks as the native viewer's, with the first frame held
// to the native viewer's own first frame of the same run, and what only a page has to do.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "driver/browser_backend.h"
#include "tests/support/viewer_checks.h"

namespace {

const std::string site = WEB_SITE;
constexpr int exitWaitMs = 5000;
// SwiftShader rasterises edges a little otherwise than llvmpipe: at most 1 % of the pixels may
// differ from the native frame by more than 10 % of full range in a channel (as ImageMagick's
// compare -fuzz 10% counts them), and a probe's colour by as much.
constexpr int firstFrameChannelTolerance = 25;
constexpr double firstFrameDifferingShare = 0.01;
constexpr const char *endedMessage = "The viewer has ended. Reload the page to start it again.";

bool siteBuilt() {
    struct stat info = {};
    return stat((site + "/index.html").c_str(), &info) == 0 &&
           stat((site + "/simple-demo.wasm").c_str(), &info) == 0;
}

Rgb woodTexel(int row, int column) {
    static const Texel wood = fileTexels(WOOD_PPM);
    return wood(row, column);
}

// The native viewer's first frame, grabbed once in this run from the build's own simple-demo
// beside its wood.ppm.
const Frame &nativeFirstFrame() {
    static const Frame frame = [] {
        Viewer native;
        Launch launch;
        launch.program = SIMPLE_DEMO;
        launch.folder = WOOD_DIR;
        Frame first;
        const Outcome started = startViewer(native, launch);
        EXPECT_TRUE(ok(started)) << "the native viewer, for its first frame";
        if (started) {
            EXPECT_TRUE(ok(settledFrame(native, first)));
        }
        stopViewer(native);
        return first;
    }();
    return frame;
}

class BrowserRun : public testing::Test {
  protected:
    void SetUp() override {
        if (!siteBuilt()) {
            GTEST_SKIP() << "no page in " << site << ": make web builds it";
        }
        viewer.backend = browserBackend(page);
        Launch launch;
        launch.program = site;
        ASSERT_TRUE(ok(startViewer(viewer, launch)));
    }
    void TearDown() override {
        if (siteBuilt() && !aborted) {
            expectStandardError(viewer, "");
        }
    }
    PageFacts facts() {
        PageFacts f;
        EXPECT_TRUE(ok(readPageFacts(*page, f)));
        return f;
    }
    std::shared_ptr<BrowserPage> page = browserPage(NODE, PAGE_DRIVER);
    Viewer viewer;
    bool aborted = false; // the case ended the viewer abnormally on purpose
};

TEST_F(BrowserRun, FirstFrameIsTheNativeOneWithTheWoodWhereTheViewPutsIt) {
    const Frame &native = nativeFirstFrame();
    ASSERT_FALSE(native.empty()) << "no native first frame to compare with";
    ASSERT_NO_FATAL_FAILURE(
        expectFrameLike(viewer, native, firstFrameChannelTolerance, firstFrameDifferingShare));
    ASSERT_NO_FATAL_FAILURE(
        expectWindowShows(viewer, firstFrameProbes(), woodTexel, firstFrameChannelTolerance));
}

// Title, a 500 x 500 canvas, no context menu on it, its input listeners in place, and a load
// time: the page's mark of its first frame.
TEST_F(BrowserRun, PageIsTitledAndKeepsTheContextMenuOffTheCanvas) {
    const PageFacts f = facts();
    EXPECT_EQ(f.title, "Simple Demo");
    EXPECT_EQ(f.canvasWidth, 500);
    EXPECT_EQ(f.canvasHeight, 500);
    EXPECT_TRUE(f.canvasShown);
    EXPECT_FALSE(f.menuOpens) << "a right click on the canvas opens the browser's menu";
    EXPECT_GT(f.inputListeners, 0);
    EXPECT_GT(f.loadMs, 0) << "the page marked no first frame";
}

TEST_F(BrowserRun, PStartsAndStopsTheSlide) {
    ASSERT_NO_FATAL_FAILURE(expectPStartsAndStopsTheSlide(viewer));
}

TEST_F(BrowserRun, DragZoomsAndRightClickRestores) {
    ASSERT_NO_FATAL_FAILURE(expectDragZoomsAndRightClickRestores(viewer));
}

// ESC ends the runtime with status 0 through Module.onExit, also while the teapot slides; the
// page then says so and listens for no more input.
class BrowserEnd : public BrowserRun {
  protected:
    void expectPageSaysEnded() {
        const PageFacts f = facts();
        EXPECT_EQ(f.status, endedMessage);
        EXPECT_FALSE(f.canvasShown);
        EXPECT_EQ(f.inputListeners, 0) << "input listeners are left after the end";
    }
};

TEST_F(BrowserEnd, EscEndsTheViewerAndThePageSaysSo) {
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, exitWaitMs));
    expectPageSaysEnded();
}

TEST_F(BrowserEnd, EscEndsTheViewerWhileTheTeapotSlides) {
    ASSERT_NO_FATAL_FAILURE(expectEscQuitsWhileTheSlideRuns(viewer, exitWaitMs));
    expectPageSaysEnded();
}

// A renderer error fails the frame's check: the viewer aborts, and the assertion's report is
// on the page as well as in the console.
TEST_F(BrowserRun, FailedRendererCheckIsReportedOnThePage) {
    ASSERT_TRUE(ok(injectRendererError(*page)));
    ASSERT_TRUE(ok(movePointer(viewer, 250, 250)));
    ASSERT_TRUE(ok(clickButton(viewer, 3))) << "a right click, for a frame to be drawn";
    ASSERT_TRUE(ok(waitForExit(viewer, exitWaitMs)));
    EXPECT_EQ(describeExit(viewer.exit), "killed by signal 6");
    const PageFacts f = facts();
    EXPECT_NE(f.report.find("Assertion failed: err == GL_NO_ERROR"), std::string::npos)
        << "the page shows: \"" << f.report << "\"";
    const std::string errors = stopViewer(viewer).errors;
    EXPECT_NE(errors.find("Assertion failed: err == GL_NO_ERROR"), std::string::npos)
        << "the console had: \"" << errors << "\"";
    aborted = true;
}

} // namespace
