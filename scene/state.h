#pragma once

#include <GL/gl.h>

#include "scene/ppm.h"

// The camera distance at start, and again after a right press.
constexpr double startDistance = 2.0;

// Every value the handlers share; one instance lives for the whole run.
struct SceneState {
    double viewDistance = startDistance; // the eye stands at (0, -d, d)
    double teapotX = -0.5;               // teapot offset along x
    int animating = 0;                   // 1 while idle() is the toolkit's idle handler
    int dragY = 0;                       // pointer y at the last button press or motion event
    GLuint cylinderList = 0;
    GLuint texName = 0;
    Texels image = {}; // wood texels, [row][column][R, G, B]
    GLenum err = GL_NO_ERROR;
};

extern SceneState scene;
