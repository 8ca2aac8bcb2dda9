#pragma once

// The viewer as a tool runs it: started through the viewer driver, ended with ESC. Each step
// that fails prints one line, prefixed with the tool's name, and returns false.
#include <string>

#include "driver/viewer_driver.h"

// Prints the failure, if any; returns whether it went well.
bool reported(const char *tool, const Outcome &status);

// Starts `program` in `folder` (by default its own, beside its wood.ppm), clicks into its
// window, so that keys reach it, and gives its first frame once it has settled.
bool startToolViewer(const char *tool, Viewer &viewer, const std::string &program, Frame &first,
                     const std::string &folder = "");

// ESC, then the viewer must end within 10 s with exit status 0 and nothing on standard error.
bool endToolViewer(const char *tool, Viewer &viewer);
