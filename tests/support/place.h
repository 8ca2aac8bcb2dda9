#pragma once

// A place the viewer runs: the native build, the Windows build under Wine, an ARM package
// under qemu, the page in a browser engine. The shared end-to-end suites run over places
// (googletest's value-parameterised suites); a place's own file gives its Place and
// instantiates the suites whose behaviour it has, so a new platform is one Place and a new
// check one TEST_P.
#include <functional>
#include <string>
#include <vector>

#include "tests/support/viewer_checks.h"

struct Place {
    std::string name; // a test name's last part: letters, digits and '_'
    // "" when the place is built here; else why not and what builds it. The suite reports a
    // place that is not here as skipped, with this reason.
    std::function<std::string()> unavailable = [] { return std::string(); };
    // A back end for one viewer, its program run under `wrapper` (a command that starts what
    // follows it, or nothing) and then the place's own launch prefix.
    std::function<ViewerBackend(const std::vector<std::string> &wrapper)> backend;
    std::string program; // what Launch.program names: a binary, or a browser build's site
    std::string wood;    // the texture the program finds by itself, beside it or in its package
    // The first frame against the native one: a channel may be off by `channelTolerance`, and
    // at most `differingShare` of the pixels by more.
    int channelTolerance = 0;
    double differingShare = 0;
    int windowWaitMs = 20000;
    int exitWaitMs = 5000;
    // The viewer's standard error less what the platform itself prints there.
    std::function<std::string(const std::string &)> ownLines = [](const std::string &s) {
        return s;
    };
    // A folder as the viewer names it in a message ("Z:/tmp/x" under Wine).
    std::function<std::string(const std::string &)> folderAsSeen = [](const std::string &s) {
        return s;
    };
    const char *lineEnd = "\n";
};

// The instantiation's name generator: the place's name.
std::string placeName(const testing::TestParamInfo<Place> &info);

// The native build's first frame (its simple-demo beside its wood.ppm), grabbed once per test
// program; empty, with a failure recorded, when it could not be.
const Frame &nativeFirstFrame(const std::string &nativeProgram, const std::string &woodFolder);

// A copy of `program` in `folder`, executable, with no texture beside it nor a share/ folder
// above it; returns its path.
std::string copyAlone(const std::string &program, const std::string &folder);

// How a Place shows in a test's parameter line.
void PrintTo(const Place &place, std::ostream *out);

// Every place: a viewer of the place's kind; a place not built here is skipped with its reason.
class PlaceRun : public testing::TestWithParam<Place> {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the place's program (or `program`) in `folder` and clicks into its window, so that
    // keys reach it as a user's would.
    [[nodiscard]] testing::AssertionResult start(const std::string &folder,
                                                 const std::vector<std::string> &arguments = {},
                                                 const std::string &program = "");

    const Place &place = GetParam();
    Viewer viewer;
    Texel wood;                 // the texture the place's program ships with
    std::string expectedErrors; // on standard error, besides the platform's own lines
};

// Places where the viewer has a working folder and files of its own (not a page).
class PlaceFiles : public PlaceRun {};
// Places where the viewer has a window of its own, placed and closed by the window system.
class PlaceWindow : public PlaceRun {};
// Places whose window is framed, if at all, by an X window manager, which says where the frame
// ends (under Wine the program draws the Windows frame inside its X window itself).
class PlaceFramedByX : public PlaceRun {};
// Places whose platform layer guards the standard descriptors itself.
class PlaceDescriptors : public PlaceRun {};
