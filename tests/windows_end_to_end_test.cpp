// The Windows build, simple-demo.exe, run under Wine in the X server and driven by real key and
// pointer events: the same checks as the native viewer's, plus the DLLs it may need.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "driver/gl_window.h"
#include "driver/temp_root.h"
#include "tests/support/fixture_texture.h"
#include "tests/support/test_folder.h"
#include "tests/support/viewer_checks.h"

namespace {

namespace fs = std::filesystem;

const std::string exe = SIMPLE_DEMO_EXE;
const std::string exeWood = fs::path(SIMPLE_DEMO_EXE).parent_path().string() + "/wood.ppm";
constexpr const char *objdump = "x86_64-w64-mingw32-objdump";
constexpr int exitWaitMs = 10000; // Wine takes its time to tear a program down
// Wine's opengl32 hands the drawing to this machine's own Mesa, so the first frame is exact.
constexpr int firstFrameTolerance = 0;

// A Wine of our own for the whole run: a fresh prefix and Wine's server folder inside one
// temporary folder, a server that stays up between viewers, and nothing left afterwards.
class PrivateWine : public testing::Environment {
  public:
    void SetUp() override {
        // The probes are worked out in a window of this process. Opened while Wine's own
        // processes start, it holds up the first program's window by some ten seconds: it
        // comes and goes before them.
        firstFrameProbes();
        std::string error;
        runFolder = makeTempFolder(tempRoot(), "simple-demo-wine", error);
        ASSERT_FALSE(runFolder.empty()) << error;
        const std::string prefix = runFolder + "/prefix";
        // Wine keeps its server socket under TMPDIR (Debian) or /tmp/.wine-<uid> (upstream);
        // the first is inside the run folder, the second is looked after in TearDown.
        setenv("TMPDIR", runFolder.c_str(), 1);
        setenv("WINEPREFIX", prefix.c_str(), 1);
        setenv("WINEDEBUG", "-all", 1);
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1); // no offers to download Mono or Gecko
        upstreamServerFolder = "/tmp/.wine-" + std::to_string(getuid());
        hadUpstreamServerFolder = fs::exists(upstreamServerFolder);

        // A server that outlives each viewer by up to 20 s, started with no terminal output of
        // ours, so that no Wine process holds a viewer's standard error. Should the run be cut
        // short, it still ends by itself. It runs in the prefix folder.
        ASSERT_TRUE(fs::create_directory(prefix)) << "cannot make " << prefix;
        ASSERT_EQ(runQuietly({wineserver(), "-p20"}, 10000), 0) << "wineserver did not start";
        // Making the prefix takes Wine several seconds; afterwards a viewer starts quickly.
        ASSERT_EQ(runQuietly({onPath("wine"), "wineboot", "--init"}, 120000), 0)
            << "wineboot --init did not finish within 120 s";
        struct stat prefixStat = {};
        ASSERT_EQ(stat(prefix.c_str(), &prefixStat), 0) << "Wine made no prefix";
        std::ostringstream server;
        server << upstreamServerFolder << "/server-" << std::hex << prefixStat.st_dev << "-"
               << prefixStat.st_ino;
        upstreamServer = server.str();
    }

    void TearDown() override {
        if (runFolder.empty()) {
            return; // no prefix of ours: nothing to stop, and never the user's own Wine
        }
        EXPECT_EQ(runQuietly({wineserver(), "-k"}, 20000), 0) << "wineserver -k failed";
        EXPECT_EQ(runQuietly({wineserver(), "-w"}, 20000), 0) << "wineserver did not end";
        std::error_code ignored;
        if (!upstreamServer.empty()) {
            fs::remove_all(upstreamServer, ignored);
        }
        if (!hadUpstreamServerFolder) {
            fs::remove(upstreamServerFolder, ignored); // only if empty: another run may use it
        }
        EXPECT_GT(fs::remove_all(runFolder, ignored), 0u) << "cannot remove " << runFolder;
    }

    static std::string wineserver() {
        const std::string onPathServer = onPath("wineserver");
        return onPathServer.empty() ? "/usr/lib/wine/wineserver" : onPathServer;
    }

    std::string runFolder, upstreamServerFolder, upstreamServer;
    bool hadUpstreamServerFolder = false;
};

PrivateWine *wine = nullptr;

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

// The wood.ppm made beside the .exe.
Rgb exeWoodTexel(int row, int column) {
    static const Texel wood = fileTexels(exeWood);
    return wood(row, column);
}

class WineRun : public testing::Test {
  protected:
    // Starts the program under Wine and clicks into its window, so that keys reach it.
    [[nodiscard]] testing::AssertionResult start(const std::string &program,
                                                 const std::string &cwd) {
        Launch launch;
        launch.program = program;
        launch.folder = cwd;
        if (Outcome started = startViewer(viewer, launch); !started) {
            return ok(started) << " (the program under Wine: " << program << ")";
        }
        return ok(focusViewer(viewer));
    }
    // Started where a fixture texture lies, whose neighbouring texels all differ.
    [[nodiscard]] testing::AssertionResult startWithFixture() {
        const std::string cwd = makeTempDir();
        writeFixtureTexture(cwd);
        return start(exe, cwd);
    }
    void TearDown() override {
        expectStandardError(viewer, expectedErrors, afterFreeglutPair);
    }
    Viewer viewer = {x11Backend({onPath("wine")}), 0, {}};
    std::string expectedErrors; // besides freeglut's pair
};

// The same geometric probes as the native viewer's first frame: outlines, colours, board texels.
TEST_F(WineRun, FirstFrameMatchesTheViewMath) {
    const std::vector<Probe> &probes = firstFrameProbes();
    ASSERT_TRUE(startWithFixture());
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, probes, fixtureTexel, firstFrameTolerance));
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, exitWaitMs));
}

// Started in an empty folder, it reads the wood.ppm that sits beside the .exe.
TEST_F(WineRun, FindsTheWoodBesideTheExecutable) {
    const std::vector<Probe> board = boardProbes(firstFrameProbes());
    ASSERT_TRUE(start(exe, makeTempDir()));
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, board, exeWoodTexel, firstFrameTolerance));
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, exitWaitMs));
}

// Windows hands out its paths as UTF-16: a folder named outside ASCII must still be found.
TEST_F(WineRun, FindsTheTextureBesideItselfInAFolderNamedOutsideAscii) {
    const std::vector<Probe> board = boardProbes(firstFrameProbes());
    const std::string folder = makeTempDir() + "/Gr\u00fcn-\u6728";
    ASSERT_TRUE(fs::create_directory(folder));
    fs::copy_file(exe, folder + "/simple-demo.exe");
    writeFixtureTexture(folder);

    ASSERT_TRUE(start(folder + "/simple-demo.exe", makeTempDir()));
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, board, fixtureTexel, firstFrameTolerance));
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, exitWaitMs));
}

TEST_F(WineRun, MissingTextureReportsOnceAndShowsABlackBoard) {
    const std::vector<Probe> board = boardProbes(firstFrameProbes());
    const std::string folder = makeTempDir();
    const std::string copy = folder + "/simple-demo.exe";
    fs::copy_file(exe, copy);

    ASSERT_TRUE(start(copy, folder));
    ASSERT_NO_FATAL_FAILURE(expectWindowShows(viewer, board, blackTexel, firstFrameTolerance));
    expectedErrors = missingTextureReport("Z:" + folder, "\r\n");
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, exitWaitMs));
}

TEST_F(WineRun, PStartsAndStopsTheSlideAndOtherKeysDoNothing) {
    ASSERT_TRUE(startWithFixture());
    ASSERT_NO_FATAL_FAILURE(expectPStartsAndStopsTheSlide(viewer));
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, exitWaitMs));
}

TEST_F(WineRun, EscQuitsWhileTheSlideRuns) {
    ASSERT_TRUE(startWithFixture());
    ASSERT_NO_FATAL_FAILURE(expectEscQuitsWhileTheSlideRuns(viewer, exitWaitMs));
}

TEST_F(WineRun, DragZoomsAndRightClickRestoresTheFirstFrame) {
    ASSERT_TRUE(startWithFixture());
    ASSERT_NO_FATAL_FAILURE(expectDragZoomsAndRightClickRestores(viewer));
    ASSERT_NO_FATAL_FAILURE(expectEscExitsCleanly(viewer, exitWaitMs));
}

// Nothing but Windows' own DLLs: libgcc, libstdc++, the thread library and freeglut are inside.
TEST(WindowsExecutable, ImportsOnlySystemDlls) {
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

// Without the Windows build or Wine there is nothing to check: one line says so, and the
// exit status tells CTest the test was skipped.
int main(int argc, char **argv) {
    constexpr int skipped = 77;
    if (access(exe.c_str(), R_OK) != 0) {
        std::cout << "Wine checks skipped: no " << exe << " (make windows builds it)\n";
        return skipped;
    }
    if (onPath("wine").empty()) {
        std::cout << "Wine checks skipped: no wine command (apt-get install wine wine64)\n";
        return skipped;
    }
    testing::InitGoogleTest(&argc, argv);
    wine = new PrivateWine;
    testing::AddGlobalTestEnvironment(wine); // gtest owns it from here
    return RUN_ALL_TESTS();
}
