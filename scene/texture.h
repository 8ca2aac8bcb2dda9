#pragma once

// Reads "wood.ppm" into scene.image and uploads it as the texture object scene.texName, left
// bound. The file is looked for in the working directory, then beside the executable, then in
// ../share/simple-demo/ from the executable's folder; the first that opens and reads is used, as
// odd as it may be. One line on stderr names the unusable files passed over on the way, or
// every location's reason when none is usable (the board then stays black); the reader's lines
// about the file's content follow.
void loadTexture();
