// Frames per second of the sliding scene, next to a window of the same size and mode that
// only clears and swaps, measured one after the other in the same run.
#include <GL/freeglut.h>
#include <chrono>
#include <cstdio>
#include <unistd.h>

#include "input/animation.h"
#include "scene/frame.h"
#include "scene/projection.h"
#include "scene/setup.h"

namespace {

constexpr double seconds = 3.0;

int openWindow(const char *title) {
    glutInitWindowSize(500, 500);
    glutInitWindowPosition(100, 100);
    const int window = glutCreateWindow(title);
    glutDisplayFunc([] {});
    for (int i = 0; i < 50; ++i) {
        glutMainLoopEvent();
        usleep(2000);
    }
    return window;
}

// Frames per second of `frame`, run back to back as the toolkit's loop would while idle.
double framesPerSecond(void (*frame)()) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    long frames = 0;
    while (std::chrono::duration<double>(clock::now() - start).count() < seconds) {
        frame();
        ++frames;
    }
    glFinish();
    return frames / std::chrono::duration<double>(clock::now() - start).count();
}

void animatedFrame() {
    idle();
    display();
}

void clearAndSwap() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

} // namespace

int main(int argc, char **argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);

    const int baseline = openWindow("baseline");
    const double empty = framesPerSecond(clearAndSwap);
    glutDestroyWindow(baseline);

    if (argc > 1 && chdir(argv[1]) != 0) { // the folder holding wood.ppm
        std::perror(argv[1]);
    }
    openWindow("Simple Demo");
    init();
    reshape(500, 500);
    const double scene = framesPerSecond(animatedFrame);

    std::printf("clear and swap only: %8.0f frames/s\n", empty);
    std::printf("sliding scene:       %8.0f frames/s\n", scene);
    std::printf("scene / baseline:    %8.2f\n", scene / empty);
    return 0;
}
