#include "tests/support/viewer_checks.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <X11/keysym.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/wait.h>

#include "tests/support/gl_window.h"

namespace {

constexpr int side = 500; // the window's drawing area is side x side pixels

std::vector<Probe> measureFirstFrameProbes() {
    openTestWindow(64, 64);
    std::vector<Probe> probes = sceneProbes(2.0, side, side, -0.5);
    glutDestroyWindow(glutGetWindow());
    pumpEvents();
    return probes;
}

} // namespace

const std::vector<Probe> &firstFrameProbes() {
    static const std::vector<Probe> probes = measureFirstFrameProbes();
    return probes;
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
    const auto rgb = std::make_shared<std::vector<unsigned char>>(
        std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    EXPECT_EQ(rgb->size(), 256u * 256u * 3u) << "the texels of " << file;
    rgb->resize(256 * 256 * 3);
    return [rgb](int row, int column) { return pixelAt(*rgb, 256, column, row); };
}

Rgb blackTexel(int, int) {
    return {0, 0, 0};
}

std::string missingTextureReport(const std::string &folder, const char *lineEnd) {
    const std::string parent = folder.substr(0, folder.rfind('/'));
    return "wood.ppm: cannot open: No such file or directory (looked in the working directory, " +
           folder + " and " + parent + "/share/simple-demo); the board stays black" + lineEnd;
}

void expectWindowShows(const Viewer &viewer, const std::vector<Probe> &probes, const Texel &texel) {
    const Geometry g = windowGeometry(viewer);
    ASSERT_EQ(g.width, side);
    ASSERT_EQ(g.height, side);
    Pixels frame;
    ASSERT_TRUE(grabFrame(viewer, frame));
    ASSERT_FALSE(probes.empty()) << "no probes to check";
    expectProbes(
        probes, [&](int column, int row) { return pixelAt(frame, side, column, row); }, texel);
}

void expectPStartsAndStopsTheSlide(const Viewer &viewer) {
    Pixels first, now;
    ASSERT_TRUE(settledFrame(viewer, first));

    for (auto [keysym, shift] : {std::pair{XK_p, true}, {XK_a, false}, {XK_space, false}}) {
        pressKey(viewer, keysym, shift);
        pause(300);
        ASSERT_TRUE(grabFrame(viewer, now));
        EXPECT_TRUE(sameFrame(now, first)) << "key " << keysym << (shift ? " with shift" : "");
    }

    pressKey(viewer, XK_p);
    Pixels moving;
    ASSERT_TRUE(grabFrame(viewer, moving));
    pause(200);
    ASSERT_TRUE(grabFrame(viewer, now));
    EXPECT_TRUE(differentFrames(now, moving)) << "p did not start the slide";

    pressKey(viewer, XK_p);
    Pixels stopped;
    ASSERT_TRUE(settledFrame(viewer, stopped));
    pause(300);
    ASSERT_TRUE(grabFrame(viewer, now));
    EXPECT_TRUE(sameFrame(now, stopped)) << "a second p did not stop the slide";
}

void expectDragZoomsAndRightClickRestores(const Viewer &viewer) {
    Pixels first, zoomedOut, restored;
    ASSERT_TRUE(settledFrame(viewer, first));

    movePointer(viewer, 250, 200);
    pressButton(viewer, 1);
    for (int y = 220; y <= 400; y += 20) {
        movePointer(viewer, 250, y);
    }
    releaseButton(viewer, 1);
    ASSERT_TRUE(settledFrame(viewer, zoomedOut));
    EXPECT_LT(litPixels(zoomedOut), litPixels(first) * 3 / 4) << "dragging down did not back away";

    pressButton(viewer, 3);
    releaseButton(viewer, 3);
    ASSERT_TRUE(settledFrame(viewer, restored));
    EXPECT_TRUE(sameFrame(restored, first)) << "right click did not restore the start distance";
}

void expectEndsWithStatusZero(Viewer &viewer, int timeoutMs) {
    int status = 0;
    ASSERT_TRUE(waitForExit(viewer, timeoutMs, status));
    ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

void expectEscExitsCleanly(Viewer &viewer, int timeoutMs) {
    pressKey(viewer, XK_Escape);
    expectEndsWithStatusZero(viewer, timeoutMs);
}
