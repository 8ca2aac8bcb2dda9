#pragma once

#include <cstddef>

// Copies `in` into `out` (at most `size` bytes, the terminating null included) for printing:
// control bytes, a newline among them, show as '?' so that a message stays one line; every
// other byte, UTF-8 included, is kept. Calls nothing, so a signal handler may use it too.
void printableCopy(char *out, size_t size, const char *in);
