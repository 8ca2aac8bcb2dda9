#pragma once

// Reads "wood.ppm" into scene.image and uploads it as the texture object scene.texName, left
// bound. The file is looked for in the working directory, then beside the executable, then in
// ../share/simple-demo/ from the executable's folder. A file that is missing or odd is reported
// on stderr; the board then shows what was read, else black.
void loadTexture();
