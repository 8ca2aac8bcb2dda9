// The Windows build, simple-demo.exe, run under Wine in the X server and driven by real key and
// pointer events: the same checks as the native viewer's, plus the DLLs it may need.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture_texture.h"
#include "gl_window.h"
#include "view_math.h"
#include "viewer_process.h"

namespace {

namespace fs = std::filesystem;

const std::string exe = SIMPLE_DEMO_EXE;
const std::string exeWood = fs::path(SIMPLE_DEMO_EXE).parent_path().string() + "/wood.ppm";
constexpr const char *objdump = "x86_64-w64-mingw32-objdump";
constexpr double startDistance = 2.0;
constexpr int side = 500;
const Rgb black = {0, 0, 0};
const Rgb cyan = {0, 255, 255};

using Pixels = std::vector<unsigned char>;

// The command's full path from PATH, or "" when it is not there.
std::string onPath(const std::string &command) {
    const char *path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/" + command;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

// Runs a command with its output thrown away and waits up to `timeoutMs` for it to end;
// returns its wait status, or -1 when it did not end in time (it is then killed).
int runQuietly(const std::vector<std::string> &command, int timeoutMs) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        std::vector<char *> argv;
        for (const std::string &a : command) {
            argv.push_back(const_cast<char *>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return status;
        }
        pause(20);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// A Wine of our own for the whole run: a fresh prefix and Wine's server folder inside one
// temporary folder, a server that stays up between viewers, and nothing left afterwards.
class PrivateWine : public testing::Environment {
  public:
    void SetUp() override {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/simple-demo-wine-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a folder for Wine";
        runFolder = pattern;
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

// A fresh empty folder inside the run folder, removed with it.
std::string freshFolder() {
    std::string pattern = wine->runFolder + "/cwd-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : "";
}

// What freeglut prints first under Wine, and native Windows does not: Wine's screen device
// context cannot be made for the display name freeglut asks for. The program name in it is
// freeglut's narrow argv[0], in whatever code page Wine gives the program.
const std::regex
    freeglutUnderWine("freeglut \\([^\r\n]*\\): fgPlatformInitialize: CreateDC failed, "
                      "Screen size info may be incorrect\r\n"
                      "This is quite likely caused by a bad '-display' parameter\r\n");

// Standard error after that pair, or all of it, marked, when it does not start with the pair.
std::string afterFreeglutPair(const std::string &errors) {
    std::smatch match;
    if (std::regex_search(errors, match, freeglutUnderWine,
                          std::regex_constants::match_continuous)) {
        return match.suffix();
    }
    return "(no CreateDC pair from freeglut) " + errors;
}

Rgb pixel(const Pixels &frame, WindowPoint w) {
    return pixelAt(frame, side, static_cast<int>(w.x), static_cast<int>(w.y));
}

WindowPoint pixelOf(Vec3 p) {
    return project(p, startDistance, side, side);
}

// The texel of a 256 x 256 P6 file with a three-line header, at a row and column.
Rgb fileTexel(const std::string &file, int row, int column) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    for (int i = 0; i < 3; ++i) {
        std::getline(in, line);
    }
    in.seekg((row * 256 + column) * 3, std::ios::cur);
    unsigned char rgb[3] = {};
    in.read(reinterpret_cast<char *>(rgb), 3);
    return {rgb[0], rgb[1], rgb[2]};
}

// Board points that no cylinder or teapot hides from the starting camera.
std::vector<Vec3> openBoardPoints() {
    std::vector<Vec3> points;
    for (double x : {-0.1, 0.0, 0.1, 0.2}) {
        for (double y : {-0.45, -0.25, 0.0, 0.25, 0.45}) {
            points.push_back({x, y, 0.0});
        }
    }
    return points;
}

// Checks the texel seen at each pixel near the given board points against `texel(row, column)`,
// skipping pixels whose centre falls too close to a texel edge to call. Returns how many
// pixels were checked.
template <typename Texel>
int expectBoardTexels(const Pixels &frame, const std::vector<Vec3> &points, Texel texel) {
    int checked = 0;
    for (const Vec3 &p : points) {
        const WindowPoint w = pixelOf(p);
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const int column = static_cast<int>(w.x) + dx, row = static_cast<int>(w.y) + dy;
                const Vec3 b = boardPointAt(pixelCentre(column, row), startDistance, side, side);
                const double s = (b.x + 0.5) * 256.0, t = (b.y + 0.5) * 256.0;
                const double fs = s - std::floor(s), ft = t - std::floor(t);
                if (fs < 0.2 || fs > 0.8 || ft < 0.2 || ft > 0.8) {
                    continue;
                }
                EXPECT_EQ(pixelAt(frame, side, column, row),
                          texel(static_cast<int>(t), static_cast<int>(s)))
                    << "pixel (" << column << ", " << row << ") sees board point (" << b.x << ", "
                    << b.y << ")";
                ++checked;
            }
        }
    }
    return checked;
}

// Cyan pixels, and how far the farthest lies from a window point.
struct CyanSpread {
    long count;
    double farthest;
};

CyanSpread cyanAround(const Pixels &frame, WindowPoint centre) {
    CyanSpread spread = {0, 0.0};
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (pixelAt(frame, side, x, y) == cyan) {
                ++spread.count;
                spread.farthest =
                    std::max(spread.farthest, std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y));
            }
        }
    }
    return spread;
}

// Pixels that are not background: a rough measure of how big the scene is on screen.
long litPixels(const Pixels &frame) {
    long lit = 0;
    for (size_t i = 0; i + 2 < frame.size(); i += 3) {
        lit += (frame[i] | frame[i + 1] | frame[i + 2]) != 0;
    }
    return lit;
}

class WineRun : public testing::Test {
  protected:
    void start(const std::string &program, const std::string &cwd) {
        viewer = startViewer(onPath("wine"), cwd, {program});
        if (viewer.window == 0) {
            const std::string errors = stopViewer(viewer);
            viewer.stderrPipe = -1;
            FAIL() << "no window titled \"Simple Demo\" appeared under Wine; standard error:\n"
                   << errors;
        }
        movePointer(viewer, side / 2, side / 2); // keys go to the window under the pointer
    }
    // Started where a fixture texture lies, whose neighbouring texels all differ.
    void startWithFixture() {
        const std::string cwd = freshFolder();
        writeFixtureTexture(cwd);
        ASSERT_NO_FATAL_FAILURE(start(exe, cwd));
    }
    void TearDown() override {
        if (viewer.stderrPipe >= 0) {
            EXPECT_EQ(afterFreeglutPair(stopViewer(viewer)), expectedErrors);
        }
    }
    void expectEscExitsCleanly() {
        movePointer(viewer, side / 2, side / 2);
        pressKey(viewer, XK_Escape);
        const int status = waitForExit(viewer, 10000);
        ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    Viewer viewer = {-1, -1, nullptr, 0};
    std::string expectedErrors; // besides freeglut's pair
};

TEST_F(WineRun, FirstFrameMatchesTheViewMath) {
    ASSERT_NO_FATAL_FAILURE(startWithFixture());
    const Geometry g = windowGeometry(viewer);
    EXPECT_EQ(g.width, side);
    EXPECT_EQ(g.height, side);
    const Pixels frame = grabFrame(viewer);

    for (WindowPoint corner : {WindowPoint{0, 0}, {499, 0}, {0, 499}, {499, 499}}) {
        EXPECT_EQ(pixel(frame, corner), black) << corner.x << ", " << corner.y;
    }
    struct {
        const char *name;
        Vec3 axisMiddle;
        Rgb colour;
    } const cylinders[] = {
        {"yellow", {0.4, 0.4, 0.25}, {255, 255, 0}},
        {"red", {-0.4, 0.4, 0.25}, {255, 0, 0}},
        {"green", {-0.4, -0.4, 0.25}, {0, 255, 0}},
        {"blue", {0.4, -0.4, 0.25}, {0, 0, 255}},
    };
    for (const auto &c : cylinders) {
        EXPECT_EQ(pixel(frame, pixelOf(c.axisMiddle)), c.colour) << c.name;
    }
    EXPECT_GT(expectBoardTexels(frame, openBoardPoints(), fixtureTexel), 100);

    // The teapot (about 0.3 across) shows cyan only around where it starts, x = -0.5.
    const CyanSpread teapot = cyanAround(frame, pixelOf({-0.5, 0.0, 0.1}));
    EXPECT_GT(teapot.count, 500);
    EXPECT_LT(teapot.farthest, 120.0);
    expectEscExitsCleanly();
}

// Started in an empty folder, it reads the wood.ppm that sits beside the .exe.
TEST_F(WineRun, FindsTheWoodBesideTheExecutable) {
    ASSERT_NO_FATAL_FAILURE(start(exe, freshFolder()));
    const Pixels frame = grabFrame(viewer);
    EXPECT_GT(
        expectBoardTexels(frame, openBoardPoints(),
                          [](int row, int column) { return fileTexel(exeWood, row, column); }),
        100);
    expectEscExitsCleanly();
}

// Windows hands out its paths as UTF-16: a folder named outside ASCII must still be found.
TEST_F(WineRun, FindsTheTextureBesideItselfInAFolderNamedOutsideAscii) {
    const std::string folder = freshFolder() + "/Gr\u00fcn-\u6728";
    ASSERT_TRUE(fs::create_directory(folder));
    fs::copy_file(exe, folder + "/simple-demo.exe");
    writeFixtureTexture(folder);

    ASSERT_NO_FATAL_FAILURE(start(folder + "/simple-demo.exe", freshFolder()));
    EXPECT_GT(expectBoardTexels(grabFrame(viewer), openBoardPoints(), fixtureTexel), 100);
    expectEscExitsCleanly();
}

TEST_F(WineRun, MissingTextureReportsOnceAndShowsABlackBoard) {
    const std::string folder = freshFolder();
    const std::string copy = folder + "/simple-demo.exe";
    fs::copy_file(exe, copy);

    ASSERT_NO_FATAL_FAILURE(start(copy, folder));
    EXPECT_EQ(pixel(grabFrame(viewer), pixelOf({0.0, 0.0, 0.0})), black);
    const std::string dir = "Z:" + folder, parent = dir.substr(0, dir.rfind('/'));
    expectedErrors = "wood.ppm: cannot open: No such file or directory (looked in the working "
                     "directory, " +
                     dir + " and " + parent + "/share/simple-demo); the board stays black\r\n";
    expectEscExitsCleanly();
}

TEST_F(WineRun, PStartsAndStopsTheSlideAndOtherKeysDoNothing) {
    ASSERT_NO_FATAL_FAILURE(startWithFixture());
    const Pixels first = settledFrame(viewer);

    for (auto [keysym, shift] : {std::pair{XK_p, true}, {XK_a, false}, {XK_space, false}}) {
        pressKey(viewer, keysym, shift);
        pause(300);
        EXPECT_EQ(grabFrame(viewer), first) << "key " << keysym << (shift ? " with shift" : "");
    }

    pressKey(viewer, XK_p);
    const Pixels moving = grabFrame(viewer);
    pause(300);
    EXPECT_NE(grabFrame(viewer), moving) << "p did not start the slide";

    pressKey(viewer, XK_p);
    const Pixels stopped = settledFrame(viewer);
    pause(300);
    EXPECT_EQ(grabFrame(viewer), stopped) << "a second p did not stop the slide";
    expectEscExitsCleanly();
}

TEST_F(WineRun, EscQuitsWhileTheSlideRuns) {
    ASSERT_NO_FATAL_FAILURE(startWithFixture());
    pressKey(viewer, XK_p);
    pause(200);
    expectEscExitsCleanly();
}

TEST_F(WineRun, DragZoomsAndRightClickRestoresTheFirstFrame) {
    ASSERT_NO_FATAL_FAILURE(startWithFixture());
    const Pixels first = settledFrame(viewer);

    movePointer(viewer, 250, 200);
    pressButton(viewer, 1);
    for (int y = 220; y <= 400; y += 20) {
        movePointer(viewer, 250, y);
    }
    releaseButton(viewer, 1);
    const Pixels zoomedOut = settledFrame(viewer);
    EXPECT_LT(litPixels(zoomedOut), litPixels(first) * 3 / 4) << "dragging down did not back away";

    pressButton(viewer, 3);
    releaseButton(viewer, 3);
    EXPECT_EQ(settledFrame(viewer), first) << "right click did not restore the start distance";
    expectEscExitsCleanly();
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
