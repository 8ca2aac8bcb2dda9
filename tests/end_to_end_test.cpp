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

TEST_P(SlowWindowManager, DragsWaitForEachPressToBePassedOn) {
    const pid_t openbox = openboxProcess();
    if (openbox < 0) {
        GTEST_SKIP() << "no openbox on this display (make test's window-manager pass has one)";
    }
    ASSERT_TRUE(start(makeTempDir()));
    Frame first, zoomed;
    ASSERT_TRUE(ok(grabFrame(viewer, first)));
    ASSERT_EQ(kill(openbox, SIGSTOP), 0);
    std::thread resume([openbox] {
        pauseMs(500);
        kill(openbox, SIGCONT);
    });
    const Outcome down = drag(viewer, 1, {250, 100}, {250, 300}, 50);
    resume.join();
    ASSERT_TRUE(ok(down));
    ASSERT_TRUE(ok(drag(viewer, 1, {250, 400}, {250, 350}, 50)));
    ASSERT_TRUE(ok(changedFrame(viewer, first, zoomed)));
    const double distance =
        facts::zoomedDistance(facts::zoomedDistance(facts::startDistance, 200), -50);
    ASSERT_NO_FATAL_FAILURE(
        expectWindowShows(viewer, frameProbesAt(distance), wood, place.channelTolerance));
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, place.exitWaitMs));
}

INSTANTIATE_TEST_SUITE_P(Native, SlowWindowManager, testing::Values(nativePlace()), placeName);

} // namespace
