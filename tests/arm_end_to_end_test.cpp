// A cross-built ARM package's viewer as a user of such a machine gets it: unpacked from the .deb
// and run under qemu over a userland of that architecture of exactly the package's Depends and
// Mesa's software driver (tools/cross/arch-userland.sh). It must find the package's own texture,
// draw the native build's first frame and answer keys and the mouse as the native viewer does.
// One executable per architecture is built from this file: CROSS_ARCH names the Debian
// architecture, CROSS_BUILD its build folder and QEMU the emulator that runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

#include "driver/gl_window.h"
#include "tests/support/case_name.h"
#include "tests/support/test_folder.h"
#include "tests/support/viewer_checks.h"

namespace {

namespace fs = std::filesystem;

const std::string userland = CROSS_BUILD "/userland";
const std::string packaged = CROSS_BUILD "/unpacked/usr/bin/simple-demo";
constexpr const char *emulator = QEMU;
// Under qemu the viewer runs 10 to 15 times slower; the driver's settle span follows its start.
constexpr int windowWaitMs = 120000;
constexpr int exitWaitMs = 30000;
// Mesa's llvmpipe built for ARM may round an edge otherwise than the native one: at most 250 of
// the first frame's 250,000 pixels may differ from the native build's.
constexpr double firstFrameShare = 250.0 / (500 * 500);

// The native build's first frame, with the wood.ppm made beside it.
void nativeFirstFrame(Frame &frame) {
    Viewer native;
    Launch launch;
    launch.program = SIMPLE_DEMO;
    launch.folder = WOOD_DIR;
    ASSERT_TRUE(ok(startViewer(native, launch))) << "(the native build)";
    ASSERT_TRUE(ok(settledFrame(native, frame))) << "(the native build)";
    ASSERT_NO_FATAL_FAILURE(expectStandardError(native));
}

class QemuRun : public testing::Test {
  protected:
    // Starts `program` under qemu in a fresh empty folder and clicks into its window.
    [[nodiscard]] testing::AssertionResult start(const std::string &program = packaged) {
        Launch launch;
        launch.program = program;
        launch.folder = makeTempDir();
        launch.windowWaitMs = windowWaitMs;
        if (Outcome started = startViewer(viewer, launch); !started) {
            return ok(started) << " (" << program << " under " << emulator << " -L " << userland
                               << ")";
        }
        return ok(focusViewer(viewer));
    }
    void TearDown() override {
        expectStandardError(viewer, expectedErrors);
    }
    Viewer viewer = {x11Backend({emulator, "-L", userland}), 0, {}};
    std::string expectedErrors;
};

// From an empty folder the texture can only come from the package's share/simple-demo.
TEST_F(QemuRun, FirstFrameIsTheNativeBuildsWithThePackagedWood) {
    const std::vector<Probe> &probes = firstFrameProbes();
    Frame native;
    ASSERT_NO_FATAL_FAILURE(nativeFirstFrame(native));
    ASSERT_TRUE(start());
    ASSERT_NO_FATAL_FAILURE(expectFrameLike(viewer, native, 0, firstFrameShare));
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, probes, fileTexels(WOOD_PPM)));
    Frame frame;
    ASSERT_TRUE(ok(grabFrame(viewer, frame)));
    std::cout << "first frame under qemu: " << differingPixels(frame, native)
              << " pixels differ from the native build's\n";
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, exitWaitMs));
}

// A copy of the binary with no share/simple-demo above it: the board stays black, one report.
TEST_F(QemuRun, MissingTextureReportsOnceAndShowsABlackBoard) {
    const std::vector<Probe> board = boardProbes(firstFrameProbes());
    const std::string folder = makeTempDir();
    fs::copy_file(packaged, folder + "/simple-demo");

    ASSERT_TRUE(start(folder + "/simple-demo"));
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, board, blackTexel));
    expectedErrors = missingTextureReport(folder, "\n");
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, exitWaitMs));
}

TEST_F(QemuRun, EscQuitsWhileTheSlideRuns) {
    ASSERT_TRUE(start());
    ASSERT_NO_FATAL_FAILURE(expectEscQuitsWhileTheSlideRuns(viewer, exitWaitMs));
}

// The shared input checks, each on a viewer of its own, ended with ESC.
struct InputCase {
    const char *label;
    void (*check)(Viewer &);
};

const InputCase inputCases[] = {
    {"p starts and stops the slide and other keys do nothing", expectPStartsAndStopsTheSlide},
    {"drag zooms and right click restores the first frame", expectDragZoomsAndRightClickRestores},
};

void PrintTo(const InputCase &c, std::ostream *out) {
    *out << c.label;
}

class QemuInput : public QemuRun, public testing::WithParamInterface<InputCase> {};

TEST_P(QemuInput, AnswersAsTheNativeViewerDoes) {
    ASSERT_TRUE(start());
    ASSERT_NO_FATAL_FAILURE(GetParam().check(viewer));
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, exitWaitMs));
}

INSTANTIATE_TEST_SUITE_P(Input, QemuInput, testing::ValuesIn(inputCases),
                         [](const testing::TestParamInfo<InputCase> &info) {
                             return caseName(info.param.label);
                         });

} // namespace

// Without the unpacked package and its userland there is nothing to check: one line says so,
// and the exit status tells CTest the test was skipped.
int main(int argc, char **argv) {
    if (access(packaged.c_str(), R_OK) != 0 || access(userland.c_str(), R_OK) != 0) {
        std::cout << CROSS_ARCH " checks under qemu skipped: no " << packaged << " or no "
                  << userland << " (make " CROSS_ARCH " builds the package, "
                  << "tools/cross/arch-userland.sh " CROSS_ARCH " unpacks both)\n";
        return 77;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
