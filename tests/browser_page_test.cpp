// What the browser build's page (make web) does for every visitor, in headless Chromium through
// the viewer driver's browser back end: a browser without WebGL or without JavaScript is told so,
// the line under the canvas names the viewer's controls, a phone gets the canvas at its width
// with touch and buttons for what has no gesture, a wheel notch is a press and a release, and
// the page is in one state at a time after the end or an error.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "driver/browser_backend.h"
#include "tests/support/viewer_checks.h"

namespace {

const std::string site = WEB_SITE;
constexpr int exitWaitMs = 5000;
// SwiftShader rasterises edges a little otherwise than llvmpipe (as the browser end-to-end
// tests allow).
constexpr int channelTolerance = 25;
constexpr double startDistance = 2.0, zoomPerPixel = 0.005; // the man page's zoom rule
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

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// The page, opened by each case as `options` say, its first frame drawn.
class Page : public testing::Test {
  protected:
    void SetUp() override {
        if (!siteBuilt()) {
            GTEST_SKIP() << "no page in " << site << ": make web builds it";
        }
    }
    void open(const std::vector<std::string> &options) {
        for (const std::string &option : options) {
            openPageWith(*page, option);
        }
        viewer.backend = browserBackend(page);
        Launch launch;
        launch.program = site;
        ASSERT_TRUE(ok(startViewer(viewer, launch)));
        started = true;
    }
    void TearDown() override {
        if (started && !stopped) {
            expectStandardError(viewer, "");
        }
    }
    PageFacts facts() {
        PageFacts f;
        EXPECT_TRUE(ok(readPageFacts(*page, f)));
        return f;
    }
    // Only the ended message shows: no canvas, no controls, no report.
    void expectOnlyTheEndShows() {
        const PageFacts f = facts();
        EXPECT_EQ(f.status, endedMessage);
        EXPECT_EQ(f.text, endedMessage) << "the page shows more than the end";
        EXPECT_FALSE(f.canvasShown) << "the canvas still shows after the end";
        EXPECT_FALSE(f.controlsShown) << "the controls still show after the end";
    }
    std::shared_ptr<BrowserPage> page = browserPage(NODE, PAGE_DRIVER);
    Viewer viewer;
    bool started = false;
    bool stopped = false; // the case ended the viewer abnormally on purpose
};

// A browser the viewer cannot run in: the page says why, where the canvas would be, shows no
// canvas or controls, and the console has at most the page's own line about it.
struct Lacking {
    const char *name;
    const char *option;
    std::vector<const char *> says; // the message names what is missing and why
    int consoleLines;               // at most this many, each naming what is missing
};

const Lacking lacking[] = {
    {"NoWebGL", "no-webgl", {"WebGL", "turned off", "lacks"}, 1},
    {"NoJavaScript", "no-javascript", {"JavaScript", "turn JavaScript on"}, 0},
};

// Each case by its name in CTest's list.
void PrintTo(const Lacking &c, std::ostream *out) {
    *out << c.name;
}

class PageWithout : public testing::TestWithParam<Lacking> {};

TEST_P(PageWithout, SaysWhatItNeedsAndShowsNoViewer) {
    if (!siteBuilt()) {
        GTEST_SKIP() << "no page in " << site << ": make web builds it";
    }
    const Lacking &c = GetParam();
    auto page = browserPage(NODE, PAGE_DRIVER);
    openPageWith(*page, c.option);
    Viewer viewer;
    viewer.backend = browserBackend(page);
    Launch launch;
    launch.program = site;
    ASSERT_TRUE(ok(viewer.backend.spawn(launch)));
    ASSERT_TRUE(ok(waitForPageLoad(*page)));
    PageFacts f;
    ASSERT_TRUE(ok(readPageFacts(*page, f)));
    for (const char *part : c.says) {
        EXPECT_TRUE(contains(f.text, part)) << "the page shows: \"" << f.text << "\"";
    }
    EXPECT_FALSE(contains(f.text, "ESC")) << "the controls line shows: \"" << f.text << "\"";
    EXPECT_FALSE(f.canvasShown) << "an empty canvas shows";
    EXPECT_FALSE(f.controlsShown) << "controls that do nothing show";
    std::string console;
    ASSERT_TRUE(ok(consoleLines(*page, console)));
    std::istringstream lines(console);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_TRUE(contains(line, c.says[0])) << "a console line: " << line;
    }
    EXPECT_LE(count, c.consoleLines) << "the console has:\n" << console;
    EXPECT_EQ(stopViewer(viewer).errors, "") << "page errors";
}

INSTANTIATE_TEST_SUITE_P(Browser, PageWithout, testing::ValuesIn(lacking),
                         [](const testing::TestParamInfo<Lacking> &info) {
                             return std::string(info.param.name);
                         });

// The line under the canvas is the visitor's only help: it names the man page's four controls
// in the man page's order, each with what it does, and claims nothing else.
struct Control {
    const char *control;
    const char *clause; // the clause of the line that names it, as a pattern
};

const Control manPageControls[] = {
    {"p", "p starts or stops the teapot'?s? slid(e|ing)"},
    {"the drag", "(a )?drag(ging)? (the mouse )?up or down zooms"},
    {"the right click", "a right click puts the camera back( at its start(ing distance)?)?"},
    {"ESC", "ESC (ends the viewer|quits)"},
};

using DesktopPage = Page;

TEST_F(DesktopPage, ControlsLineNamesTheFourControlsInOrderAndNothingElse) {
    ASSERT_NO_FATAL_FAILURE(open({}));
    const std::string line = facts().status;
    std::string pattern;
    for (const Control &c : manPageControls) {
        pattern += (pattern.empty() ? "" : ", ") + std::string("(") + c.clause + ")";
    }
    long last = -1;
    for (const Control &c : manPageControls) {
        std::smatch found;
        ASSERT_TRUE(std::regex_search(line, found, std::regex(c.clause)))
            << "the line does not say what " << c.control << " does: \"" << line << "\"";
        EXPECT_GT(found.position(), last) << c.control << " is out of the man page's order";
        last = found.position();
    }
    EXPECT_TRUE(std::regex_match(line, std::regex(pattern + "\\.")))
        << "the line says more than the four controls: \"" << line << "\"";
}

// A notch is a button 3 (up) or 4 (down) press and release, as freeglut gives it, and the page
// does not scroll under the pointer, though it is taller than the window here. The teardown
// holds the console to no errors (no passive-listener complaint).
TEST_F(DesktopPage, WheelNotchIsAPressAndReleaseAndScrollsNothing) {
    ASSERT_NO_FATAL_FAILURE(open({"viewport 640 400"}));
    std::vector<std::string> calls;
    ASSERT_TRUE(ok(viewerMouseCalls(*page, calls))); // starts counting
    ASSERT_TRUE(ok(movePointer(viewer, 250, 250)));
    const struct {
        int deltaY;
        const char *button;
    } notches[] = {{-100, "3"}, {100, "4"}};
    for (const auto &notch : notches) {
        int scrollY = -1;
        ASSERT_TRUE(ok(turnWheel(*page, notch.deltaY, scrollY)));
        EXPECT_EQ(scrollY, 0) << "the page scrolled under the canvas";
        ASSERT_TRUE(ok(viewerMouseCalls(*page, calls)));
        ASSERT_EQ(calls.size(), 2u) << "wheel " << notch.deltaY;
        EXPECT_EQ(calls[0].substr(0, 4), std::string(notch.button) + " 0 ") << calls[0];
        EXPECT_EQ(calls[1].substr(0, 4), std::string(notch.button) + " 1 ") << calls[1];
    }
}

TEST_F(DesktopPage, EscLeavesOnlyTheEndMessage) {
    ASSERT_NO_FATAL_FAILURE(open({}));
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, exitWaitMs));
    expectOnlyTheEndShows();
}

// After a failed renderer check the report stays, the controls go, and ESC claims no clean end.
TEST_F(DesktopPage, FailedRendererCheckStaysTheOneStateShown) {
    ASSERT_NO_FATAL_FAILURE(open({}));
    ASSERT_TRUE(ok(injectRendererError(*page)));
    ASSERT_TRUE(ok(movePointer(viewer, 250, 250)));
    ASSERT_TRUE(ok(clickButton(viewer, 3))) << "a right click, for a frame to be drawn";
    ASSERT_TRUE(ok(waitForExit(viewer, exitWaitMs)));
    ASSERT_EQ(describeExit(viewer.exit), "killed by signal 6");
    ASSERT_TRUE(ok(pressKey(viewer, {"Escape"})));
    std::this_thread::sleep_for(std::chrono::milliseconds(settleSpanMs(viewer)));
    const PageFacts f = facts();
    EXPECT_TRUE(contains(f.report, "Assertion failed: err == GL_NO_ERROR")) << f.report;
    EXPECT_EQ(f.status, "The viewer has stopped on an error.");
    EXPECT_FALSE(contains(f.text, "ended")) << "the page shows: \"" << f.text << "\"";
    EXPECT_FALSE(f.controlsShown) << "controls show for a viewer that has stopped";
    stopped = true;
}

using PhonePage = Page;

// A drag with one finger, from `from` to `to` in steps of `step` drawing-area pixels.
Outcome touchDrag(BrowserPage &page, Point from, Point to, int step) {
    Outcome s = touchCanvas(page, "start", from.x, from.y);
    for (int y = from.y; s && y != to.y;) {
        y = to.y > y ? std::min(y + step, to.y) : std::max(y - step, to.y);
        s = touchCanvas(page, "move", to.x, y);
    }
    return s ? touchCanvas(page, "end") : s;
}

TEST_F(PhonePage, CanvasFitsTheScreenAndKeepsItsDrawingBuffer) {
    ASSERT_NO_FATAL_FAILURE(open({"phone"}));
    const PageFacts f = facts();
    EXPECT_EQ(f.canvasWidth, 500);
    EXPECT_EQ(f.canvasHeight, 500);
    EXPECT_LE(f.boxWidth, f.pageWidth) << "the canvas is wider than the screen";
    EXPECT_EQ(f.boxHeight, f.boxWidth) << "the canvas is shown out of shape";
    EXPECT_FALSE(f.pageWider) << "the page scrolls sideways";
    EXPECT_TRUE(f.controlsShown);
}

// Positions are drawing-buffer pixels whatever the canvas's box, so a drag down over the whole
// canvas backs the camera as far as the zoom rule gives for the buffer's pixels; every move
// counts, the last one before the finger lifts too. The frame is checked at a desktop's width,
// where the canvas shows its buffer pixel for pixel.
TEST_F(PhonePage, TouchDragOverTheCanvasZoomsAsFarAsOnADesktop) {
    const Point from = {250, 10}, to = {250, 490};
    const std::vector<Probe> probes = frameProbesAt(startDistance + zoomPerPixel * (to.y - from.y));
    ASSERT_NO_FATAL_FAILURE(open({"phone"}));
    ASSERT_TRUE(ok(touchDrag(*page, from, to, 60)));
    ASSERT_TRUE(ok(resizePage(*page, 640, 844)));
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, probes, woodTexel, channelTolerance));
}

// The browser may cancel a touch (a call comes in, say): the finger's button is released, so
// the mouse moving afterwards, no button down, zooms nothing.
TEST_F(PhonePage, CancelledTouchReleasesTheButton) {
    ASSERT_NO_FATAL_FAILURE(open({"phone"}));
    Frame first, zoomed;
    ASSERT_TRUE(ok(settledFrame(viewer, first)));
    ASSERT_TRUE(ok(touchCanvas(*page, "start", 250, 100)));
    ASSERT_TRUE(ok(touchCanvas(*page, "move", 250, 200)));
    ASSERT_TRUE(ok(changedFrame(viewer, first, zoomed))) << "the touch drag did not zoom";
    ASSERT_TRUE(ok(touchCanvas(*page, "cancel")));
    ASSERT_TRUE(ok(movePointer(viewer, 250, 400)));
    EXPECT_TRUE(ok(unchangedFrame(viewer, zoomed))) << "a move after the cancelled touch zoomed";
}

// The buttons under the canvas do what the p key, a right click and ESC do: tapped on a phone,
// clicked on a desktop.
struct Layout {
    const char *name;
    std::vector<std::string> options;
};

const Layout layouts[] = {{"Phone", {"phone"}}, {"Desktop", {}}};

void PrintTo(const Layout &layout, std::ostream *out) {
    *out << layout.name;
}

class PageControl : public Page, public testing::WithParamInterface<Layout> {
  protected:
    void SetUp() override {
        Page::SetUp();
        if (!IsSkipped()) {
            ASSERT_NO_FATAL_FAILURE(open(GetParam().options));
        }
    }
};

TEST_P(PageControl, SlideStartsAndStopsTheSlideAsP) {
    Frame first, moving, halted;
    ASSERT_TRUE(ok(settledFrame(viewer, first)));
    ASSERT_TRUE(ok(pressControl(*page, "slide")));
    ASSERT_TRUE(ok(changeFrom(viewer, first, moving))) << "the control did not start the slide";
    ASSERT_TRUE(ok(pressControl(*page, "slide")));
    ASSERT_TRUE(ok(settledFrame(viewer, halted))) << "the control did not stop the slide";
}

TEST_P(PageControl, CameraPutsTheCameraBackAsARightClick) {
    Frame first, zoomed, restored;
    ASSERT_TRUE(ok(settledFrame(viewer, first)));
    ASSERT_TRUE(ok(drag(viewer, 1, {250, 200}, {250, 400})));
    ASSERT_TRUE(ok(changedFrame(viewer, first, zoomed))) << "after dragging down";
    ASSERT_TRUE(ok(pressControl(*page, "camera")));
    ASSERT_TRUE(ok(changedFrame(viewer, zoomed, restored))) << "after the control";
    EXPECT_EQ(differingPixels(restored, first), 0) << "the camera is not back at its start";
}

TEST_P(PageControl, EndEndsTheViewerAsEsc) {
    ASSERT_TRUE(ok(pressControl(*page, "end")));
    ASSERT_NO_FATAL_FAILURE(expectEndsWithStatusZero(viewer, exitWaitMs));
    expectOnlyTheEndShows();
}

INSTANTIATE_TEST_SUITE_P(Browser, PageControl, testing::ValuesIn(layouts),
                         [](const testing::TestParamInfo<Layout> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
