// The platform layer in a browser page (Emscripten): files live in the page's virtual file
// system, where the texture is packed into the working directory.
#include "platform/platform.h"

#include <emscripten.h>

// A page's standard streams are the browser's console; there are no descriptors to fill in.
void openStandardStreams() {}

// Nothing there blocks: the files are in memory.
FILE *openForReading(const char *path) {
    return std::fopen(path, "rb");
}

// A page has no executable on disk; the working directory is the one place looked in.
bool executableFolder(char *, size_t) {
    return false;
}

// A page's canvas cannot lose its display.
void endOnLostDisplay(int, char **) {}

void showStartUpMessages() {}

// Ends the runtime even while the toolkit's idle timer runs, so the page's onExit hears the
// status; what it throws to unwind the call is caught by the page.
void endViewer(int status) {
    emscripten_force_exit(status);
}
