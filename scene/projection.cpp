#include "scene/projection.h"

#include <GL/glu.h>

void reshape(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A window can be zero pixels high; take it as one pixel so the aspect stays finite.
    const int aspectHeight = height < 1 ? 1 : height;
    gluPerspective(30.0, static_cast<double>(width) / aspectHeight, 1.0, 10.0);
}
