/*
 * Gives tests a live freeglut window and reads its pixels back. openTestWindow has to come first:
 * it leaves one current window and a fresh scene, which the resize and front-buffer helpers then
 * work on. Nothing here enters the blocking main loop; events are handled in bounded rounds of
 * glutMainLoopEvent.
 */
#include "gl_window.h"

#include "app/state.h"
#include "tools/window_grab.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <unistd.h>

namespace {
bool shown = false;
}

void openTestWindow(int width, int height) {
    // glutInit may run once per process, so later calls skip it and replace the previous window
    // instead.
    if (glutGet(GLUT_INIT_STATE) == 0) {
        int argc = 1;
        char name[] = "test";
        char *argv[] = {name, nullptr};
        glutInit(&argc, argv);
    } else if (glutGetWindow() != 0) {
        glutDestroyWindow(glutGetWindow());
    }
    scene = SceneState{}; // each test starts from the program's initial state
    shown = false;
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    glutInitWindowPosition(100, 100);
    glutCreateWindow("Simple Demo test");
    glutDisplayFunc([] {}); // the toolkit insists on one; tests draw frames themselves
    // The front buffer holds what was drawn only once the window is on screen.
    glutWindowStatusFunc([](int state) { shown = state == GLUT_FULLY_RETAINED; });
    // Gives up after 500 rounds, about a second of sleep, even if the window was never reported
    // fully visible.
    for (int i = 0; i < 500 && !shown; ++i) {
        glutMainLoopEvent();
        usleep(2000);
    }
    pumpEvents();
}

void resizeTestWindow(int width, int height) {
    // This only files a request that later event processing carries out, so the loop asks the X
    // server for the actual size.
    glutReshapeWindow(width, height);
    Display *display = glXGetCurrentDisplay();
    for (int i = 0; i < 500; ++i) {
        glutMainLoopEvent();
        XSync(display, False);
        XWindowAttributes attributes;
        XGetWindowAttributes(display, glXGetCurrentDrawable(), &attributes);
        if (attributes.width == width && attributes.height == height) {
            break;
        }
        usleep(2000);
    }
    pumpEvents();
}

void pumpEvents() {
    for (int i = 0; i < 10; ++i) {
        glutMainLoopEvent();
    }
}

bool operator==(const Rgb &a, const Rgb &b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

bool operator!=(const Rgb &a, const Rgb &b) {
    return !(a == b);
}

std::ostream &operator<<(std::ostream &out, const Rgb &c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Rgb pixelAt(const std::vector<unsigned char> &rgb, int width, int x, int y) {
    // Rows are packed at three bytes a pixel: at width 500, pixel (2, 1) starts at (500 + 2) * 3 =
    // 1506.
    const unsigned char *p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
}

Rgb Frame::at(int x, int y) const {
    return pixelAt(rgb, width, x, y);
}

Frame readFrontBuffer(int width, int height) {
    glFinish();
    Display *display = glXGetCurrentDisplay();
    XSync(display, False);
    return {width, height, grabWindow(display, glXGetCurrentDrawable(), width, height)};
}

std::string makeTempDir() {
    // mkdtemp writes the final name into this array, so it must be writable; on failure the caller
    // gets an empty string.
    char pattern[] = "/tmp/simple-demo-test-XXXXXX";
    const char *dir = mkdtemp(pattern);
    return dir ? dir : "";
}
