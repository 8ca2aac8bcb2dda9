// The native viewer in the X server, with or without a window manager: every shared
// end-to-end suite (tests/shared_end_to_end_test.cpp) runs on it, and so do the driver's own
// checks against a window manager that is slow to answer.
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

#include "driver/scene_facts.h"
#include "tests/support/place.h"
#include "tests/support/test_folder.h"
#include "tests/support/window_manager.h"

namespace {

Place nativePlace() {
    Place p;
    p.name = "native";
    p.backend = [](const std::vector<std::string> &wrapper) { return x11Backend(wrapper); };
    p.program = SIMPLE_DEMO;
    p.wood = WOOD_PPM;
    return p; // the renderer the probes were worked out with: the first frame is exact
}

INSTANTIATE_TEST_SUITE_P(Native, PlaceRun, testing::Values(nativePlace()), placeName);
INSTANTIATE_TEST_SUITE_P(Native, PlaceFiles, testing::Values(nativePlace()), placeName);
INSTANTIATE_TEST_SUITE_P(Native, PlaceWindow, testing::Values(nativePlace()), placeName);
INSTANTIATE_TEST_SUITE_P(Native, PlaceFramedByX, testing::Values(nativePlace()), placeName);
INSTANTIATE_TEST_SUITE_P(Native, PlaceDescriptors, testing::Values(nativePlace()), placeName);

// A window manager that focuses on a click holds the pointer still from each press until it
// has handled the press; the pointer input sent meanwhile reaches the viewer where the pointer
// is once it is let go, so the press of a second drag would land where the second drag ends.
// With the window manager held up for a moment, as on a loaded machine, two drags in a row
// each zoom by their own movement.
class SlowWindowManager : public PlaceRun {};

// A drag down by 200 pixels whose press comes while openbox is stopped, for half a second,
// then a drag up by 50.
Outcome twoDragsWithOpenboxHeldUp(Viewer &viewer, pid_t openbox) {
    if (kill(openbox, SIGSTOP) != 0) {
        return failed("openbox could not be stopped");
    }
    const bool stopped = waitUntil(5000, [openbox] { return processStopped(openbox); });
    std::thread resume([openbox] {
        pauseMs(500);
        kill(openbox, SIGCONT);
    });
    const Outcome down = stopped ? drag(viewer, 1, {250, 100}, {250, 300}, 50)
                                 : failed("openbox had not stopped 5 s after SIGSTOP");
    resume.join();
    return down ? drag(viewer, 1, {250, 400}, {250, 350}, 50) : down;
}

// The X server lets go of the input it kept back at a moment of its own, and in some runs
// early enough for the second drag to come through whole: three rounds, each checked.
TEST_P(SlowWindowManager, DragsWaitForEachPressToBePassedOn) {
    const pid_t openbox = openboxProcess();
    if (openbox < 0) {
        GTEST_SKIP() << "no openbox on this display (make test's window-manager pass has one)";
    }
    ASSERT_TRUE(start(makeTempDir()));
    Frame before, after;
    ASSERT_TRUE(ok(grabFrame(viewer, after)));
    double distance = facts::startDistance;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        before = after;
        ASSERT_TRUE(ok(twoDragsWithOpenboxHeldUp(viewer, openbox)));
        ASSERT_TRUE(ok(changedFrame(viewer, before, after)));
        distance = facts::zoomedDistance(facts::zoomedDistance(distance, 200), -50);
        ASSERT_NO_FATAL_FAILURE(
            expectWindowShows(viewer, frameProbesAt(distance), wood, place.channelTolerance));
    }
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, place.exitWaitMs));
}

INSTANTIATE_TEST_SUITE_P(Native, SlowWindowManager, testing::Values(nativePlace()), placeName);

} // namespace
