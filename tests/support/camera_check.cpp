/*
 * Compares GL's current matrix state with the view math's camera.
 */
#include "tests/support/camera_check.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include "driver/view_math.h"

void expectModelviewIsCamera(double d) {
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // Compared index by index, so this must follow GL's column-major order.
    const std::array<double, 16> want = lookAtMatrix(d);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(m[i], want[i], 1e-5) << "element " << i << " at distance " << d;
    }
}
