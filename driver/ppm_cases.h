#pragma once

// Texture files with what the reader must make of them; shared by the reader's tests and the
// fuzzer's seed corpus.
#include <iosfwd>
#include <string>
#include <vector>

struct ReaderCase {
    const char *label;
    std::string file;
    std::string pixels;   // the bytes that must land in the image, in order
    const char *reported; // a piece of the one report line, or "" for silence
    long failAfter = -1;  // reads fail with EIO once this many bytes are read; -1: never
};

std::vector<ReaderCase> readerCases();

// Names a case in test output.
void PrintTo(const ReaderCase &c, std::ostream *out);

// Pixel bytes in which neighbours differ, so a shift by one byte shows.
std::string pixelBytes(size_t count);
