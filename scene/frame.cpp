#include "scene/frame.h"

// The renderer checks must hold in every build, Release included, so NDEBUG may not remove them.
#undef NDEBUG
#include <cassert>

#include <GL/glut.h>

#include "scene/state.h"

namespace {

struct Cylinder {
    GLfloat x, y, r, g, b;
};

constexpr Cylinder cylinders[] = {
    {0.4f, 0.4f, 1.0f, 1.0f, 0.0f},   // yellow
    {-0.4f, 0.4f, 1.0f, 0.0f, 0.0f},  // red
    {-0.4f, -0.4f, 0.0f, 1.0f, 0.0f}, // green
    {0.4f, -0.4f, 0.0f, 0.0f, 1.0f},  // blue
};

void drawCylinders() {
    for (const Cylinder &c : cylinders) {
        glPushMatrix();
        glTranslatef(c.x, c.y, 0.0f);
        glColor3f(c.r, c.g, c.b);
        glCallList(scene.cylinderList);
        glPopMatrix();
    }
}

// Texels replace the colour, so the board shows the wood exactly as stored.
void prepareTexturing() {
    glEnable(GL_TEXTURE_2D);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(GL_REPLACE));
    glBindTexture(GL_TEXTURE_2D, scene.texName);
    glColor3f(1.0f, 1.0f, 1.0f);
}

// The texture's first row (t = 0) runs along the board's edge at y = -0.5.
void drawBoard() {
    glBegin(GL_POLYGON);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(0.5f, 0.5f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-0.5f, 0.5f, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-0.5f, -0.5f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(0.5f, -0.5f, 0.0f);
    glEnd();
}

void drawTeapot() {
    glPushMatrix();
    glTranslatef(static_cast<GLfloat>(scene.teapotX), 0.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, 0.1f);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f); // stand the teapot upright on the board
    glutSolidTeapot(0.15);
    glPopMatrix();
}

} // namespace

void display() {
    GLenum &err = scene.err;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW); // reshape leaves the projection matrix selected
    drawCylinders();
    prepareTexturing();
    // The error state holds an error until read, so this also catches setup's and handlers'.
    err = glGetError();
    assert(err == GL_NO_ERROR);
    drawBoard();
    err = glGetError();
    assert(err == GL_NO_ERROR);
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.0f, 1.0f, 1.0f);
    drawTeapot();
    glutSwapBuffers();
    glFlush();
}
