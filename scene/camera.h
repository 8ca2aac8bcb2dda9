#pragma once

// Sets the view transform from scene.viewDistance and leaves the modelview matrix selected.
void placeCamera();
