// The platform layer on Linux and other POSIX systems.
#include "platform/platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

void openStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        // open() returns the lowest free descriptor: this one, as those below it are open.
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", O_RDWR) < 0) {
            return; // nothing left to open it with; the next one would fail the same way
        }
    }
}

// The open itself would block on a FIFO with no writer, so it is made non-blocking; reads
// then block as usual.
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

bool executableFolder(char *folder, size_t size) {
    const ssize_t length = readlink("/proc/self/exe", folder, size);
    if (length <= 0 || static_cast<size_t>(length) >= size) {
        return false;
    }
    folder[length] = '\0';
    char *slash = std::strrchr(folder, '/');
    if (slash == nullptr) {
        return false;
    }
    *slash = '\0';
    return true;
}

namespace {

using IoErrorHandler = int (*)(void *display);
IoErrorHandler toolkitHandler = nullptr;
bool displayLost = false;

int noteLostDisplay(void *display) {
    displayLost = true;
    return toolkitHandler(display);
}

void endAtOnceIfLost() {
    if (displayLost) {
        _exit(1);
    }
}

} // namespace

// When the X server goes away, Xlib's handler prints its own line ("X connection to :1 broken")
// and ends the program with exit(1); the clean-up that exit runs then has the GL driver reach
// for the lost display, and Xlib prints a second, misleading line (an extension "missing on
// display"). So a handler of the viewer's own notes the loss and hands over to Xlib's, whose
// report stays as it was, and an exit hook registered after the driver's clean-up (so run
// before it) ends the program with _exit(1) once the display is lost. Xlib's setter is looked
// up at run time: the viewer links no more than the toolkit and GL.
void endQuietlyOnLostDisplay() {
    using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
    const auto setHandler =
        reinterpret_cast<SetIoErrorHandler>(dlsym(RTLD_DEFAULT, "XSetIOErrorHandler"));
    if (setHandler == nullptr) {
        return;
    }
    toolkitHandler = setHandler(noteLostDisplay);
    if (toolkitHandler == nullptr) { // none to hand over to: leave Xlib's default alone
        setHandler(nullptr);
        return;
    }
    std::atexit(endAtOnceIfLost);
}

void endViewer(int status) {
    std::exit(status);
}
