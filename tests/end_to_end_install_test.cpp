// The real simple-demo laid out as an installed tree (bin/ and share/simple-demo/) in a
// temporary folder and started from an empty folder: it finds its texture from its own
// location, also after the tree has moved, while a wood.ppm in the working directory or beside
// the binary comes first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "case_name.h"
#include "fixture_texture.h"
#include "gl_window.h"
#include "view_math.h"
#include "viewer_process.h"

namespace {

namespace fs = std::filesystem;

const fs::path program = SIMPLE_DEMO;
const fs::path woodFile = WOOD_PPM;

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

// The texel of the project's wood texture at a board point; its header is "P6\n256 256\n255\n".
Rgb woodTexel(int row, int column) {
    std::ifstream in(woodFile, std::ios::binary);
    std::string line;
    for (int i = 0; i < 3; ++i) {
        std::getline(in, line);
    }
    in.seekg((row * 256 + column) * 3, std::ios::cur);
    unsigned char rgb[3] = {};
    in.read(reinterpret_cast<char *>(rgb), 3);
    return {rgb[0], rgb[1], rgb[2]};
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

    ASSERT_TRUE(startViewer(viewer, (prefix / "bin/simple-demo").string(), empty.string()));
    Pixels frame;
    ASSERT_TRUE(grabFrame(viewer, frame));

    // Board points near the centre, each seen through the centre of the pixel it lands on.
    for (Vec3 p : {Vec3{0.0, 0.0, 0.0}, {0.2, -0.25, 0.0}, {-0.3, 0.2, 0.0}}) {
        const WindowPoint w = project(p, 2.0, 500, 500);
        const int x = static_cast<int>(w.x), y = static_cast<int>(w.y);
        const Vec3 b = boardPointAt(pixelCentre(x, y), 2.0, 500, 500);
        const int row = static_cast<int>((b.y + 0.5) * 256);
        const int column = static_cast<int>((b.x + 0.5) * 256);
        const Rgb expected =
            c.fixture == Fixture::nowhere ? woodTexel(row, column) : fixtureTexel(row, column);
        EXPECT_EQ(pixelAt(frame, 500, x, y), expected) << "pixel " << x << ", " << y;
    }
    EXPECT_EQ(stopViewer(viewer), "");
}

INSTANTIATE_TEST_SUITE_P(Layouts, InstalledLayout, testing::ValuesIn(layoutCases),
                         [](const testing::TestParamInfo<LayoutCase> &info) {
                             return caseName(info.param.label);
                         });

} // namespace
