#include "scene/camera.h"

#include <GL/glu.h>

#include "scene/state.h"

void placeCamera() {
    const double d = scene.viewDistance;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The eye looks down at the origin from (0, -d, d); (0, 1, 1) is up for every d > 0.
    gluLookAt(0.0, -d, d, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0);
}
