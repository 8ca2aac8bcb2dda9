#pragma once

#include <string>

#include "driver/gl_window.h"

// The fixture texture: red = column, green = row, blue mixes both, so every neighbour differs
// and a flip, a channel swap or a one-byte shift all show.
Rgb fixtureTexel(int row, int column);

// Writes the fixture as <dir>/wood.ppm, with a comment in its header.
void writeFixtureTexture(const std::string &dir);
