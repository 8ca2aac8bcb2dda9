/*
 * Turns driver calls into checks that end-to-end tests share. Expected values come first: probes
 * computed from the scene facts, texel lookups read from a file or fixed at black, and the text of
 * the missing-texture report. The expect functions then drive a running viewer, grab its frame or
 * wait for its exit, and compare. Setup steps are asserted, so a failed grab or key press ends
 * that function before it compares stale data.
 */
#include "tests/support/viewer_checks.h"

#include <GL/freeglut.h>
#include <fstream>
#include <iterator>
#include <memory>

#include "driver/gl_window.h"
#include "driver/scene_facts.h"

namespace {

std::vector<Probe> measureFirstFrameProbes() {
    openTestWindow(64, 64);
    std::vector<Probe> probes =
        sceneProbes(facts::startDistance, facts::windowSide, facts::windowSide, facts::slideStart);
    // freeglut only queues the window for destruction here; it goes when events are next
    // processed, hence the pump after it.
    glutDestroyWindow(glutGetWindow());
    pumpEvents();
    return probes;
}

} // namespace

testing::AssertionResult ok(const Outcome &status) {
    if (status.ok) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << status.error;
}

const std::vector<Probe> &firstFrameProbes() {
    // The static local is measured on the first call only; later calls return a reference to the
    // same vector.
    static const std::vector<Probe> probes = measureFirstFrameProbes();
    return probes;
}

std::vector<Probe> frameProbesAt(double distance) {
    firstFrameProbes(); // measures the toolkit's teapot, once, in a window of this process
    return sceneProbes(distance, facts::windowSide, facts::windowSide, facts::slideStart);
}

std::vector<Probe> boardProbes(const std::vector<Probe> &probes) {
    std::vector<Probe> board;
    for (const Probe &p : probes) {
        if (p.onBoard) {
            board.push_back(p);
        }
    }
    return board;
}

Texel fileTexels(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    std::string header;
    for (int line = 0; line < 3; ++line) {
        std::getline(in, header); // "P6", "256 256", "255"
    }
    // Reading starts right after the third newline, at the first texel byte. Copies of the
    // returned function share this one buffer, which lives as long as the last of them.
    const auto rgb = std::make_shared<std::vector<unsigned char>>(
        std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    EXPECT_EQ(rgb->size(), 256u * 256u * 3u) << "the texels of " << file;
    // A short file has already failed the size check, but that check does not stop the function;
    // padding with zeros keeps every lookup inside the buffer.
    rgb->resize(256 * 256 * 3);
    return [rgb](int row, int column) { return pixelAt(*rgb, 256, column, row); };
}

Rgb blackTexel(int, int) {
    return {0, 0, 0};
}

std::string missingTextureReport(const std::string &folder, const char *lineEnd) {
    // The viewer prints control bytes in a path (a TMPDIR holding a newline) as '?'.
    std::string shown = folder;
    for (char &c : shown) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as control
        // bytes without the cast.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    // For /tmp/run the parent is /tmp, so the last place named is /tmp/share/simple-demo.
    const std::string parent = shown.substr(0, shown.rfind('/'));
    const std::string none = " (No such file or directory)";
    return "wood.ppm: no usable copy: working directory" + none + ", " + shown + none + ", " +
           parent + "/share/simple-demo" + none + "; the board stays black" + lineEnd;
}

void expectWindowShows(Viewer &viewer, const std::vector<Probe> &probes, const Texel &texel,
                       int channelTolerance) {
    Frame frame;
    ASSERT_TRUE(ok(grabFrame(viewer, frame)));
    ASSERT_EQ(frame.width, facts::windowSide);
    ASSERT_EQ(frame.height, facts::windowSide);
    ASSERT_FALSE(probes.empty()) << "no probes to check";
    expectProbes(
        probes, [&](int column, int row) { return frame.at(column, row); }, texel,
        channelTolerance);
}

void expectFrameLike(Viewer &viewer, const Frame &native, int channelTolerance,
                     double differingShare) {
    Frame frame;
    ASSERT_TRUE(ok(settledFrame(viewer, frame)));
    // A negative count means the sizes differ, so it must be ruled out before the upper limit,
    // which it would pass.
    const long differing = differingPixels(frame, native, channelTolerance);
    ASSERT_GE(differing, 0) << "the frames differ in size: " << frame.width << " x " << frame.height
                            << " against " << native.width << " x " << native.height;
    // The limit is rounded down: a share of 0.001 of 500 x 500 pixels allows 250.
    EXPECT_LE(differing, static_cast<long>(differingShare * native.width * native.height))
        << differing << " pixels are off by more than " << channelTolerance;
}

void expectEndsWithStatusZero(Viewer &viewer, int timeoutMs) {
    ASSERT_TRUE(ok(waitForExit(viewer, timeoutMs)));
    EXPECT_TRUE(exitedWithZero(viewer.exit)) << describeExit(viewer.exit);
}

void expectEscExitsCleanly(Viewer &viewer, int timeoutMs) {
    ASSERT_TRUE(ok(pressKey(viewer, {"Escape"})));
    expectEndsWithStatusZero(viewer, timeoutMs);
}

void expectEscQuitsWhileTheSlideRuns(Viewer &viewer, int timeoutMs) {
    Frame first, moving;
    // Taken before the key press, as the frame that movement is measured against.
    ASSERT_TRUE(ok(grabFrame(viewer, first)));
    ASSERT_TRUE(ok(pressKey(viewer, {"p"})));
    ASSERT_TRUE(ok(changeFrom(viewer, first, moving))) << "p did not start the slide";
    expectEscExitsCleanly(viewer, timeoutMs);
}

void expectStandardError(Viewer &viewer, const std::string &expected,
                         const std::function<std::string(const std::string &)> &ownLines) {
    EXPECT_EQ(ownLines(stopViewer(viewer).errors), expected);
}
