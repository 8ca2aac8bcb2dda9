#include "scene/texture.h"

#include <GL/gl.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/platform.h"
#include "app/state.h"
#include "scene/ppm.h"

namespace {

constexpr const char *textureFile = "wood.ppm";
// Where an installed tree keeps the texture, relative to the folder above the executable's.
constexpr const char *dataFolder = "share/simple-demo";
constexpr size_t pathLimit = 4096;

// The folders tried after the working directory: beside the executable (the build tree), then
// the installed data folder, found from the executable so that any prefix works.
struct Folders {
    char beside[pathLimit];
    char installed[pathLimit];
};

bool fits(int written) {
    return written > 0 && written < static_cast<int>(pathLimit);
}

bool findFolders(Folders &folders) {
    if (!executableFolder(folders.beside, pathLimit)) {
        return false;
    }
    // The parent of "/usr/bin" is "/usr"; of "/bin" it is "" (the root).
    const char *slash = std::strrchr(folders.beside, '/');
    const int parentLength = slash == nullptr ? 0 : static_cast<int>(slash - folders.beside);
    return fits(std::snprintf(folders.installed, pathLimit, "%.*s/%s", parentLength, folders.beside,
                              dataFolder));
}

// Reads the texture from `folder` (the working directory when null); false if it does not open.
bool readFrom(const char *folder) {
    char path[pathLimit];
    if (folder != nullptr && !fits(std::snprintf(path, pathLimit, "%s/%s", folder, textureFile))) {
        return false;
    }
    const char *name = folder == nullptr ? textureFile : path;
    FILE *file = openForReading(name);
    if (file == nullptr) {
        return false;
    }
    readPpm(file, name, scene.image, stderr);
    std::fclose(file);
    return true;
}

// Fills scene.image from the first place the texture opens; reports once when none does.
void readTexels() {
    if (readFrom(nullptr)) {
        return;
    }
    const int reason = errno; // why the working directory's copy, the one that counts, failed
    Folders folders;
    if (!findFolders(folders)) {
        std::fprintf(stderr, "%s: cannot open: %s; the board stays black\n", textureFile,
                     std::strerror(reason));
        return;
    }
    if (readFrom(folders.beside) || readFrom(folders.installed)) {
        return;
    }
    std::fprintf(stderr,
                 "%s: cannot open: %s (looked in the working directory, %s and %s); the board "
                 "stays black\n",
                 textureFile, std::strerror(reason), folders.beside, folders.installed);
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
