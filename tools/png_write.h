#pragma once

// Saving RGB pixels as an 8-bit PNG file.
#include <vector>

// Writes width x height RGB rows from the top down to `path`; false if it could not.
bool writePng(const char *path, const std::vector<unsigned char> &rgb, int width, int height);
