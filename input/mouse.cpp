#include "input/mouse.h"

#include <GL/glut.h>

#include "scene/state.h"
#include "scene/camera.h"

namespace {
constexpr double zoomPerPixel = 0.005;
} // namespace

// Any press, wheel steps included, starts a drag where the pointer is, so the first motion of a
// drag with any button zooms by its own movement only.
void mouse(int button, int state, int, int y) {
    if (state != GLUT_DOWN) {
        return;
    }
    scene.dragY = y;
    if (button == GLUT_RIGHT_BUTTON) {
        scene.viewDistance = startDistance;
        placeCamera();
        glutPostRedisplay();
    }
}

void motion(int, int y) {
    scene.viewDistance += (y - scene.dragY) * zoomPerPixel;
    if (scene.viewDistance < 0.0) {
        scene.viewDistance = 0.0;
    }
    scene.dragY = y;
    placeCamera();
    glutPostRedisplay();
}
