// The browser build's page (make web) in three browser engines, Chromium, Firefox and WebKitGTK,
// driven through the viewer driver's browser back end: the shared end-to-end suite, with the
// first frame held to the native viewer's own first frame of the same run, and what only a
// page has to do.
#include <gtest/gtest.h>

#include "driver/scene_facts.h"
#include "tests/browser_places.h"

namespace {

constexpr int exitWaitMs = 5000;

const auto pagePlaces = testing::ValuesIn(browserPlaces());

INSTANTIATE_TEST_SUITE_P(Browser, PlaceRun, pagePlaces, placeName);

// What only a page has: its own facts, its end, its report of a failed renderer check. The
// viewer starts with the page; the page itself is at hand.
class PageRun : public PlaceRun {
  protected:
    void SetUp() override {
        if (const std::string why = place.unavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        page = placePage(place);
        viewer.backend = browserBackend(page);
        Launch launch;
        launch.program = place.program;
        ASSERT_TRUE(ok(startViewer(viewer, launch)));
    }
    void TearDown() override {
        if (!IsSkipped() && !aborted) {
            expectStandardError(viewer, "");
        }
    }
    PageFacts facts() {
        return pageFacts(*page);
    }
    // After a clean end the page says so and listens for no more input.
    void expectPageSaysEnded() {
        const PageFacts f = facts();
        EXPECT_EQ(f.status, endedMessage);
        EXPECT_FALSE(f.canvasShown);
        EXPECT_EQ(f.inputListeners, 0) << "input listeners are left after the end";
    }
    std::shared_ptr<BrowserPage> page;
    bool aborted = false; // the case ended the viewer abnormally on purpose
};

INSTANTIATE_TEST_SUITE_P(Browser, PageRun, pagePlaces, placeName);

// Title, a canvas the window's size, no context menu on it, its input listeners in place, and a
// load time: the page's mark of its first frame.
TEST_P(PageRun, PageIsTitledAndKeepsTheContextMenuOffTheCanvas) {
    const PageFacts f = facts();
    EXPECT_EQ(f.title, facts::windowTitle);
    EXPECT_EQ(f.canvasWidth, facts::windowSide);
    EXPECT_EQ(f.canvasHeight, facts::windowSide);
    EXPECT_TRUE(f.canvasShown);
    EXPECT_FALSE(f.menuOpens) << "a right click on the canvas opens the browser's menu";
    EXPECT_GT(f.inputListeners, 0);
    EXPECT_GT(f.loadMs, 0) << "the page marked no first frame";
}

// ESC ends the runtime with status 0 through Module.onExit, also while the teapot slides; the
// page then says so and listens for no more input.
TEST_P(PageRun, EscEndsTheViewerAndThePageSaysSo) {
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, exitWaitMs));
    expectPageSaysEnded();
}

TEST_P(PageRun, EscEndsTheViewerWhileTheTeapotSlides) {
    ASSERT_NO_FATAL_FAILURE(expectEscQuitsWhileTheSlideRuns(viewer, exitWaitMs));
    expectPageSaysEnded();
}

// A renderer error fails the frame's check: the viewer aborts, and the assertion's report is
// on the page as well as in the console.
TEST_P(PageRun, FailedRendererCheckIsReportedOnThePage) {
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
