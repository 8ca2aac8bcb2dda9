#pragma once

// The window manager the tests run under, seen from outside.
#include <sys/types.h>

// The process of the openbox on $DISPLAY, from the _OPENBOX_PID it sets on the root window; -1
// when none runs there.
pid_t openboxProcess();

// Whether the process has stopped (SIGSTOP takes effect only once the kernel next runs it).
bool processStopped(pid_t pid);
