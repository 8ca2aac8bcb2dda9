#pragma once

// Saving a frame as an 8-bit RGB PNG file.
#include "driver/frame.h"

// False if it could not.
bool writePng(const char *path, const Frame &frame);
