#pragma once

// Temporary folders for a test: all of one test's folders sit in a folder of its own, removed
// with everything in it when the test ends.
#include <string>

// A fresh empty folder under $TMPDIR (or /tmp); a folder that cannot be made throws, which
// stops the calling test with the reason.
std::string makeTempDir();
