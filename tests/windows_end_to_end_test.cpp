// The Windows build, simple-demo.exe unpacked from its zip, run under Wine in the X server: the
// shared end-to-end suites, plus what only Windows has (its DLL imports, its UTF-16 paths).
// The run's private Wine is made once before these tests and removed after them by a CTest
// fixture (tests/support/wine-run.sh); each test only points Wine at it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string_view>
#include <unistd.h>

#include "driver/temp_root.h"
#include "tests/support/fixture_texture.h"
#include "tests/support/place.h"
#include "tests/support/screen_lane.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string exe = SIMPLE_DEMO_EXE;
constexpr const char *objdump = "x86_64-w64-mingw32-objdump";

// A copy of the prefix `made` at `own`: the system folders' DLLs, which Wine only reads, as hard
// links; the rest, the registry included, which a Wine server writes, as files of its own. Made
// under another name and renamed, so that a copy cut short is never taken for a whole one.
void copyPrefix(const fs::path &made, const fs::path &own) {
    const fs::path part = own.string() + ".part";
    fs::remove_all(part);
    fs::create_directories(part.parent_path());
    fs::copy(made, part, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    for (const char *dlls : {"drive_c/windows/system32", "drive_c/windows/syswow64"}) {
        if (fs::is_directory(made / dlls)) {
            fs::remove_all(part / dlls);
            fs::copy(made / dlls, part / dlls,
                     fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                         fs::copy_options::create_hard_links);
        }
    }
    fs::rename(part, own);
}

// The run's Wine, as tests/support/wine-run.sh made it: its prefix sits in a folder of the run's
// temporary root; Wine itself runs without TMPDIR (the backend below), so its server socket is
// in /tmp/.wine-UID. In a lane of the run's screens (tests/support/
// screen_lane.h) the checks use the lane's own Wine instead, a copy of that prefix beside it
// made by the lane's first Windows check (a lane runs one test at a time): no Wine server, nor
// the desktop it keeps, is shared by two screens.
std::string runsWineFolder() {
    const std::string made = tempRoot() + "/simple-demo-wine-run";
    const std::string lane = screenLane();
    if (lane.empty()) {
        return made;
    }
    const std::string own = tempRoot() + "/simple-demo-wine-" + lane;
    if (!fs::exists(own + "/prefix")) {
        copyPrefix(made + "/prefix", own + "/prefix");
    }
    return own;
}

void useTheRunsWine() {
    static const std::string folder = runsWineFolder();
    setenv("WINEPREFIX", (folder + "/prefix").c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1); // no offers to download Mono or Gecko
    // Its server kept up for 20 s after its last program, as the fixture starts the run's: a
    // check that follows another in the lane then never meets that server on its way out.
    std::string wineserver = onPath("wineserver");
    if (wineserver.empty()) {
        wineserver = "/usr/lib/wine/wineserver";
    }
    runQuietly({onPath("env"), "-u", "TMPDIR", wineserver, "-p20"}, 10000);
}

// What freeglut prints first under Wine, and native Windows does not: Wine's screen device
// context cannot be made for the display name freeglut asks for. The program name in it is
// freeglut's narrow argv[0], in whatever code page Wine gives the program.
constexpr std::string_view pairStart = "freeglut (";
constexpr std::string_view pairRest =
    "): fgPlatformInitialize: CreateDC failed, Screen size info may be incorrect\r\n"
    "This is quite likely caused by a bad '-display' parameter\r\n";

// Standard error after that pair, or all of it, marked, when it does not start with the pair.
std::string afterFreeglutPair(const std::string &errors) {
    const size_t nameEnd = errors.find(pairRest);
    const bool pair = errors.compare(0, pairStart.size(), pairStart) == 0 &&
                      nameEnd != std::string::npos &&
                      errors.find_first_of("\r\n") > nameEnd; // the name stays on the first line
    if (pair) {
        return errors.substr(nameEnd + pairRest.size());
    }
    return "(no CreateDC pair from freeglut) " + errors;
}

Place windowsPlace() {
    Place p;
    p.name = "wine";
    p.unavailable = [] {
        if (access(exe.c_str(), R_OK) != 0) {
            return "no " + exe + ": make windows builds the zip it is unpacked from";
        }
        if (onPath("wine").empty()) {
            return std::string("no wine command: apt-get install wine wine64");
        }
        return std::string();
    };
    p.backend = [](const std::vector<std::string> &wrapper) {
        useTheRunsWine();
        std::vector<std::string> prefix = wrapper;
        // Wine 10's programs (Debian 13) abort with "free(): invalid pointer" whenever TMPDIR
        // is set; Wine 8's (Debian 12) run either way.
        prefix.insert(prefix.end(), {onPath("env"), "-u", "TMPDIR", onPath("wine")});
        return x11Backend(prefix);
    };
    p.program = exe;
    p.wood = fs::path(exe).parent_path().string() + "/wood.ppm";
    // Wine's opengl32 hands the drawing to this machine's own Mesa: the first frame is exact.
    p.exitWaitMs = 10000; // Wine takes its time to tear a program down
    p.ownLines = afterFreeglutPair;
    p.folderAsSeen = [](const std::string &folder) { return "Z:" + folder; };
    p.lineEnd = "\r\n";
    return p;
}

INSTANTIATE_TEST_SUITE_P(Windows, PlaceRun, testing::Values(windowsPlace()), placeName);
INSTANTIATE_TEST_SUITE_P(Windows, PlaceFiles, testing::Values(windowsPlace()), placeName);
INSTANTIATE_TEST_SUITE_P(Windows, PlaceWindow, testing::Values(windowsPlace()), placeName);

// What only the Windows build has.
class WindowsOnly : public PlaceRun {};
INSTANTIATE_TEST_SUITE_P(Windows, WindowsOnly, testing::Values(windowsPlace()), placeName);

// Windows hands out its paths as UTF-16: a folder named outside ASCII must still be found.
TEST_P(WindowsOnly, FindsTheTextureBesideItselfInAFolderNamedOutsideAscii) {
    const std::vector<Probe> board = boardProbes(firstFrameProbes());
    const std::string folder = makeTempDir() + "/Gr\u00fcn-\u6728";
    ASSERT_TRUE(fs::create_directory(folder));
    fs::copy_file(exe, folder + "/simple-demo.exe");
    writeFixtureTexture(folder);

    ASSERT_TRUE(start(makeTempDir(), {}, folder + "/simple-demo.exe"));
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, board, fixtureTexel, place.channelTolerance));
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, place.exitWaitMs));
}

// The executable alone, read with mingw's objdump; no Wine needed.
class WindowsExecutable : public testing::Test {
  protected:
    void SetUp() override {
        if (access(exe.c_str(), R_OK) != 0) {
            GTEST_SKIP() << "no " << exe << ": make windows builds the zip it is unpacked from";
        }
    }
};

// Nothing but Windows' own DLLs: libgcc, libstdc++, the thread library and freeglut are inside.
TEST_F(WindowsExecutable, ImportsOnlySystemDlls) {
    const std::string command = std::string(objdump) + " -p '" + exe + "'";
    FILE *out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr) << "cannot run " << objdump;
    std::set<std::string> imports;
    char line[1024];
    while (std::fgets(line, sizeof line, out) != nullptr) {
        std::string text = line;
        const std::string marker = "DLL Name: ";
        const size_t at = text.find(marker);
        if (at != std::string::npos) {
            std::string name = text.substr(at + marker.size());
            name.erase(name.find_last_not_of(" \r\n") + 1);
            std::transform(name.begin(), name.end(), name.begin(), ::tolower);
            imports.insert(name);
        }
    }
    ASSERT_EQ(pclose(out), 0) << command << " failed";
    const std::set<std::string> system = {"advapi32.dll", "gdi32.dll",  "glu32.dll",
                                          "kernel32.dll", "msvcrt.dll", "opengl32.dll",
                                          "user32.dll",   "winmm.dll"};
    EXPECT_TRUE(imports.count("opengl32.dll") && imports.count("glu32.dll"));
    for (const std::string &name : imports) {
        EXPECT_TRUE(system.count(name)) << exe << " needs " << name << ", not a system DLL";
    }
}

} // namespace
