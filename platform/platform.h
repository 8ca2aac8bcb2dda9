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

// Call before the toolkit opens the display, with main's arguments (the toolkit's -display
// option among them). Whenever the window system's connection is lost after that (the X server
// ended, the connection broke), at whatever point the viewer is, it prints one line of its own
// naming the display and ends at once with status 1, running none of exit's clean-up.
void endOnLostDisplay(int argc, char **argv);

// Call once the window is made. From endOnLostDisplay to here, what the toolkit and the GL
// driver print on standard error is held back, and this prints it: a display lost meanwhile
// drops it, so that the viewer's line stands alone. (Opening a window on a connection that
// breaks, the GL driver complains first: Mesa 25's "glx: failed to create drisw screen", say.)
void showStartUpMessages();

// Ends the viewer with `status`, as exit does. In a browser page the toolkit's timers would
// keep a plain exit from ending anything, so there it ends the runtime outright.
[[noreturn]] void endViewer(int status);
