#include "driver/gl_window.h"

#include "scene/state.h"
#include "driver/watchdog.h"
#include "driver/x11_window.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto windowWait = std::chrono::seconds(10);

bool shown = false;

// These helpers are called from tests that do not check a status, so a failure throws: the
// test framework reports the message and stops the test there.
[[noreturn]] void fail(const std::string &what) {
    throw std::runtime_error(what);
}

// glutInit ends the process when it cannot connect, so the display is tried here first, for a
// while, as a server that starts afresh after its last client left turns connections away
// meanwhile. The connection returned is held until glutInit has made its own.
Display *connectFirst() {
    const char *name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        fail("no X display (DISPLAY is not set): run the tests with `make test`");
    }
    const Clock::time_point deadline = Clock::now() + windowWait;
    do {
        if (Display *display = XOpenDisplay(nullptr)) {
            return display;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    fail(std::string("the X server at DISPLAY=") + name + " could not be reached for 10 s");
}

} // namespace

void openTestWindow(int width, int height) {
    if (glutGet(GLUT_INIT_STATE) == 0) {
        Display *held = connectFirst();
        int argc = 1;
        char name[] = "test";
        char *argv[] = {name, nullptr};
        glutInit(&argc, argv);
        XCloseDisplay(held);
    } else if (glutGetWindow() != 0) {
        glutDestroyWindow(glutGetWindow());
    }
    scene = SceneState{}; // each test starts from the program's initial state
    shown = false;
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    glutInitWindowPosition(100, 100);
    // The toolkit waits, without a bound, for the window to be mapped; a window manager that
    // never gets to it would hang the test.
    watched("opening the test's own window (the toolkit waits for it to be mapped)",
            [] { glutCreateWindow("Simple Demo test"); });
    glutDisplayFunc([] {}); // the toolkit insists on one; tests draw frames themselves
    // The front buffer holds what was drawn only once the window is on screen.
    glutWindowStatusFunc([](int state) { shown = state == GLUT_FULLY_RETAINED; });
    const Clock::time_point deadline = Clock::now() + windowWait;
    while (!shown) {
        if (Clock::now() > deadline) {
            fail("the test window was not shown within 10 s");
        }
        glutMainLoopEvent();
        usleep(2000);
    }
    pumpEvents();
}

void resizeTestWindow(int width, int height) {
    glutReshapeWindow(width, height);
    Display *display = glXGetCurrentDisplay();
    const Clock::time_point deadline = Clock::now() + windowWait;
    for (;;) {
        glutMainLoopEvent();
        XSync(display, False);
        XWindowAttributes attributes;
        XGetWindowAttributes(display, glXGetCurrentDrawable(), &attributes);
        if (attributes.width == width && attributes.height == height) {
            break;
        }
        if (Clock::now() > deadline) {
            fail("the test window did not become " + std::to_string(width) + " x " +
                 std::to_string(height) + " within 10 s");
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

Frame readFrontBuffer(int width, int height) {
    glFinish();
    Display *display = glXGetCurrentDisplay();
    XSync(display, False);
    Frame frame = grabWindow(display, glXGetCurrentDrawable(), width, height);
    if (frame.empty()) {
        fail("the screen grab of the test window returned no pixels");
    }
    return frame;
}
