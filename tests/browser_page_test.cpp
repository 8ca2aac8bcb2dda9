// What the browser build's page (make web) does for every visitor, in every browser engine
// (tests/browser_places.h) through the viewer driver's browser back end: a browser without WebGL
// or without JavaScript is told so, the line under the canvas names the viewer's controls, a
// phone gets the canvas at its width with touch and buttons for what has no gesture, a wheel
// notch is a press and a release, and the page is in one state at a time after the end or an
// error. A suite that needs what an engine cannot do at all (a phone's screen, a cancelled
// touch) is not instantiated for it (tests/browser_places.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <sstream>
#include <thread>
#include <tuple>

#include "driver/scene_facts.h"
#include "tests/browser_places.h"

namespace {

constexpr int exitWaitMs = 5000;

Rgb woodTexel(int row, int column) {
    static const Texel wood = fileTexels(WOOD_PPM);
    return wood(row, column);
}

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// The page in one engine's place, opened by each case as `options` say. The suites below give
// the place (and their own parameter) to its constructor.
class Page : public testing::Test {
  protected:
    explicit Page(const Place &place) : place(place), page(placePage(place)) {}
    void SetUp() override {
        if (const std::string why = place.unavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
    // The viewer started in the page, its first frame drawn.
    Outcome open(const std::vector<std::string> &options) {
        for (const std::string &option : options) {
            openPageWith(*page, option);
        }
        viewer.backend = browserBackend(page);
        Launch launch;
        launch.program = place.program;
        const Outcome s = startViewer(viewer, launch);
        started = s.ok;
        return s;
    }
    void TearDown() override {
        if (started && stopped) {
            stopViewer(viewer); // what it wrote is the case's own business
        } else if (started) {
            expectStandardError(viewer, "");
        }
    }
    PageFacts facts() {
        return pageFacts(*page);
    }
    // Only the ended message shows: no canvas, no controls, no report.
    void expectOnlyTheEndShows() {
        const PageFacts f = facts();
        EXPECT_EQ(f.status, endedMessage);
        EXPECT_EQ(f.text, endedMessage) << "the page shows more than the end";
        EXPECT_FALSE(f.canvasShown) << "the canvas still shows after the end";
        EXPECT_FALSE(f.controlsShown) << "the controls still show after the end";
    }
    const Place &place;
    std::shared_ptr<BrowserPage> page;
    Viewer viewer;
    bool started = false;
    bool stopped = false; // the case ended the viewer abnormally on purpose
};

// A case over the browser places alone.
class PageIn : public Page, public testing::WithParamInterface<Place> {
  protected:
    PageIn() : Page(GetParam()) {}
};

// A case over the browser places and `Case`s: named PLACE_CASE, by the case's `name`.
template <typename Case>
std::string placeAndCase(const testing::TestParamInfo<std::tuple<Place, Case>> &info) {
    return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
}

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

class PageWithout : public Page, public testing::WithParamInterface<std::tuple<Place, Lacking>> {
  protected:
    PageWithout() : Page(std::get<0>(GetParam())) {}
    const Lacking &lack = std::get<1>(GetParam());
};

// No frame is drawn, so the page is taken as it is once loaded; it stops, with no page errors,
// in the teardown, also when a check here failed.
TEST_P(PageWithout, SaysWhatItNeedsAndShowsNoViewer) {
    openPageWith(*page, lack.option);
    viewer.backend = browserBackend(page);
    Launch launch;
    launch.program = place.program;
    const Outcome spawned = viewer.backend.spawn(launch);
    started = spawned.ok; // the teardown stops the page and holds it to no page errors
    ASSERT_TRUE(ok(spawned));
    ASSERT_TRUE(ok(waitForPageLoad(*page)));
    PageFacts f;
    ASSERT_TRUE(ok(readPageFacts(*page, f)));
    for (const char *part : lack.says) {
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
        EXPECT_TRUE(contains(line, lack.says[0])) << "a console line: " << line;
    }
    EXPECT_LE(count, lack.consoleLines) << "the console has:\n" << console;
}

INSTANTIATE_TEST_SUITE_P(Browser, PageWithout,
                         testing::Combine(testing::ValuesIn(browserPlaces()),
                                          testing::ValuesIn(lacking)),
                         placeAndCase<Lacking>);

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

class DesktopPage : public PageIn {};

TEST_P(DesktopPage, ControlsLineNamesTheFourControlsInOrderAndNothingElse) {
    ASSERT_TRUE(ok(open({})));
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
// does not scroll under the pointer, though it is taller than the window here (which still
// shows the whole canvas, as WebKit's screenshots are of the window). The teardown holds the
// console to no errors (no passive-listener complaint).
TEST_P(DesktopPage, WheelNotchIsAPressAndReleaseAndScrollsNothing) {
    ASSERT_TRUE(ok(open({"viewport 640 560"})));
    ASSERT_TRUE(facts().pageTaller) << "the page fits the window: it has nothing to scroll";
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

TEST_P(DesktopPage, EscLeavesOnlyTheEndMessage) {
    ASSERT_TRUE(ok(open({})));
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, exitWaitMs));
    expectOnlyTheEndShows();
}

// After a failed renderer check the report stays, the controls go, and ESC claims no clean end.
TEST_P(DesktopPage, FailedRendererCheckStaysTheOneStateShown) {
    ASSERT_TRUE(ok(open({})));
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

INSTANTIATE_TEST_SUITE_P(Browser, DesktopPage, testing::ValuesIn(browserPlaces()), placeName);

class PhonePage : public PageIn {};

// A drag with one finger, from `from` to `to` in steps of `step` drawing-area pixels.
Outcome touchDrag(BrowserPage &page, Point from, Point to, int step) {
    Outcome s = touchCanvas(page, "start", from.x, from.y);
    for (int y = from.y; s && y != to.y;) {
        y = to.y > y ? std::min(y + step, to.y) : std::max(y - step, to.y);
        s = touchCanvas(page, "move", to.x, y);
    }
    return s ? touchCanvas(page, "end") : s;
}

TEST_P(PhonePage, CanvasFitsTheScreenAndKeepsItsDrawingBuffer) {
    ASSERT_TRUE(ok(open({"phone"})));
    const PageFacts f = facts();
    EXPECT_EQ(f.canvasWidth, facts::windowSide);
    EXPECT_EQ(f.canvasHeight, facts::windowSide);
    // Laid out at the phone's own width (the driver's phone is 390 CSS pixels wide), not at
    // the 980 px a phone gives a page that does not ask for its device's width.
    EXPECT_EQ(f.pageWidth, 390) << "the page is laid out wider than the phone's screen";
    EXPECT_LE(f.boxWidth, f.pageWidth) << "the canvas is wider than the screen";
    EXPECT_EQ(f.boxHeight, f.boxWidth) << "the canvas is shown out of shape";
    EXPECT_FALSE(f.pageWider) << "the page scrolls sideways";
    EXPECT_TRUE(f.controlsShown);
}

// Positions are drawing-buffer pixels whatever the canvas's box, so a drag down over the whole
// canvas backs the camera as far as the zoom rule gives for the buffer's pixels; every move
// counts, the last one before the finger lifts too. The frame is checked at a desktop's width,
// where the canvas shows its buffer pixel for pixel.
TEST_P(PhonePage, TouchDragOverTheCanvasZoomsAsFarAsOnADesktop) {
    const Point from = {250, 10}, to = {250, 490};
    const std::vector<Probe> probes =
        frameProbesAt(facts::zoomedDistance(facts::startDistance, to.y - from.y));
    ASSERT_TRUE(ok(open({"phone"})));
    ASSERT_TRUE(ok(touchDrag(*page, from, to, 60)));
    ASSERT_TRUE(ok(resizePage(*page, 640, 844)));
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, probes, woodTexel, place.channelTolerance));
}

INSTANTIATE_TEST_SUITE_P(Browser, PhonePage, testing::ValuesIn(phonePlaces()), placeName);

// The browser may cancel a touch (a call comes in, say): the finger's button is released, so
// the mouse moving afterwards, no button down, zooms nothing.
class CancelledTouch : public PageIn {};

TEST_P(CancelledTouch, ReleasesTheButton) {
    ASSERT_TRUE(ok(open({"phone"})));
    Frame first, zoomed;
    ASSERT_TRUE(ok(settledFrame(viewer, first)));
    ASSERT_TRUE(ok(touchCanvas(*page, "start", 250, 100)));
    ASSERT_TRUE(ok(touchCanvas(*page, "move", 250, 200)));
    ASSERT_TRUE(ok(changedFrame(viewer, first, zoomed))) << "the touch drag did not zoom";
    ASSERT_TRUE(ok(touchCanvas(*page, "cancel")));
    ASSERT_TRUE(ok(movePointer(viewer, 250, 400)));
    EXPECT_TRUE(ok(unchangedFrame(viewer, zoomed))) << "a move after the cancelled touch zoomed";
}

INSTANTIATE_TEST_SUITE_P(Browser, CancelledTouch, testing::ValuesIn(touchCancellingPlaces()),
                         placeName);

// The buttons under the canvas do what the p key, a right click and ESC do: tapped on a phone,
// clicked on a desktop.
struct Layout {
    const char *name;
    std::vector<std::string> options;
};

// Each place on a desktop, and those that can be one on a phone too.
std::vector<std::tuple<Place, Layout>> controlCases() {
    std::vector<std::tuple<Place, Layout>> cases;
    for (const Place &place : browserPlaces()) {
        cases.emplace_back(place, Layout{"Desktop", {}});
    }
    for (const Place &place : phonePlaces()) {
        cases.emplace_back(place, Layout{"Phone", {"phone"}});
    }
    return cases;
}

void PrintTo(const Layout &layout, std::ostream *out) {
    *out << layout.name;
}

class PageControl : public Page, public testing::WithParamInterface<std::tuple<Place, Layout>> {
  protected:
    PageControl() : Page(std::get<0>(GetParam())) {}
    void SetUp() override {
        Page::SetUp();
        if (!IsSkipped()) {
            ASSERT_TRUE(ok(open(std::get<1>(GetParam()).options)));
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

INSTANTIATE_TEST_SUITE_P(Browser, PageControl, testing::ValuesIn(controlCases()),
                         placeAndCase<Layout>);

} // namespace
