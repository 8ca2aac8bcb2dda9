#include "input/mouse.h"

#include <GL/glut.h>

#include "app/state.h"
#include "scene/camera.h"

namespace {
constexpr double zoomPerPixel = 0.005;
} // namespace

void mouse(int button, int state, int, int y) {
    if (state != GLUT_DOWN) {
        return;
    }
    if (button == GLUT_LEFT_BUTTON) {
        scene.dragY = y;
    } else if (button == GLUT_RIGHT_BUTTON) {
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
