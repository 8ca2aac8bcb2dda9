// The camera placement against the look-at math, in a real rendering context.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "scene/state.h"
#include "driver/gl_window.h"
#include "scene/camera.h"
#include "tests/support/camera_check.h"

namespace {

TEST(Camera, ModelviewFollowsTheLookAtMath) {
    openTestWindow(64, 64);
    for (double d : {2.0, 0.5, 3.25, 7.5}) {
        glMatrixMode(GL_PROJECTION); // placeCamera must select the modelview itself
        scene.viewDistance = d;
        placeCamera();
        expectModelviewIsCamera(d);
    }
}

} // namespace
