// Display lists recorded from immediate-mode calls and replayed, GL_POLYGON and GL_QUAD_STRIP
// drawn as the triangle fan and strip with the same vertices, and the texture mode passed on
// through glTexEnvi: what web/gl_gaps.h routes here.
//
// The emulation packs each vertex's attributes into one stream and needs every vertex of a
// primitive to carry the same ones, while GL lets a normal or texture coordinate hold until
// changed (GLU's cylinder gives one normal for two vertices). So normal and texture coordinate
// are kept here as the current state, and every vertex is sent with those already set.
#include "web/gl_gaps.h"

// This file calls the emulation's own entry points.
#undef glBegin
#undef glEnd
#undef glVertex3f
#undef glNormal3f
#undef glTexCoord2f
#undef glTexEnvf

#include <vector>

namespace {

enum class Op { begin, end, vertex, normal, texCoord };

struct Call {
    Op op;
    GLenum mode; // begin's primitive
    GLfloat x, y, z;
};

std::vector<std::vector<Call>> lists; // list n is lists[n - 1]
std::vector<Call> *recording = nullptr;
bool executeWhileRecording = false;

struct Current {
    bool hasNormal = false, hasTexCoord = false;
    GLfloat normal[3] = {0.0f, 0.0f, 1.0f};
    GLfloat texCoord[2] = {0.0f, 0.0f};
} current;

void sendVertex(GLfloat x, GLfloat y, GLfloat z) {
    if (current.hasTexCoord) {
        glTexCoord2f(current.texCoord[0], current.texCoord[1]);
    }
    if (current.hasNormal) {
        glNormal3f(current.normal[0], current.normal[1], current.normal[2]);
    }
    glVertex3f(x, y, z);
}

// A convex polygon is a fan round its first vertex; a quad strip's vertices, in the same order,
// make a triangle strip covering the same quads.
GLenum drawnMode(GLenum mode) {
    switch (mode) {
    case GL_POLYGON:
        return GL_TRIANGLE_FAN;
    case GL_QUAD_STRIP:
        return GL_TRIANGLE_STRIP;
    default:
        return mode;
    }
}

void execute(const Call &call) {
    switch (call.op) {
    case Op::begin:
        glBegin(drawnMode(call.mode));
        break;
    case Op::end:
        glEnd();
        break;
    case Op::vertex:
        sendVertex(call.x, call.y, call.z);
        break;
    case Op::normal:
        current.hasNormal = true;
        current.normal[0] = call.x;
        current.normal[1] = call.y;
        current.normal[2] = call.z;
        break;
    case Op::texCoord:
        current.hasTexCoord = true;
        current.texCoord[0] = call.x;
        current.texCoord[1] = call.y;
        break;
    }
}

// Into the list being compiled, or drawn at once.
void issue(const Call &call) {
    if (recording != nullptr) {
        recording->push_back(call);
        if (!executeWhileRecording) {
            return;
        }
    }
    execute(call);
}

} // namespace

extern "C" {

void gapsBegin(GLenum mode) {
    issue({Op::begin, mode, 0.0f, 0.0f, 0.0f});
}

void gapsEnd(void) {
    issue({Op::end, 0, 0.0f, 0.0f, 0.0f});
}

void gapsVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    issue({Op::vertex, 0, x, y, z});
}

void gapsNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    issue({Op::normal, 0, x, y, z});
}

void gapsTexCoord2f(GLfloat s, GLfloat t) {
    issue({Op::texCoord, 0, s, t, 0.0f});
}

GLuint gapsGenLists(GLsizei range) {
    if (range <= 0) {
        return 0;
    }
    const auto first = static_cast<GLuint>(lists.size() + 1);
    lists.resize(lists.size() + static_cast<size_t>(range));
    return first;
}

// Compiling a list replaces what it held.
void gapsNewList(GLuint list, GLenum mode) {
    if (list == 0 || list > lists.size() || recording != nullptr) {
        return;
    }
    recording = &lists[list - 1];
    recording->clear();
    executeWhileRecording = mode == GL_COMPILE_AND_EXECUTE;
}

void gapsEndList(void) {
    recording = nullptr;
}

void gapsCallList(GLuint list) {
    if (list == 0 || list > lists.size()) {
        return;
    }
    for (const Call &call : lists[list - 1]) {
        execute(call);
    }
}

void gapsTexEnvf(GLenum target, GLenum pname, GLfloat param) {
    if (pname == GL_TEXTURE_ENV_MODE) {
        glTexEnvi(target, pname, static_cast<GLint>(param));
    } else {
        glTexEnvf(target, pname, param);
    }
}

} // extern "C"
