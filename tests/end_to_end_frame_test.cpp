// The real simple-demo's first frame, probed where the scene's geometry says what must show: this
// covers what start-up asks of the toolkit (a window with a depth buffer among it).
#include <gtest/gtest.h>

#include "driver/gl_window.h"
#include "tests/support/fixture_texture.h"
#include "tests/support/scene_probes.h"
#include "tests/support/test_folder.h"
#include "tests/support/viewer_checks.h"

namespace {

TEST(EndToEndFrame, FirstFrameShowsWhatTheGeometryPredicts) {
    const std::vector<Probe> &probes = firstFrameProbes();
    const std::string dir = makeTempDir();
    writeFixtureTexture(dir);

    Viewer viewer;
    Launch launch;
    launch.program = SIMPLE_DEMO;
    launch.folder = dir;
    ASSERT_TRUE(ok(startViewer(viewer, launch)));
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, probes, fixtureTexel));
    expectStandardError(viewer);
}

} // namespace
