#pragma once

// The pieces the end-to-end checks are made of, on the viewer driver: probes worked out from the
// view math, the textures, the frame comparisons and the clean end. Each expect... stops at its
// first fatal failure: call it inside ASSERT_NO_FATAL_FAILURE.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/viewer_driver.h"
#include "tests/support/scene_probes.h"

// A driver Outcome as a test assertion: ASSERT_TRUE(ok(startViewer(...))).
testing::AssertionResult ok(const Outcome &status);

using Texel = std::function<Rgb(int, int)>; // the texture's colour at (row, column)

// The first frame's probes: camera at 2, a 500 x 500 window, the teapot at x = -0.5. Worked out
// once, in a window of this process that is closed again: fetch them before a viewer starts.
const std::vector<Probe> &firstFrameProbes();

// The probes of a 500 x 500 frame with the camera at `distance` and the teapot at x = -0.5.
// Fetch them before a viewer starts, as the first call opens a window of this process.
std::vector<Probe> frameProbesAt(double distance);

// Those of the probes that fall on the board.
std::vector<Probe> boardProbes(const std::vector<Probe> &probes);

// The texels of a 256 x 256 P6 file with a three-line header.
Texel fileTexels(const std::string &file);

// The board of a frame when no texture could be read.
Rgb blackTexel(int row, int column);

// The one line a viewer in `folder` prints when there is no wood.ppm anywhere: it names the
// working directory, the folder beside it and the share/simple-demo folder above it, each with
// its own reason. `lineEnd` is "\n", or "\r\n" on Windows.
std::string missingTextureReport(const std::string &folder, const char *lineEnd);

// The drawing area is 500 x 500 and shows what each probe predicts, board probes with `texel`;
// each channel may be off by `channelTolerance` (0 where the renderer is the native one).
void expectWindowShows(Viewer &viewer, const std::vector<Probe> &probes, const Texel &texel,
                       int channelTolerance = 0);

// The first frame against the native viewer's: at most `differingShare` of the pixels off by
// more than `channelTolerance` in a channel (for renderers that round or smooth otherwise).
void expectFrameLike(Viewer &viewer, const Frame &native, int channelTolerance,
                     double differingShare);

// The viewer ends by itself within `timeoutMs`, with exit status 0.
void expectEndsWithStatusZero(Viewer &viewer, int timeoutMs);

// ESC ends the viewer within `timeoutMs`, with exit status 0.
void expectEscExitsCleanly(Viewer &viewer, int timeoutMs);

// p starts the slide; ESC still ends the viewer within `timeoutMs`, with exit status 0.
void expectEscQuitsWhileTheSlideRuns(Viewer &viewer, int timeoutMs);

// Stops the viewer (if it still runs) and checks that it wrote `expected` on standard error and
// nothing else, after `ownLines` took out what the platform itself prints there.
void expectStandardError(
    Viewer &viewer, const std::string &expected = "",
    const std::function<std::string(const std::string &)> &ownLines = [](const std::string &s) {
        return s;
    });
