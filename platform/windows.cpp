// The platform layer on Windows: paths cross the API as UTF-16, the rest of the viewer sees UTF-8.
#include "platform/platform.h"

#include <cerrno>
#include <cstdlib>
#include <windows.h>

namespace {

constexpr int widePathLimit = 32768; // the longest path Windows accepts

wchar_t widePath[widePathLimit];

} // namespace

// The window system's connection is a handle here, never a C runtime descriptor, so a closed
// standard stream only loses what is written to it.
void openStandardStreams() {}

FILE *openForReading(const char *path) {
    if (MultiByteToWideChar(CP_UTF8, 0, path, -1, widePath, widePathLimit) == 0) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    return _wfopen(widePath, L"rb");
}

bool executableFolder(char *folder, size_t size) {
    const DWORD length = GetModuleFileNameW(nullptr, widePath, widePathLimit);
    if (length == 0 || length >= static_cast<DWORD>(widePathLimit)) {
        return false;
    }
    const int written = WideCharToMultiByte(CP_UTF8, 0, widePath, -1, folder,
                                            static_cast<int>(size), nullptr, nullptr);
    if (written == 0) {
        return false;
    }
    char *lastSeparator = nullptr;
    for (char *c = folder; *c != '\0'; ++c) {
        if (*c == '\\') {
            *c = '/';
        }
        if (*c == '/') {
            lastSeparator = c;
        }
    }
    if (lastSeparator == nullptr) {
        return false;
    }
    *lastSeparator = '\0';
    return true;
}

// Windows reports a lost window system in its own way; nothing to change here.
void endOnLostDisplay(int, char **) {}

void showStartUpMessages() {}

void endViewer(int status) {
    std::exit(status);
}
