/*
 * Runs each shared test around one viewer process. SetUp skips or prepares the back end and the
 * expected texture, the test body calls start, and TearDown compares standard error with what the
 * test left in expectedErrors. The native reference frame comes from a separate viewer that is
 * started and stopped within a single call.
 */
#include "tests/support/place.h"

#include <filesystem>

std::string placeName(const testing::TestParamInfo<Place> &info) {
    return info.param.name;
}

const Frame &nativeFirstFrame(const std::string &nativeProgram, const std::string &woodFolder) {
    // Only the first call runs this: later calls get the same frame whatever their arguments, and
    // an empty one after a failure is not retried.
    static const Frame frame = [&] {
        Viewer native;
        Launch launch;
        launch.program = nativeProgram;
        launch.folder = woodFolder;
        Frame first;
        const Outcome started = startViewer(native, launch);
        EXPECT_TRUE(ok(started)) << "the native viewer, for its first frame";
        if (started) { // startViewer has waited for the first frame to hold
            EXPECT_TRUE(ok(grabFrame(native, first))) << "the native viewer's first frame";
        }
        EXPECT_EQ(stopViewer(native).errors, "") << "the native viewer's standard error";
        return first;
    }();
    return frame;
}

std::string copyAlone(const std::string &program, const std::string &folder) {
    namespace fs = std::filesystem;
    const fs::path copy = fs::path(folder) / fs::path(program).filename();
    fs::copy_file(program, copy);
    // Replaces the copied mode with 0755.
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return copy.string();
}

void PrintTo(const Place &place, std::ostream *out) {
    *out << place.name;
}

void PlaceRun::SetUp() {
    // The skip returns from SetUp at once, so backend is not called for a place that is
    // unavailable.
    if (const std::string why = place.unavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    firstFrameProbes(); // worked out in a window of this process, before any viewer starts
    // A test may replace this back end before start, as the closed-descriptor test does to add its
    // shell wrapper.
    viewer.backend = place.backend({});
    wood = fileTexels(place.wood);
}

void PlaceRun::TearDown() {
    // googletest calls TearDown even after a skip in SetUp, when no viewer was started.
    if (!IsSkipped()) {
        expectStandardError(viewer, expectedErrors, place.ownLines);
    }
}

testing::AssertionResult PlaceRun::start(const std::string &folder,
                                         const std::vector<std::string> &arguments,
                                         const std::string &program) {
    Launch launch;
    launch.program = program.empty() ? place.program : program;
    launch.folder = folder;
    launch.arguments = arguments;
    launch.windowWaitMs = place.windowWaitMs;
    if (Outcome started = startViewer(viewer, launch); !started) {
        return ok(started) << " (" << launch.program << ", " << place.name << ")";
    }
    return ok(focusViewer(viewer));
}
