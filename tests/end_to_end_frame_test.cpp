// The real simple-demo's first frame, probed where the scene's geometry says what must show: this
// covers what start-up asks of the toolkit (a window with a depth buffer among it).
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <cstdio>
#include <unistd.h>

#include "fixture_texture.h"
#include "gl_window.h"
#include "scene_probes.h"
#include "viewer_process.h"

namespace {

// The probes need the toolkit's teapot, measured in a rendering context of this process; the
// window used for that goes before the viewer's opens.
std::vector<Probe> firstFrameProbes() {
    openTestWindow(64, 64);
    std::vector<Probe> probes = sceneProbes(2.0, 500, 500, -0.5);
    glutDestroyWindow(glutGetWindow());
    pumpEvents();
    return probes;
}

TEST(EndToEndFrame, FirstFrameShowsWhatTheGeometryPredicts) {
    const std::vector<Probe> probes = firstFrameProbes();
    const std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    writeFixtureTexture(dir);

    Viewer viewer = startViewer(SIMPLE_DEMO, dir);
    const bool windowAppeared = viewer.window != 0;
    std::vector<unsigned char> frame;
    Geometry geometry = {0, 0, 0, 0};
    if (windowAppeared) {
        geometry = windowGeometry(viewer);
        frame = settledFrame(viewer);
    }
    const std::string errors = stopViewer(viewer);
    std::remove((dir + "/wood.ppm").c_str());
    rmdir(dir.c_str());

    ASSERT_TRUE(windowAppeared) << "no window titled \"Simple Demo\" appeared";
    EXPECT_EQ(errors, "");
    ASSERT_EQ(geometry.width, 500);
    ASSERT_EQ(geometry.height, 500);
    ASSERT_EQ(frame.size(), 500u * 500u * 3u) << "the window's pixels could not be read";
    expectProbes(
        probes, [&](int column, int row) { return pixelAt(frame, 500, column, row); },
        fixtureTexel);
}

} // namespace
