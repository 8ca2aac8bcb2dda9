#pragma once

// The little the viewer needs from the operating system, one implementation per platform.
#include <cstddef>
#include <cstdio>

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed, so that no file the viewer
// or its toolkit opens later (the window system's connection, say) takes one of their numbers
// and gets written to as standard error. Call it before anything opens a file.
void openStandardStreams();

// Opens a file for reading in binary mode, or returns null with errno set. Never waits on a
// file that has nothing to give yet, such as a pipe with no writer.
FILE *openForReading(const char *path);

// Writes the folder holding the running executable into `folder` (UTF-8, '/' as separator, no
// trailing '/'); false when it cannot be found or does not fit in `size` bytes.
bool executableFolder(char *folder, size_t size);

// Once the window is open: when the window system's connection is lost (the X server ended),
// the viewer ends with status 1 after the X library's own line about it, and prints no more.
void endQuietlyOnLostDisplay();

// Ends the viewer with `status`, as exit does. In a browser page the toolkit's timers would
// keep a plain exit from ending anything, so there it ends the runtime outright.
[[noreturn]] void endViewer(int status);
