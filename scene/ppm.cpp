#include "scene/ppm.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

// A header longer than this is taken as one that never ends (a stream of zeros, say).
constexpr long headerLimit = 4096;
// Header numbers stop growing here: all that matters about a bigger one is that it is not 256.
constexpr long numberCap = 999999999;
constexpr int limitHit = -2;

enum class Fault { none, endsEarly, tooLong, notNumber, unreadable };

// Position in the header: counts bytes so that the header read is bounded.
struct HeaderScan {
    FILE *in;
    long used;
    Fault fault;
    int readErrno;
};

struct Header {
    char magic[16]; // the magic word's first 15 bytes
    bool magicCut;  // the word was longer than that
    long width, height, maxval;
};

int nextByte(HeaderScan &scan) {
    if (scan.used >= headerLimit) {
        scan.fault = Fault::tooLong;
        return limitHit;
    }
    ++scan.used;
    const int c = getc(scan.in);
    if (c == EOF && ferror(scan.in)) {
        scan.fault = Fault::unreadable;
        scan.readErrno = errno;
    }
    return c;
}

void putBack(HeaderScan &scan, int c) {
    if (c >= 0) {
        ungetc(c, scan.in);
        --scan.used;
    }
}

// Skips white space and '#' comments, each running to the end of its line; returns the next byte.
int skipSpace(HeaderScan &scan) {
    int c = nextByte(scan);
    while (c >= 0) {
        if (c == '#') {
            do {
                c = nextByte(scan);
            } while (c >= 0 && c != '\n' && c != '\r');
        } else if (std::isspace(c)) {
            c = nextByte(scan);
        } else {
            break;
        }
    }
    return c;
}

bool endsField(int c) {
    return c < 0 || std::isspace(c) || c == '#';
}

bool readMagic(HeaderScan &scan, Header &header) {
    int c = skipSpace(scan);
    size_t length = 0;
    for (; !endsField(c); c = nextByte(scan)) {
        if (length < sizeof header.magic - 1) {
            header.magic[length++] = static_cast<char>(c);
        } else {
            header.magicCut = true;
        }
    }
    header.magic[length] = '\0';
    putBack(scan, c);
    if (length == 0 && scan.fault == Fault::none) {
        scan.fault = Fault::endsEarly;
    }
    return scan.fault == Fault::none;
}

// Reads a decimal integer as "%d" does (optional sign, digits) and returns the byte after it.
int readNumber(HeaderScan &scan, long &value) {
    int c = skipSpace(scan);
    const bool negative = c == '-';
    if (c == '-' || c == '+') {
        c = nextByte(scan);
    }
    if (c < 0 || !std::isdigit(c)) {
        if (scan.fault == Fault::none) {
            scan.fault = c == EOF ? Fault::endsEarly : Fault::notNumber;
        }
        return c;
    }
    value = 0;
    for (; c >= 0 && std::isdigit(c); c = nextByte(scan)) {
        value = value * 10 + (c - '0');
        if (value > numberCap) {
            value = numberCap;
        }
    }
    if (negative) {
        value = -value;
    }
    return c;
}

bool readField(HeaderScan &scan, long &value) {
    putBack(scan, readNumber(scan, value));
    return scan.fault == Fault::none;
}

// The byte that ends the maximum value is its one separator, whatever it is.
bool readLastField(HeaderScan &scan, long &value) {
    readNumber(scan, value);
    return scan.fault == Fault::none;
}

bool readHeader(HeaderScan &scan, Header &header) {
    return readMagic(scan, header) && readField(scan, header.width) &&
           readField(scan, header.height) && readLastField(scan, header.maxval);
}

bool isExpected(const Header &header) {
    return std::strcmp(header.magic, "P6") == 0 && !header.magicCut && header.width == texSize &&
           header.height == texSize && header.maxval == 255;
}

// The magic word as it may be printed: bytes that are not printable show as '?'.
void printableMagic(const Header &header, char *out) {
    size_t i = 0;
    for (; header.magic[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(header.magic[i]);
        out[i] = std::isprint(c) ? static_cast<char>(c) : '?';
    }
    out[i] = '\0';
}

void reportHeader(FILE *report, const char *name, const Header &header) {
    char magic[sizeof header.magic];
    printableMagic(header, magic);
    std::fprintf(report,
                 "%s: expected a P6 image of 256 x 256 with maximum value 255, found %s%s %ld x "
                 "%ld with maximum value %ld; reading its bytes as 256 x 256 RGB\n",
                 name, magic, header.magicCut ? "..." : "", header.width, header.height,
                 header.maxval);
}

void reportFault(FILE *report, const char *name, const HeaderScan &scan) {
    switch (scan.fault) {
    case Fault::endsEarly:
        std::fprintf(report, "%s: the header ends too soon; the board stays black\n", name);
        break;
    case Fault::tooLong:
        std::fprintf(report,
                     "%s: no complete header in its first %ld bytes; the board stays black\n", name,
                     headerLimit);
        break;
    case Fault::notNumber:
        std::fprintf(report, "%s: the header lacks a number it needs; the board stays black\n",
                     name);
        break;
    case Fault::unreadable:
        std::fprintf(report, "%s: cannot read: %s; the board stays black\n", name,
                     std::strerror(scan.readErrno));
        break;
    case Fault::none:
        break;
    }
}

void readPixels(FILE *in, const char *name, Texels &image, FILE *report) {
    const size_t got = std::fread(image, 1, texelBytes, in);
    if (got == static_cast<size_t>(texelBytes)) {
        return;
    }
    if (std::ferror(in)) {
        std::fprintf(report, "%s: cannot read its pixel data: %s\n", name, std::strerror(errno));
    } else {
        std::fprintf(report, "%s: only %zu of %ld bytes of pixel data; the rest stays black\n",
                     name, got, texelBytes);
    }
}

} // namespace

void readPpm(FILE *in, const char *name, Texels &image, FILE *report) {
    HeaderScan scan = {in, 0, Fault::none, 0};
    Header header = {};
    if (!readHeader(scan, header)) {
        reportFault(report, name, scan);
        return;
    }
    if (!isExpected(header)) {
        reportHeader(report, name, header);
    }
    readPixels(in, name, image, report);
}
