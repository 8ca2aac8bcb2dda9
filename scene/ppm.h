#pragma once

#include <cstdio>

constexpr int texSize = 256;
constexpr long texelBytes = texSize * texSize * 3; // 196,608

// Texels indexed [row][column][channel], channels R, G, B, rows packed with no gaps.
using Texels = unsigned char[texSize][texSize][3];

// Reads a binary PPM from `in` into `image`, always as 256 x 256 RGB raw bytes. Skips the
// header (magic word, width, height, maximum value, '#' comments, then exactly one separator
// byte) and copies up to 196,608 pixel bytes; texels past the end of the data keep their
// values. Anything unexpected is reported as one line on `report`, prefixed with `name`; a
// header that cannot be parsed leaves `image` untouched. Reads a bounded amount of input.
void readPpm(FILE *in, const char *name, Texels &image, FILE *report);
