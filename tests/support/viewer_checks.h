#pragma once

// Checks run on a started viewer, the same for the native program and for the Windows build
// under Wine. Each stops at its first fatal failure: call it inside ASSERT_NO_FATAL_FAILURE.
#include <functional>
#include <string>
#include <vector>

#include "tests/support/scene_probes.h"
#include "tests/support/viewer_process.h"

using Texel = std::function<Rgb(int, int)>; // the texture's colour at (row, column)

// The first frame's probes: camera at 2, a 500 x 500 window, the teapot at x = -0.5. Worked out
// once, in a window of this process that is closed again: fetch them before a viewer starts.
const std::vector<Probe> &firstFrameProbes();

// Those of the probes that fall on the board.
std::vector<Probe> boardProbes(const std::vector<Probe> &probes);

// The texels of a 256 x 256 P6 file with a three-line header.
Texel fileTexels(const std::string &file);

// The board of a frame when no texture could be read.
Rgb blackTexel(int row, int column);

// The one line a viewer in `folder` prints when no wood.ppm opens anywhere: it names the folder
// beside it and the share/simple-demo folder above it. `lineEnd` is "\n", or "\r\n" on Windows.
std::string missingTextureReport(const std::string &folder, const char *lineEnd);

// The window is 500 x 500 and shows what each probe predicts, board probes with `texel`.
void expectWindowShows(const Viewer &viewer, const std::vector<Probe> &probes, const Texel &texel);

// Shift-p, a and space change nothing; p starts the slide and a second p stops it.
void expectPStartsAndStopsTheSlide(const Viewer &viewer);

// Dragging down with the left button backs the camera away; a right click restores the first
// frame. The pointer ends inside the window.
void expectDragZoomsAndRightClickRestores(const Viewer &viewer);

// The viewer ends by itself within `timeoutMs`, with exit status 0.
void expectEndsWithStatusZero(Viewer &viewer, int timeoutMs);

// ESC ends the viewer within `timeoutMs`, with exit status 0.
void expectEscExitsCleanly(Viewer &viewer, int timeoutMs);
