/*
 * Arms one texture-coordinate call to raise a GL error, then ends the process if a buffer swap
 * follows.
 */
#include "tests/support/board_error_wrap.h"

#include <GL/freeglut.h>
#include <cstdio>
#include <unistd.h>

namespace {
bool armed = false;
bool raised = false;
} // namespace

void raiseErrorInTheBoard() {
    armed = true;
}

extern "C" {

void __real_glTexCoord2f(GLfloat s, GLfloat t);
void __real_glutSwapBuffers();

void __wrap_glTexCoord2f(GLfloat s, GLfloat t) {
    __real_glTexCoord2f(s, t);
    if (armed) {
        // Disarmed first, so one arming gives one error however many coordinates follow.
        armed = false;
        raised = true;
        glEnable(GL_TEXTURE_2D); // not allowed between glBegin and glEnd
    }
}

void __wrap_glutSwapBuffers() {
    if (raised) {
        std::fputs("the frame reached its buffer swap with the board's error unreported\n", stderr);
        _exit(3);
    }
    __real_glutSwapBuffers();
}

} // extern "C"
