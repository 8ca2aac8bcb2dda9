#pragma once

// Where temporary folders go: $TMPDIR, or /tmp when it is unset or empty. `make test` points
// TMPDIR at a folder of the run's own, removed when the run ends however it ends.
#include <string>

std::string tempRoot();

// A fresh folder `<parent>/<name>-XXXXXX` (parent: tempRoot() or a folder made in it); on
// failure `error` says which and why, and the result is empty.
std::string makeTempFolder(const std::string &parent, const std::string &name, std::string &error);
