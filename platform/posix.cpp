// The platform layer on Linux and other POSIX systems.
#include "platform/platform.h"
#include "platform/printable.h"

#include <GL/freeglut.h>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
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

constexpr size_t lineLimit = 512;
constexpr int descriptorLimit = 1024;

// The line about a lost display, made at start: the display the toolkit opens is the one its
// -display option names, else DISPLAY's.
char lostLine[lineLimit];
size_t lostLineLength = 0;
// The name the toolkit's messages give the program.
const char *programName = "";
// While start-up's messages are held: the real standard error, and the file holding them.
int realStandardError = -1;
int heldMessages = -1;
// What SIGSEGV and SIGPIPE did before, for those that are not the lost display's.
struct sigaction faultAction;
struct sigaction pipeAction;

void makeLostLine(const char *display) {
    static const char prefix[] = "simple-demo: lost the connection to the X display ";
    const size_t start = sizeof prefix - 1;
    std::memcpy(lostLine, prefix, start);
    printableCopy(lostLine + start, lineLimit - 1 - start, display); // room left for the '\n'
    lostLineLength = std::strlen(lostLine);
    lostLine[lostLineLength++] = '\n';
}

// Writes `size` bytes on standard error, across short writes and interrupts. Only calls that
// hold wherever it is called, as in a signal handler (so here and below).
void writeAll(const char *bytes, size_t size) {
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(2, bytes + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return; // nowhere to tell it
        }
        done += static_cast<size_t>(n);
    }
}

// Start-up's messages are held in a file of their own, which no write waits on however much is
// written, with standard error pointing at it.
void holdMessages() {
    const int file = memfd_create("simple-demo start-up messages", MFD_CLOEXEC);
    if (file < 0) {
        return; // printed as they come, then
    }
    realStandardError = fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (realStandardError < 0 || dup2(file, 2) < 0) {
        close(file);
        return;
    }
    heldMessages = file;
}

// Points standard error back where it was; the held messages stay in their file.
void stopHoldingMessages() {
    if (realStandardError >= 0) {
        dup2(realStandardError, 2);
        close(realStandardError);
        realStandardError = -1;
    }
}

// Prints the held messages, in the order they came, and stops holding.
void printHeldMessages() {
    stopHoldingMessages();
    if (heldMessages < 0) {
        return;
    }
    char buffer[4096];
    lseek(heldMessages, 0, SEEK_SET);
    for (ssize_t n; (n = read(heldMessages, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            break;
        }
        writeAll(buffer, static_cast<size_t>(n));
    }
    close(heldMessages);
    heldMessages = -1;
}

// Writes the line on standard error, alone (whatever start-up held back is dropped: the GL
// driver's complaints about the broken connection), and ends at once.
[[noreturn]] void endWithLostLine() {
    stopHoldingMessages();
    writeAll(lostLine, lostLineLength);
    _exit(1);
}

// Xlib's I/O error handler, called with Xlib's and maybe the GL driver's locks held, at any
// point from opening the display on. Returning would have Xlib print its own report, by errno,
// and call exit(), whose clean-up reaches for the lost display and for locks this call holds.
int endOnLostConnection(void *) {
    endWithLostLine();
}

// A stream socket whose other end has closed or failed: the window system's connection once the
// server is gone (the viewer has no other socket).
bool peerGone(int fd) {
    int type = 0;
    socklen_t size = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) {
        return false;
    }
    pollfd watched = {fd, POLLRDHUP, 0};
    return poll(&watched, 1, 0) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// Whether the window system's connection has been lost: some descriptor is a socket whose
// other end is gone.
bool displayLost() {
    for (int fd = 0; fd < descriptorLimit; ++fd) {
        if (peerGone(fd)) {
            return true;
        }
    }
    return false;
}

// The GL driver reads some replies straight from the connection and, once it is lost, follows
// the null reply it gets; a request written after the server has gone raises SIGPIPE. Either
// ends the viewer as a lost display does. Any other such signal gets the action there was
// before: a fault happens again on return, a signal sent is raised again.
void endOnSignalOfLostConnection(int signal, siginfo_t *info, void *) {
    const int savedErrno = errno;
    if (displayLost()) {
        endWithLostLine();
    }
    printHeldMessages();
    sigaction(signal, signal == SIGSEGV ? &faultAction : &pipeAction, nullptr);
    if (signal != SIGSEGV || info->si_code <= 0) {
        raise(signal); // delivered once this handler returns
    }
    errno = savedErrno;
}

// The toolkit's fatal errors: its own line and status 1, as it would print and end, unless the
// display is lost, when the line about that stands alone (a window whose GL context could not
// be made for want of a display, say).
void endOnToolkitError(const char *format, va_list arguments) {
    if (displayLost()) {
        endWithLostLine();
    }
    printHeldMessages();
    std::fprintf(stderr, "freeglut (%s): ", programName);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    std::exit(1);
}

const char *displayToOpen(int argc, char **argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-display") == 0) {
            return argv[i + 1];
        }
    }
    const char *display = std::getenv("DISPLAY");
    return display == nullptr ? "" : display;
}

} // namespace

// Xlib's handler is process-wide and the toolkit sets none, so setting it before the toolkit
// opens the display covers window creation too; the signal handlers and the toolkit's error
// handler see the lost display there as well. Until the window is made, what is printed on
// standard error is held back, so that a loss there can drop it. Xlib's setter is looked up at run
// time: the viewer links no more than the toolkit and GL, which bring Xlib along.
void endOnLostDisplay(int argc, char **argv) {
    const auto setHandler =
        reinterpret_cast<SetIoErrorHandler>(dlsym(RTLD_DEFAULT, "XSetIOErrorHandler"));
    if (setHandler == nullptr) {
        return; // no Xlib: no X display to lose
    }
    makeLostLine(displayToOpen(argc, argv));
    programName = argc > 0 ? argv[0] : "";
    setHandler(endOnLostConnection);
    glutInitErrorFunc(endOnToolkitError);
    struct sigaction onSignal = {};
    onSignal.sa_sigaction = endOnSignalOfLostConnection;
    onSignal.sa_flags = SA_SIGINFO;
    sigemptyset(&onSignal.sa_mask);
    sigaction(SIGSEGV, &onSignal, &faultAction);
    // Where SIGPIPE is ignored, a write to the lost server fails instead and Xlib reports it.
    sigaction(SIGPIPE, nullptr, &pipeAction);
    if (pipeAction.sa_handler != SIG_IGN) {
        sigaction(SIGPIPE, &onSignal, nullptr);
    }
    holdMessages();
}

void showStartUpMessages() {
    printHeldMessages();
}

void endViewer(int status) {
    std::exit(status);
}
