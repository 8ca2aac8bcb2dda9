#pragma once

// What a frame of the scene must show at chosen pixels, worked out from the scene's geometry and
// the view math alone: the cylinders' outlines, the teapot's outline at its pose, which object
// hides which, the board's texels and the clipping planes.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "driver/gl_window.h"
#include "driver/view_math.h"

// One pixel and what it must show: a colour, or the board's texel at (texRow, texColumn).
struct Probe {
    std::string label;
    int column, row; // from the window's top-left corner
    bool onBoard;
    int texRow, texColumn;
    Rgb colour;
};

// The probes of one frame: camera at `distance`, a window of width x height, teapot at teapotX.
// The first call needs a current rendering context: it measures the toolkit's teapot.
std::vector<Probe> sceneProbes(double distance, int width, int height, double teapotX);

// Checks every probe against a frame; `pixel` reads the frame at (column, row) and `texel`
// gives the texture's colour at (row, column). Reports each probe that differs by more than
// `channelTolerance` in a channel, by its label.
void expectProbes(const std::vector<Probe> &probes, const std::function<Rgb(int, int)> &pixel,
                  const std::function<Rgb(int, int)> &texel, int channelTolerance = 0);

// A triangle of the toolkit's solid teapot of size 0.15, in the teapot's own coordinates.
using Triangle = std::array<Vec3, 3>;

// The triangles the toolkit draws for glutSolidTeapot(0.15), read back through the renderer's
// feedback mode with no transform applied. Needs a current rendering context.
std::vector<Triangle> toolkitTeapot();
