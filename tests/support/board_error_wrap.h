#pragma once

// A renderer error raised for real inside the board's drawing, through link-time wraps of
// glTexCoord2f (which only the board calls) and glutSwapBuffers. A test program that links
// this passes the linker -Wl,--wrap=glTexCoord2f,--wrap=glutSwapBuffers (tests/CMakeLists.txt);
// unarmed, both calls go straight through.

// The next glTexCoord2f also raises GL_INVALID_OPERATION. If that frame then reaches its buffer
// swap, the process says so on stderr and ends with status 3 instead: the error went unreported
// in the frame that raised it.
void raiseErrorInTheBoard();
