/*
 * Replaces the window's display callback with a counter that draws nothing and restarts from zero
 * at each look.
 */
#include "tests/support/redisplay_counter.h"

#include <GL/freeglut.h>

namespace {
int requested = 0;
}

void countRedisplays() {
    glutDisplayFunc([] { ++requested; });
    requested = 0;
}

int redisplaysSinceLastLook() {
    glutMainLoopEvent();
    const int count = requested;
    requested = 0;
    return count;
}
