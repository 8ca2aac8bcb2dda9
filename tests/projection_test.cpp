// The projection set on resize: viewport, aspect, and the perspective's near and far terms.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cmath>

#include "driver/gl_window.h"
#include "driver/view_math.h"
#include "scene/projection.h"

namespace {

void expectProjectionIsPerspective(int width, int height) {
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    const std::array<double, 16> want = perspectiveMatrix(width, height);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(m[i], want[i], 1e-6 * std::max(1.0, std::abs(want[i])))
            << "element " << i << " for " << width << " x " << height;
    }
}

// Field of view 30, near plane 1, far plane 10: every term of the matrix, depth included.
TEST(Projection, MatchesThePerspectiveMath) {
    openTestWindow(64, 64);
    for (auto [width, height] : {std::pair{500, 500}, {800, 400}, {300, 700}}) {
        reshape(width, height);
        expectProjectionIsPerspective(width, height);
    }
}

TEST(Projection, WideWindowKeepsTheBoardUnstretched) {
    openTestWindow(500, 500);
    resizeTestWindow(800, 400);
    reshape(800, 400);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 400);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[5] / projection[0], 2.0, 1e-6);
}

// A window with no height is taken as one pixel high, so the projection stays finite.
TEST(Projection, ZeroHeightWindowKeepsAFiniteProjection) {
    openTestWindow(500, 500);
    GLdouble projection[16];
    reshape(500, 0);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[5] / projection[0], 500.0, 1e-3); // the aspect, 500 / 1, in floats

    reshape(0, 0);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    for (double value : projection) {
        EXPECT_TRUE(std::isfinite(value));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
