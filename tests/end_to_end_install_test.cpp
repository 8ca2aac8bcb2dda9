// The real simple-demo laid out as an installed tree (bin/ and share/simple-demo/) in a
// temporary folder and started from an empty folder: it finds its texture from its own
// location, also after the tree has moved, while a wood.ppm in the working directory or beside
// the binary comes first. A copy that cannot be opened or read is passed over, and what is
// printed names each place with its own reason. Then the real install rules, run into a
// temporary folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "driver/gl_window.h"
#include "driver/process.h"
#include "tests/support/case_name.h"
#include "tests/support/fixture_texture.h"
#include "tests/support/test_folder.h"
#include "tests/support/viewer_checks.h"

namespace {

namespace fs = std::filesystem;

const fs::path program = SIMPLE_DEMO;
const std::string woodFile = WOOD_PPM;

// What lies at a place's wood.ppm.
enum class Put { nothing, wood, fixture, shortFixture, directory, selfLink };

constexpr int shortBytes = 100; // the pixel bytes a short fixture holds

struct LayoutCase {
    const char *label;
    Put working, beside, installed; // in the working directory, bin/ and share/simple-demo/
    Put shown;                      // the texture the board shows: nothing for black
    // All of standard error; {bin} and {data} stand for the tree's two folders as printed.
    const char *report;
    bool moveTree = false;             // the tree is moved to another folder before the start
    const char *prefixName = "prefix"; // the tree's top folder
};

const LayoutCase layoutCases[] = {
    {"installed texture", Put::nothing, Put::nothing, Put::wood, Put::wood, ""},
    {"installed tree moved elsewhere", Put::nothing, Put::nothing, Put::wood, Put::wood, "", true},
    {"working directory wins over the installed texture", Put::fixture, Put::nothing, Put::wood,
     Put::fixture, ""},
    {"beside the binary comes before the installed texture", Put::nothing, Put::fixture, Put::wood,
     Put::fixture, ""},
    {"a directory in the working directory is passed over", Put::directory, Put::nothing, Put::wood,
     Put::wood,
     "wood.ppm: cannot read working directory/wood.ppm (Is a directory); using "
     "{data}/wood.ppm\n"},
    {"a directory in the working directory and no copy further on", Put::directory, Put::nothing,
     Put::nothing, Put::nothing,
     "wood.ppm: no usable copy: working directory (Is a directory), {bin} (No such file or "
     "directory), {data} (No such file or directory); the board stays black\n"},
    {"each copy passed over gives its own reason", Put::directory, Put::selfLink, Put::wood,
     Put::wood,
     "wood.ppm: cannot read working directory/wood.ppm (Is a directory), {bin}/wood.ppm (Too "
     "many levels of symbolic links); using {data}/wood.ppm\n"},
    {"an unusable copy beside the binary gives its own reason", Put::nothing, Put::selfLink,
     Put::nothing, Put::nothing,
     "wood.ppm: no usable copy: working directory (No such file or directory), {bin} (Too many "
     "levels of symbolic links), {data} (No such file or directory); the board stays black\n"},
    {"a short copy beside the binary is named in its message", Put::nothing, Put::shortFixture,
     Put::wood, Put::shortFixture,
     "{bin}/wood.ppm: only 100 of 196608 bytes of pixel data; the rest stays black\n"},
    {"a short installed copy is named in its message", Put::nothing, Put::nothing,
     Put::shortFixture, Put::shortFixture,
     "{data}/wood.ppm: only 100 of 196608 bytes of pixel data; the rest stays black\n"},
    {"a folder named with a newline prints it as '?'", Put::nothing, Put::nothing, Put::nothing,
     Put::nothing,
     "wood.ppm: no usable copy: working directory (No such file or directory), {bin} (No such "
     "file or directory), {data} (No such file or directory); the board stays black\n",
     false, "new\nline"},
    {"a passed-over copy and the one used, in a folder named with a newline and DEL, on one line",
     Put::directory, Put::nothing, Put::wood, Put::wood,
     "wood.ppm: cannot read working directory/wood.ppm (Is a directory); using "
     "{data}/wood.ppm\n",
     false, "new\nline\177"},
};

void PrintTo(const LayoutCase &c, std::ostream *out) {
    *out << c.label;
}

// The fixture's first 100 pixel bytes: 33 whole pixels and the red of the 34th.
Rgb shortFixtureTexel(int row, int column) {
    const int at = (row * 256 + column) * 3;
    const Rgb t = fixtureTexel(row, column);
    return {at < shortBytes ? t.r : 0, at + 1 < shortBytes ? t.g : 0,
            at + 2 < shortBytes ? t.b : 0};
}

void writeShortFixture(const fs::path &file) {
    FILE *out = std::fopen(file.c_str(), "wb");
    std::fputs("P6\n256 256\n255\n", out);
    for (int at = 0; at < shortBytes; ++at) {
        const Rgb t = fixtureTexel(0, at / 3);
        std::fputc(at % 3 == 0 ? t.r : at % 3 == 1 ? t.g : t.b, out);
    }
    std::fclose(out);
}

void put(Put what, const fs::path &file) {
    switch (what) {
    case Put::nothing:
        break;
    case Put::wood:
        fs::copy_file(woodFile, file);
        break;
    case Put::fixture:
        writeFixtureTexture(file.parent_path().string());
        break;
    case Put::shortFixture:
        writeShortFixture(file);
        break;
    case Put::directory:
        fs::create_directory(file);
        break;
    case Put::selfLink:
        fs::create_symlink(file.filename(), file);
        break;
    }
}

Texel texelsOf(Put shown) {
    switch (shown) {
    case Put::wood:
        return fileTexels(woodFile);
    case Put::fixture:
        return fixtureTexel;
    case Put::shortFixture:
        return shortFixtureTexel;
    default:
        return blackTexel;
    }
}

// A path as the viewer prints it: control bytes as '?'.
std::string printed(std::string path) {
    for (char &c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return path;
}

std::string expectedReport(std::string text, const fs::path &prefix) {
    for (const auto &[key, folder] : {std::pair{std::string("{bin}"), prefix / "bin"},
                                      {std::string("{data}"), prefix / "share/simple-demo"}}) {
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key)) {
            text.replace(at, key.size(), printed(folder.string()));
        }
    }
    return text;
}

class InstalledLayout : public testing::TestWithParam<LayoutCase> {
  protected:
    void TearDown() override {
        stopViewer(viewer);
    }
    const fs::path scratch = makeTempDir(); // removed with all in it when the test ends
    Viewer viewer;
};

TEST_P(InstalledLayout, ShowsTheFirstUsableTextureAndReportsWhatItPassedOver) {
    const LayoutCase &c = GetParam();
    const std::vector<Probe> probes = boardProbes(firstFrameProbes()); // before the viewer starts
    // prefix/bin/simple-demo and prefix/share/simple-demo/, as `make install` lays them out.
    fs::path prefix = scratch / c.prefixName;
    const fs::path empty = scratch / "empty";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/simple-demo");
    fs::create_directory(empty);
    fs::copy_file(program, prefix / "bin/simple-demo");
    if (c.moveTree) {
        fs::rename(prefix, scratch / "moved");
        prefix = scratch / "moved";
    }
    put(c.working, empty / "wood.ppm");
    put(c.beside, prefix / "bin/wood.ppm");
    put(c.installed, prefix / "share/simple-demo/wood.ppm");

    Launch launch;
    launch.program = (prefix / "bin/simple-demo").string();
    launch.folder = empty.string();
    ASSERT_TRUE(ok(startViewer(viewer, launch)));
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, probes, texelsOf(c.shown)));
    expectStandardError(viewer, expectedReport(c.report, prefix));
}

// The whole file, or "" with `there` false when it does not exist.
std::string contentOf(const fs::path &file, bool &there) {
    std::ifstream in(file, std::ios::binary);
    there = static_cast<bool>(in);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The project's own install rules, run by `cmake --install` into a folder of the test's own,
// give a tree whose viewer, started from an empty folder, shows the build's wood and prints
// nothing. cmake --install rewrites the build's install_manifest.txt, which `make uninstall`
// reads: it is put back as it was.
TEST(InstallRules, CmakeInstallGivesAViewerThatShowsItsWoodQuietly) {
    const std::vector<Probe> probes = boardProbes(firstFrameProbes());
    const fs::path scratch = makeTempDir();
    const fs::path prefix = scratch / "prefix";
    const fs::path empty = scratch / "empty";
    fs::create_directory(empty);
    const fs::path manifest = fs::path(BUILD_DIR) / "install_manifest.txt";
    bool hadManifest = false;
    const std::string before = contentOf(manifest, hadManifest);
    const int status =
        runQuietly({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", prefix.string()}, 120000);
    if (hadManifest) {
        std::ofstream(manifest, std::ios::binary | std::ios::trunc) << before;
    } else {
        fs::remove(manifest);
    }
    bool hasManifest = false;
    EXPECT_EQ(contentOf(manifest, hasManifest), before);
    EXPECT_EQ(hasManifest, hadManifest) << manifest;
    ASSERT_EQ(status, 0) << "cmake --install " << BUILD_DIR << " --prefix " << prefix;

    Viewer viewer;
    Launch launch;
    launch.program = (prefix / "bin/simple-demo").string();
    launch.folder = empty.string();
    ASSERT_TRUE(ok(startViewer(viewer, launch)));
    EXPECT_NO_FATAL_FAILURE(expectWindowShows(viewer, probes, fileTexels(woodFile)));
    expectStandardError(viewer, "");
    stopViewer(viewer);
}

INSTANTIATE_TEST_SUITE_P(Layouts, InstalledLayout, testing::ValuesIn(layoutCases),
                         [](const testing::TestParamInfo<LayoutCase> &info) {
                             return caseName(info.param.label);
                         });

} // namespace
