// The platform layer on Linux and other POSIX systems.
#include "platform/platform.h"
#include "platform/printable.h"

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
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using DisplayString = char *(*)(void *display);

constexpr size_t lineLimit = 512;

// Xlib's accessor for the name the display was opened by, and DISPLAY as it was at start, for
// an Xlib that lacks the accessor.
DisplayString displayString = nullptr;
const char *displayAtStart = nullptr;
// The line about a lost display, built in place when the loss comes: nothing allocated then.
char lostLine[lineLimit];

// Appends `text`, cleaned for printing, to the line at `length`; returns the new length, always
// leaving room for the newline.
size_t append(size_t length, const char *text) {
    printableCopy(lostLine + length, lineLimit - 1 - length, text);
    while (lostLine[length] != '\0') {
        ++length;
    }
    return length;
}

// Writes the whole line on standard error, across short writes and interrupts.
void writeLine(size_t length) {
    for (size_t done = 0; done < length;) {
        const ssize_t n = write(2, lostLine + done, length - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return; // nowhere to tell it; ending still matters
        }
        done += static_cast<size_t>(n);
    }
}

// Xlib's I/O error handler, called with Xlib's and maybe the GL driver's locks held, at any
// point from opening the display on. Only calls that hold under those locks, as in a signal
// handler: the line is built by hand and written with write(), then the process ends with
// _exit(), since returning to Xlib would have it print its own report and call exit(), whose
// clean-up reaches for the lost display and for the locks this call may hold.
int endOnLostConnection(void *display) {
    const char *name = displayString == nullptr ? displayAtStart : displayString(display);
    size_t length = append(0, "simple-demo: lost the connection to the X display ");
    length = append(length, name == nullptr ? "(unnamed)" : name);
    lostLine[length++] = '\n';
    writeLine(length);
    _exit(1);
}

} // namespace

// The handler is Xlib's, process-wide, and the toolkit sets none of its own, so setting it
// before the toolkit opens the display covers window creation too. Xlib's functions are looked
// up at run time: the viewer links no more than the toolkit and GL, which bring Xlib along.
void endOnLostDisplay() {
    const auto setHandler =
        reinterpret_cast<SetIoErrorHandler>(dlsym(RTLD_DEFAULT, "XSetIOErrorHandler"));
    if (setHandler == nullptr) {
        return; // no Xlib: no X display to lose
    }
    displayString = reinterpret_cast<DisplayString>(dlsym(RTLD_DEFAULT, "XDisplayString"));
    displayAtStart = std::getenv("DISPLAY");
    setHandler(endOnLostConnection);
}

void endViewer(int status) {
    std::exit(status);
}
