/*
 * Sets the fixed GL state, compiles the cylinder list and loads the texture, leaving both object
 * names in the shared scene for the frames to use.
 */
#include "scene/setup.h"

#include <GL/glu.h>

#include "scene/state.h"
#include "scene/camera.h"
#include "scene/texture.h"

namespace {

// Compiles the open-ended cylinder that every frame replays four times.
void buildCylinderList() {
    GLUquadric *quadric = gluNewQuadric();
    scene.cylinderList = glGenLists(1);
    glNewList(scene.cylinderList, GL_COMPILE);
    gluCylinder(quadric, 0.1, 0.1, 0.5, 10, 10);
    glEndList();
}

} // namespace

void init() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    placeCamera();
    buildCylinderList();
    glEnable(GL_DEPTH_TEST);
    // At equal depth the fragment drawn first stays.
    glDepthFunc(GL_LESS);
    loadTexture();
}
