// The platform layer on Linux and other POSIX systems.
#include "app/platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

void endViewer(int status) {
    std::exit(status);
}
