#pragma once

// Reshape handler: matches the viewport and the perspective to the window; leaves the
// projection matrix selected.
void reshape(int width, int height);
