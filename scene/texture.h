#pragma once

// Reads "wood.ppm" (from the working directory, else from beside the executable) into
// scene.image and uploads it as the texture object scene.texName, left bound. A file that
// is missing or odd is reported on stderr; the board then shows what was read, else black.
void loadTexture();
