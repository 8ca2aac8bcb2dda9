// Start-up: opens the window, builds the scene, wires the handlers and hands over to the toolkit.
#include <GL/glut.h>

#include "input/keys.h"
#include "input/mouse.h"
#include "platform/platform.h"
#include "scene/frame.h"
#include "scene/projection.h"
#include "scene/setup.h"

int main(int argc, char **argv) {
    openStandardStreams();
    endOnLostDisplay(argc, argv);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(500, 500);
    glutInitWindowPosition(100, 100);
    glutCreateWindow("Simple Demo");
    showStartUpMessages();

    init();

    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);

    glutMainLoop();
    return 0;
}
