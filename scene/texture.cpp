#include "scene/texture.h"

#include <GL/gl.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/printable.h"
#include "scene/ppm.h"
#include "scene/state.h"

namespace {

constexpr const char *textureFile = "wood.ppm";
// Where an installed tree keeps the texture, relative to the folder above the executable's.
constexpr const char *dataFolder = "share/simple-demo";
constexpr size_t pathLimit = 4096;
constexpr int locationLimit = 3;

// One location the texture is looked for in, and what came of it.
struct Location {
    char path[pathLimit];   // the file to open
    char folder[pathLimit]; // the folder as reports name it
    char name[pathLimit];   // the file as the reader's messages name it
    int reason;             // errno of the failed open or first read; 0 while usable
};

bool fits(int written) {
    return written > 0 && written < static_cast<int>(pathLimit);
}

void setLocation(Location &location, const char *folder) {
    location.reason = 0;
    printableCopy(location.folder, pathLimit, folder);
    if (!fits(std::snprintf(location.path, pathLimit, "%s/%s", folder, textureFile)) ||
        !fits(std::snprintf(location.name, pathLimit, "%s/%s", location.folder, textureFile))) {
        location.reason = ENAMETOOLONG;
    }
}

// The working directory, then beside the executable (the build tree), then the installed data
// folder, found from the executable so that any prefix works. Returns how many locations there
// are: only the first when the executable's folder cannot be found.
int findLocations(Location (&locations)[locationLimit]) {
    locations[0].reason = 0;
    std::snprintf(locations[0].path, pathLimit, "%s", textureFile);
    std::snprintf(locations[0].folder, pathLimit, "working directory");
    std::snprintf(locations[0].name, pathLimit, "%s", textureFile);
    char beside[pathLimit];
    if (!executableFolder(beside, pathLimit)) {
        return 1;
    }
    setLocation(locations[1], beside);
    // The parent of "/usr/bin" is "/usr"; of "/bin" it is "" (the root).
    const char *slash = std::strrchr(beside, '/');
    const int parentLength = slash == nullptr ? 0 : static_cast<int>(slash - beside);
    char installed[pathLimit];
    std::snprintf(installed, pathLimit, "%.*s/%s", parentLength, beside, dataFolder);
    setLocation(locations[2], installed);
    return locationLimit;
}

// Opens the location's file and reads its first byte, put back for the reader; null, with the
// reason kept, when either fails. A file that opens and reads, even an empty one, is usable.
FILE *openUsable(Location &location) {
    if (location.reason != 0) {
        return nullptr;
    }
    FILE *file = openForReading(location.path);
    if (file == nullptr) {
        location.reason = errno;
        return nullptr;
    }
    const int first = std::getc(file);
    if (first == EOF && std::ferror(file)) {
        location.reason = errno;
        std::fclose(file);
        return nullptr;
    }
    if (first != EOF) {
        std::ungetc(first, file);
    }
    return file;
}

// A location with no wood.ppm at all is passed over silently when a later one is used.
bool unusable(const Location &location) {
    return location.reason != 0 && location.reason != ENOENT;
}

// One line naming the unusable files passed over before `used`, if there were any.
void reportPassedOver(const Location (&locations)[locationLimit], int used) {
    bool any = false;
    for (int i = 0; i < used; ++i) {
        if (unusable(locations[i])) {
            if (any) {
                std::fputs(", ", stderr);
            } else {
                std::fprintf(stderr, "%s: cannot read ", textureFile);
            }
            std::fprintf(stderr, "%s/%s (%s)", locations[i].folder, textureFile,
                         std::strerror(locations[i].reason));
            any = true;
        }
    }
    if (any) {
        std::fprintf(stderr, "; using %s\n", locations[used].name);
    }
}

// One line naming every location with its own reason.
void reportNowhere(const Location (&locations)[locationLimit], int count) {
    std::fprintf(stderr, "%s: no usable copy: ", textureFile);
    for (int i = 0; i < count; ++i) {
        std::fprintf(stderr, "%s%s (%s)", i == 0 ? "" : ", ", locations[i].folder,
                     std::strerror(locations[i].reason));
    }
    if (count < locationLimit) {
        std::fprintf(stderr, ", the executable's folder (not found)");
    }
    std::fprintf(stderr, "; the board stays black\n");
}

// Fills scene.image from the first location with a usable copy; reports at most one line about
// the search, before the reader's own lines about the file's content.
void readTexels() {
    Location locations[locationLimit];
    const int count = findLocations(locations);
    for (int i = 0; i < count; ++i) {
        if (FILE *file = openUsable(locations[i])) {
            reportPassedOver(locations, i);
            readPpm(file, locations[i].name, scene.image, stderr);
            std::fclose(file);
            return;
        }
    }
    reportNowhere(locations, count);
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
