/* The freeglut state the teapot and shape code read, as it stands in the browser build. */
#include <stdarg.h>

#include "fg_gl2.h"
#include "fg_internal.h"

SFG_State fgState = {GL_TRUE, GL_FALSE};
SFG_Structure fgStructure = {NULL};

/* The OpenGL 2 entry points stay unset: that path needs a freeglut window's shader attributes. */
FGH_PFNGLGENBUFFERSPROC fghGenBuffers;
FGH_PFNGLDELETEBUFFERSPROC fghDeleteBuffers;
FGH_PFNGLBINDBUFFERPROC fghBindBuffer;
FGH_PFNGLBUFFERDATAPROC fghBufferData;
FGH_PFNGLENABLEVERTEXATTRIBARRAYPROC fghEnableVertexAttribArray;
FGH_PFNGLDISABLEVERTEXATTRIBARRAYPROC fghDisableVertexAttribArray;
FGH_PFNGLVERTEXATTRIBPOINTERPROC fghVertexAttribPointer;

static void report(const char *fmt, va_list args) {
    fputs("freeglut: ", stderr);
    vfprintf(stderr, fmt, args);
    fputc('\n', stderr);
}

/* As freeglut's own: report, then end the program. */
void fgError(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    report(fmt, args);
    va_end(args);
    exit(1);
}

void fgWarning(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    report(fmt, args);
    va_end(args);
}
