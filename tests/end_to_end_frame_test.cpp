// The real simple-demo's first frame, probed where the scene's geometry says what must show: this
// covers what start-up asks of the toolkit (a window with a depth buffer among it).
#include <gtest/gtest.h>

#include "tests/support/fixture_texture.h"
#include "tests/support/gl_window.h"
#include "tests/support/scene_probes.h"
#include "tests/support/viewer_checks.h"
#include "tests/support/viewer_process.h"

namespace {

TEST(EndToEndFrame, FirstFrameShowsWhatTheGeometryPredicts) {
    const std::vector<Probe> &probes = firstFrameProbes();
    const std::string dir = makeTempDir();
    writeFixtureTexture(dir);

    Viewer viewer;
    ASSERT_TRUE(startViewer(viewer, SIMPLE_DEMO, dir));
    const Geometry geometry = windowGeometry(viewer);
    Pixels frame;
    const testing::AssertionResult grabbed = settledFrame(viewer, frame);
    EXPECT_EQ(stopViewer(viewer), "");
    ASSERT_TRUE(grabbed);
    ASSERT_EQ(geometry.width, 500);
    ASSERT_EQ(geometry.height, 500);
    expectProbes(
        probes, [&](int column, int row) { return pixelAt(frame, 500, column, row); },
        fixtureTexel);
}

} // namespace
