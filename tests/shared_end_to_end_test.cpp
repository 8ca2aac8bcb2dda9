// The end-to-end checks every place shares, each written once over the places (see
// tests/support/place.h): the real viewer started there, driven by real key and pointer
// events, its frames read back and held to the view math and to the native viewer's. Each
// place's own file instantiates the suites whose behaviour it has.
#include <gtest/gtest.h>

#include <iostream>

#include "driver/scene_facts.h"
#include "tests/support/fixture_texture.h"
#include "tests/support/place.h"
#include "tests/support/test_folder.h"

namespace {

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PlaceFiles);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PlaceWindow);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PlaceFramedByX);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PlaceDescriptors);

// Started in an empty folder, the viewer finds the wood it ships with and draws the native
// viewer's first frame, within the place's tolerance, where the view math puts everything.
TEST_P(PlaceRun, FirstFrameIsTheNativeOneWithTheWoodItShipsWith) {
    const std::vector<Probe> &probes = firstFrameProbes();
    const Frame native = nativeFirstFrame(SIMPLE_DEMO, WOOD_DIR);
    ASSERT_FALSE(native.empty()) << "no native first frame to compare with";
    ASSERT_TRUE(start(makeTempDir()));
    ASSERT_NO_FATAL_FAILURE(
        expectFrameLike(viewer, native, place.channelTolerance, place.differingShare));
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, probes, wood, place.channelTolerance));
    Frame frame;
    ASSERT_TRUE(ok(grabFrame(viewer, frame)));
    std::cout << "first frame (" << place.name << "): " << differingPixels(frame, native)
              << " pixels differ from the native build's\n";
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, place.exitWaitMs));
}

// Shift-p, a and space change nothing; p starts the slide, which keeps moving, and a second p
// stops it.
TEST_P(PlaceRun, PStartsAndStopsTheSlideAndOtherKeysDoNothing) {
    ASSERT_TRUE(start(makeTempDir()));
    Frame first, moved, moving, stopped;
    ASSERT_TRUE(ok(settledFrame(viewer, first)));
    for (const Key &key : {Key{"p", true}, Key{"a"}, Key{"space"}}) {
        ASSERT_TRUE(ok(pressKey(viewer, key)));
        EXPECT_TRUE(ok(unchangedFrame(viewer, first)))
            << "key " << key.name << (key.shift ? " with shift" : "");
    }
    ASSERT_TRUE(ok(pressKey(viewer, {"p"})));
    ASSERT_TRUE(ok(changeFrom(viewer, first, moved))) << "p did not start the slide";
    ASSERT_TRUE(ok(changeFrom(viewer, moved, moving))) << "the slide stopped by itself";
    ASSERT_TRUE(ok(pressKey(viewer, {"p"})));
    EXPECT_TRUE(ok(settledFrame(viewer, stopped))) << "a second p did not stop the slide";
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, place.exitWaitMs));
}

TEST_P(PlaceRun, EscQuitsWhileTheSlideRuns) {
    ASSERT_TRUE(start(makeTempDir()));
    ASSERT_NO_FATAL_FAILURE(expectEscQuitsWhileTheSlideRuns(viewer, place.exitWaitMs));
}

// Two 50-pixel moves down with the left button back the camera away by the zoom rule for 100: a
// motion dropped or applied late ends elsewhere. A right click puts the first frame back.
TEST_P(PlaceRun, DragZoomsByTheZoomRuleAndARightClickRestores) {
    const std::vector<Probe> backedAway =
        frameProbesAt(facts::zoomedDistance(facts::startDistance, 100));
    ASSERT_TRUE(start(makeTempDir()));
    Frame first, zoomedOut, restored;
    ASSERT_TRUE(ok(settledFrame(viewer, first)));
    ASSERT_TRUE(ok(drag(viewer, 1, {250, 200}, {250, 300}, 50)));
    ASSERT_TRUE(ok(changedFrame(viewer, first, zoomedOut))) << "after dragging down";
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, backedAway, wood, place.channelTolerance));
    ASSERT_TRUE(ok(clickButton(viewer, 3)));
    ASSERT_TRUE(ok(changedFrame(viewer, zoomedOut, restored))) << "after the right click";
    EXPECT_EQ(differingPixels(restored, first), 0)
        << "the right click did not restore the start distance";
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, place.exitWaitMs));
}

// A real click moves a pixel or two: a right click with one pixel of jitter after a drag leaves
// the camera a pixel's zoom from the start, and a middle drag zooms from its own press, whatever
// came before.
TEST_P(PlaceRun, RightClickWithJitterAndMiddleDragZoomFromTheirPress) {
    const double jittered = facts::zoomedDistance(facts::startDistance, 1);
    const std::vector<Probe> afterJitter = frameProbesAt(jittered);
    const std::vector<Probe> afterMiddleDrag = frameProbesAt(facts::zoomedDistance(jittered, 40));
    ASSERT_TRUE(start(makeTempDir()));
    Frame before, after;
    ASSERT_TRUE(ok(grabFrame(viewer, before)));
    ASSERT_TRUE(ok(drag(viewer, 1, {250, 100}, {250, 400}, 50))); // ends at distance 3.5
    ASSERT_TRUE(ok(changedFrame(viewer, before, after)));

    before = after;
    ASSERT_TRUE(ok(drag(viewer, 3, {250, 100}, {250, 101}, 1)));
    ASSERT_TRUE(ok(changedFrame(viewer, before, after)));
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, afterJitter, wood, place.channelTolerance));

    // The last y seen with a button held is 101; the middle press is far below it.
    before = after;
    ASSERT_TRUE(ok(drag(viewer, 2, {250, 450}, {250, 490}, 10)));
    ASSERT_TRUE(ok(changedFrame(viewer, before, after)));
    ASSERT_NO_FATAL_FAILURE(
        expectWindowShows(viewer, afterMiddleDrag, wood, place.channelTolerance));
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, place.exitWaitMs));
}

// Far up, the distance floors at 0 and nothing may fail; the overshoot is not remembered: a drag
// down from there as long as the start distance takes the camera back there, the first frame.
TEST_P(PlaceRun, ZoomingPastTheCentreStopsThereAndBacksAwayAtOnce) {
    constexpr int centreToStart =
        static_cast<int>(facts::startDistance / facts::zoomPerPixel + 0.5);
    static_assert(50 + centreToStart < facts::windowSide, "the drag back must stay in the window");
    static_assert(facts::zoomedDistance(facts::startDistance, 10 - 480) == facts::zoomFloor,
                  "the drag up must pass 0");
    ASSERT_TRUE(start(makeTempDir()));
    Frame first, atTheOrigin, after;
    ASSERT_TRUE(ok(grabFrame(viewer, first)));
    ASSERT_TRUE(ok(drag(viewer, 1, {250, 480}, {250, 10}, 50))); // 470 px: past distance 0
    ASSERT_TRUE(ok(changedFrame(viewer, first, atTheOrigin)));
    EXPECT_TRUE(stillRunsAfter(viewer, settleSpanMs(viewer)))
        << "the viewer ended after zooming all the way in";
    ASSERT_TRUE(ok(drag(viewer, 1, {250, 50}, {250, 50 + centreToStart}, 50)));
    ASSERT_TRUE(ok(changedFrame(viewer, atTheOrigin, after)));
    EXPECT_EQ(differingPixels(after, first), 0) << "the drag down did not count from 0";
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, place.exitWaitMs));
}

// A wood.ppm in the working folder is taken before the one the viewer ships with; a fixture
// texture whose neighbouring texels all differ shows every probe's texel where the view puts it.
TEST_P(PlaceFiles, WoodInTheWorkingFolderWinsAndShowsWhereTheViewPutsIt) {
    const std::vector<Probe> &probes = firstFrameProbes();
    for (const Probe &p : boardProbes(probes)) {
        ASSERT_NE(fixtureTexel(p.texRow, p.texColumn), wood(p.texRow, p.texColumn))
            << "the probe " << p.label << " cannot tell the two textures apart";
    }
    const std::string folder = makeTempDir();
    writeFixtureTexture(folder);
    ASSERT_TRUE(start(folder));
    ASSERT_NO_FATAL_FAILURE(
        expectWindowShows(viewer, probes, fixtureTexel, place.channelTolerance));
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, place.exitWaitMs));
}

// A copy of the viewer with no texture anywhere: one line naming each place looked in, and a
// black board.
TEST_P(PlaceFiles, MissingTextureReportsOnceAndShowsABlackBoard) {
    const std::vector<Probe> board = boardProbes(firstFrameProbes());
    const std::string folder = makeTempDir();
    ASSERT_TRUE(start(folder, {}, copyAlone(place.program, folder)));
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, board, blackTexel, place.channelTolerance));
    expectedErrors = missingTextureReport(place.folderAsSeen(folder), place.lineEnd);
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, place.exitWaitMs));
}

// With an argument it does not know, the viewer still opens its 500 x 500 window and shows its
// wood.
TEST_P(PlaceWindow, UnknownOptionStillOpensTheWindowAtItsSize) {
    const std::vector<Probe> board = boardProbes(firstFrameProbes());
    ASSERT_TRUE(start(makeTempDir(), {"--no-such-option"}));
    Geometry g;
    ASSERT_TRUE(ok(windowGeometry(viewer, g)));
    EXPECT_EQ(g.width, facts::windowSide);
    EXPECT_EQ(g.height, facts::windowSide);
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, board, wood, place.channelTolerance));
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, place.exitWaitMs));
}

// The window's corner is asked for at (100, 100): a window manager puts its frame there, and the
// drawing area inside the frame; with none, the drawing area is there.
TEST_P(PlaceFramedByX, WindowCornerIsWhereItAskedToBe) {
    ASSERT_TRUE(start(makeTempDir()));
    Geometry g;
    ASSERT_TRUE(ok(windowGeometry(viewer, g)));
    EXPECT_EQ(g.x - g.frameLeft, 100);
    EXPECT_EQ(g.y - g.frameTop, 100);
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, place.exitWaitMs));
}

// What the window manager's close button does: the viewer ends as after ESC, saying nothing.
TEST_P(PlaceWindow, ClosingTheWindowEndsTheViewerCleanly) {
    ASSERT_TRUE(start(makeTempDir()));
    ASSERT_TRUE(ok(closeWindow(viewer)));
    ASSERT_NO_FATAL_FAILURE(expectEndsWithStatusZero(viewer, place.exitWaitMs));
}

// With standard error closed, the next file opened would take its number: the X connection, into
// which the missing texture's report would then be written. The viewer still shows its black
// board and quits on ESC.
TEST_P(PlaceDescriptors, RunsWithStandardErrorClosed) {
    const std::vector<Probe> board = boardProbes(firstFrameProbes());
    const std::string folder = makeTempDir();
    viewer.backend = place.backend({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&-"});
    ASSERT_TRUE(start(folder, {}, copyAlone(place.program, folder)));
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, board, blackTexel, place.channelTolerance));
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, place.exitWaitMs));
}

} // namespace
