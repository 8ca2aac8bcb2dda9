#include "input/animation.h"

#include <GL/glut.h>

#include "scene/state.h"

void toggleAnimation() {
    scene.animating = !scene.animating;
    glutIdleFunc(scene.animating ? idle : nullptr);
}

// Accumulating in double overshoots 0.5 on the 200th step, so the cycle has 200 positions.
void idle() {
    scene.teapotX += 0.005;
    if (scene.teapotX > 0.5) {
        scene.teapotX = -0.5;
    }
    glutPostRedisplay();
}
