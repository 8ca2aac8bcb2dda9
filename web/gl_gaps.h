/* Forced into every browser-build source that draws: fills the gaps this viewer meets in
 * Emscripten's fixed-function emulation over WebGL. That emulation has no display lists, draws
 * only points, lines, triangles and quads in immediate mode, and takes the texture mode through
 * glTexEnvi alone. The calls named here go to web/gl_gaps.cpp instead. */
#ifndef WEB_GL_GAPS_H
#define WEB_GL_GAPS_H

#include <GL/gl.h>

#ifdef __cplusplus
extern "C" {
#endif

void gapsBegin(GLenum mode);
void gapsEnd(void);
void gapsVertex3f(GLfloat x, GLfloat y, GLfloat z);
void gapsNormal3f(GLfloat x, GLfloat y, GLfloat z);
void gapsTexCoord2f(GLfloat s, GLfloat t);
GLuint gapsGenLists(GLsizei range);
void gapsNewList(GLuint list, GLenum mode);
void gapsEndList(void);
void gapsCallList(GLuint list);
void gapsTexEnvf(GLenum target, GLenum pname, GLfloat param);

#ifdef __cplusplus
}
#endif

#define glBegin gapsBegin
#define glEnd gapsEnd
#define glVertex3f gapsVertex3f
#define glNormal3f gapsNormal3f
#define glTexCoord2f gapsTexCoord2f
#define glGenLists gapsGenLists
#define glNewList gapsNewList
#define glEndList gapsEndList
#define glCallList gapsCallList
#define glTexEnvf gapsTexEnvf

#endif
