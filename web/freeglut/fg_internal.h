/* Takes the place of freeglut's own internal header when its teapot and shape code
 * (fg_teapot.c, fg_geometry.c) are compiled for the browser, where Emscripten's GLUT owns the
 * window: only the state those two files read. No freeglut window exists there, so there are
 * no shader attributes and no normals display, and the OpenGL 1.1 arrays path draws. */
#ifndef WEB_FREEGLUT_INTERNAL_H
#define WEB_FREEGLUT_INTERNAL_H

#include <GL/freeglut.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
    GLint attribute_v_coord, attribute_v_normal, attribute_v_texture;
} SFG_Context;

typedef struct {
    GLboolean VisualizeNormals;
} SFG_WindowState;

typedef struct {
    SFG_Context Window;
    SFG_WindowState State;
} SFG_Window;

typedef struct {
    SFG_Window *CurrentWindow; /* always null here */
} SFG_Structure;

typedef struct {
    GLboolean Initialised; /* Emscripten's glutInit has run before anything draws */
    GLboolean HasOpenGL20;
} SFG_State;

extern SFG_State fgState;
extern SFG_Structure fgStructure;

void fgError(const char *fmt, ...);
void fgWarning(const char *fmt, ...);

#define FREEGLUT_EXIT_IF_NOT_INITIALISED(string)                                                   \
    if (!fgState.Initialised) {                                                                    \
        fgError(" ERROR:  Function <%s> called without first calling 'glutInit'.", (string));      \
    }

#endif
