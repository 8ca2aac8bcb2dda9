// The real simple-demo laid out as an installed tree (bin/ and share/simple-demo/) in a
// temporary folder and started from an empty folder: it finds its texture from its own
// location, also after the tree has moved, while a wood.ppm in the working directory or beside
// the binary comes first.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/case_name.h"
#include "tests/support/fixture_texture.h"
#include "tests/support/gl_window.h"
#include "tests/support/viewer_checks.h"

namespace {

namespace fs = std::filesystem;

const fs::path program = SIMPLE_DEMO;
const std::string woodFile = WOOD_PPM;

enum class Fixture { nowhere, inWorkingDirectory, besideBinary };

struct LayoutCase {
    const char *label;
    Fixture fixture; // where a fixture texture is put besides the installed wood
    bool moveTree;   // the installed tree is moved to another folder before the start
};

const LayoutCase layoutCases[] = {
    {"installed texture", Fixture::nowhere, false},
    {"installed tree moved elsewhere", Fixture::nowhere, true},
    {"working directory wins over the installed texture", Fixture::inWorkingDirectory, false},
    {"beside the binary comes before the installed texture", Fixture::besideBinary, false},
};

void PrintTo(const LayoutCase &c, std::ostream *out) {
    *out << c.label;
}

class InstalledLayout : public testing::TestWithParam<LayoutCase> {
  protected:
    void TearDown() override {
        stopViewer(viewer);
    }
    // prefix/bin/simple-demo and prefix/share/simple-demo/wood.ppm, as `make install` lays them.
    void install(const fs::path &prefix) {
        fs::create_directories(prefix / "bin");
        fs::create_directories(prefix / "share/simple-demo");
        fs::copy_file(program, prefix / "bin/simple-demo");
        fs::copy_file(woodFile, prefix / "share/simple-demo/wood.ppm");
    }
    const fs::path scratch = makeTempDir(); // removed with all in it when the test ends
    Viewer viewer;
};

TEST_P(InstalledLayout, ShowsTheFirstTextureFoundAndPrintsNothing) {
    const LayoutCase &c = GetParam();
    const std::vector<Probe> probes = boardProbes(firstFrameProbes()); // before the viewer starts
    fs::path prefix = scratch / "prefix";
    const fs::path empty = scratch / "empty";
    install(prefix);
    fs::create_directory(empty);
    if (c.moveTree) {
        fs::rename(prefix, scratch / "moved");
        prefix = scratch / "moved";
    }
    if (c.fixture == Fixture::inWorkingDirectory) {
        writeFixtureTexture(empty.string());
    } else if (c.fixture == Fixture::besideBinary) {
        writeFixtureTexture((prefix / "bin").string());
    }

    Launch launch;
    launch.program = (prefix / "bin/simple-demo").string();
    launch.folder = empty.string();
    ASSERT_TRUE(ok(startViewer(viewer, launch)));
    const Texel texel = c.fixture == Fixture::nowhere ? fileTexels(woodFile) : fixtureTexel;
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, probes, texel));
    expectStandardError(viewer);
}

INSTANTIATE_TEST_SUITE_P(Layouts, InstalledLayout, testing::ValuesIn(layoutCases),
                         [](const testing::TestParamInfo<LayoutCase> &info) {
                             return caseName(info.param.label);
                         });

} // namespace
