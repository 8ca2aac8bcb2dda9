// libFuzzer target for the texture reader: any bytes as the file. The reader must return,
// stay inside the image, and, where the header is well formed, match a slow reference read.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "scene/ppm.h"

namespace {

constexpr size_t referenceHeaderLimit = 4000; // safely inside the reader's own bound

bool isSpace(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips at least one separator (white space or a '#' comment up to its line end).
bool skipSeparators(const uint8_t *data, size_t size, size_t &at) {
    const size_t start = at;
    while (at < size) {
        if (isSpace(data[at])) {
            ++at;
        } else if (data[at] == '#') {
            while (at < size && data[at] != '\n' && data[at] != '\r') {
                ++at;
            }
            if (at == size) {
                return false; // a comment that runs off the end leaves no header
            }
        } else {
            break;
        }
    }
    return at > start;
}

bool skipDigits(const uint8_t *data, size_t size, size_t &at) {
    const size_t start = at;
    while (at < size && data[at] >= '0' && data[at] <= '9' && at - start < 9) {
        ++at;
    }
    return at > start && (at == size || data[at] < '0' || data[at] > '9');
}

// Where the pixel data start in a well-formed P6 header, or 0 for any other input.
size_t referencePixelStart(const uint8_t *data, size_t size) {
    if (size < 2 || data[0] != 'P' || data[1] != '6') {
        return 0;
    }
    size_t at = 2;
    for (int field = 0; field < 3; ++field) {
        if (!skipSeparators(data, size, at) || !skipDigits(data, size, at)) {
            return 0;
        }
    }
    if (at < size) {
        ++at; // the one separator after the maximum value, whatever byte it is
    }
    return at <= referenceHeaderLimit ? at : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Exactly the image's size on the heap, so a write past either end hits a red zone.
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[texelBytes]());
    Texels &image = *reinterpret_cast<Texels *>(bytes.get());

    static FILE *report = std::fopen("/dev/null", "w");
    FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (in == nullptr || report == nullptr) {
        std::abort();
    }
    readPpm(in, "fuzz.ppm", image, report);
    std::fclose(in);

    const size_t start = referencePixelStart(data, size);
    if (start == 0) {
        return 0;
    }
    // The reference: the bytes just after the header, in order, then black where they run out.
    static const unsigned char black[texelBytes] = {};
    const size_t given = std::min(size - start, static_cast<size_t>(texelBytes));
    if (std::memcmp(bytes.get(), data + start, given) != 0 ||
        std::memcmp(bytes.get() + given, black, texelBytes - given) != 0) {
        std::fprintf(stderr, "the texels differ from the reference read (data from byte %zu)\n",
                     start);
        std::abort();
    }
    return 0;
}
