#pragma once

// Checks that the modelview matrix is selected and holds the look-at for the eye at (0, -d, d),
// as worked out by the view math.
void expectModelviewIsCamera(double d);
