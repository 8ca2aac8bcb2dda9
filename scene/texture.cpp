#include "scene/texture.h"

#include <GL/gl.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "app/state.h"
#include "scene/ppm.h"

namespace {

constexpr const char *textureFile = "wood.ppm";

// Opens read-only without blocking on the open itself (a FIFO with no writer would hang
// start-up), then reads normally.
FILE *openForReading(const char *path) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE *file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

// The texture's path in the executable's own folder, or false when that cannot be found.
bool besideExecutable(char (&path)[PATH_MAX]) {
    char exe[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) {
        return false;
    }
    exe[length] = '\0';
    char *slash = std::strrchr(exe, '/');
    if (slash == nullptr) {
        return false;
    }
    *slash = '\0';
    const int written = std::snprintf(path, sizeof path, "%s/%s", exe, textureFile);
    return written > 0 && written < static_cast<int>(sizeof path);
}

// Fills scene.image from the first texture file that opens; reports when none does.
void readTexels() {
    if (FILE *file = openForReading(textureFile)) {
        readPpm(file, textureFile, scene.image, stderr);
        std::fclose(file);
        return;
    }
    const int reason = errno;
    char fallback[PATH_MAX];
    if (besideExecutable(fallback)) {
        if (FILE *file = openForReading(fallback)) {
            readPpm(file, fallback, scene.image, stderr);
            std::fclose(file);
            return;
        }
    }
    std::fprintf(stderr, "%s: cannot open: %s; the board stays black\n", textureFile,
                 std::strerror(reason));
}

void uploadTexture() {
    glGenTextures(1, &scene.texName);
    glBindTexture(GL_TEXTURE_2D, scene.texName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, texSize, texSize, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 scene.image);
}

} // namespace

void loadTexture() {
    readTexels();
    uploadTexture();
}
