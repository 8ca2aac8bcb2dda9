/*
 * Builds a table of in-memory PPM files, each paired with the bytes that must reach the image and
 * a piece of the expected report. Pixel data comes from a formula, so a case can state its
 * expected bytes as a prefix of the same string it put in the file. Padded headers place the end
 * of the header on an exact byte, which tests the reader's limit from both sides.
 */
#include "driver/ppm_cases.h"

#include "scene/ppm.h"

#include <ostream>

// Pixel bytes in which neighbours differ, so a shift by one byte shows.
std::string pixelBytes(size_t count) {
    // The result depends on the index alone, so a shorter request gives a prefix of a longer one.
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) {
        // Values run from 1 to 251, so a pixel byte is never zero and can't pass for one that was
        // not written. Neighbours differ by 7 modulo 251, and by 8 where a row of 768 bytes ends:
        // byte 767 is 99 and byte 768 is 107.
        bytes[i] = static_cast<char>((i * 7 + i / 768) % 251 + 1);
    }
    return bytes;
}

// A header of exactly `length` bytes: a comment pads it so that its last byte, the one
// separator after the maximum value, is byte number `length`.
std::string headerOfLength(size_t length) {
    // The fixed parts take 4 and 13 bytes, so a length of 4096 leaves 4079 padding characters. The
    // length must be at least 17, as the unsigned subtraction would otherwise wrap round.
    const std::string start = "P6\n#", end = "\n256 256 255\n";
    return start + std::string(length - start.size() - end.size(), 'c') + end;
}

// Three kinds of outcome recur. A header that parses but names another format, size or maximum is
// reported and its bytes are still expected in the image; one that can't be parsed yields no
// pixels; short data yields the part that was there.
std::vector<ReaderCase> readerCases() {
    const std::string goodHeader = "P6\n256 256\n255\n";
    const std::string fullData = pixelBytes(texelBytes);
    // In the CR LF case the CR after 255 is the single separator, so the LF is the first pixel
    // byte. The width 18446744073709551872 is 2^64 + 256, which 64-bit arithmetic would turn into
    // a valid 256. The read errors strike at byte 5, inside the 15-byte header, and at byte 1015,
    // after 1000 bytes of pixels.
    return {
        {"good file", goodHeader + fullData, fullData, ""},
        {"comments between fields",
         "P6\n# made by hand\n256 # width\n256\n# depth next\n255\n" + fullData, fullData, ""},
        {"comment against the magic word", "P6#x\n256 256 255\n" + fullData, fullData, ""},
        {"CR LF header keeps the LF as data", "P6\r\n256 256\r\n255\r\n" + fullData,
         "\n" + fullData, ""},
        {"trailing bytes after the pixels are ignored", goodHeader + fullData + "extra", fullData,
         ""},
        {"100 bytes of pixel data", goodHeader + fullData.substr(0, 100), fullData.substr(0, 100),
         "only 100 of 196608 bytes"},
        {"header and no data", goodHeader, "", "only 0 of 196608 bytes"},
        {"bigger image is cut off", "P6 300 300 255\n" + pixelBytes(300 * 300 * 3),
         pixelBytes(300 * 300 * 3).substr(0, texelBytes),
         "found P6 300 x 300 with maximum value 255"},
        {"other maximum value read as raw bytes", "P6 256 256 65535\n" + fullData, fullData,
         "found P6 256 x 256 with maximum value 65535"},
        {"other magic word", "P3 256 256 255\n" + fullData, fullData,
         "found P3 256 x 256 with maximum value 255;"},
        {"width alone wrong", "P6 255 256 255\n" + fullData, fullData,
         "found P6 255 x 256 with maximum value 255;"},
        {"height alone wrong", "P6 256 257 255\n" + fullData, fullData,
         "found P6 256 x 257 with maximum value 255;"},
        {"maximum value alone wrong", "P6 256 256 254\n" + fullData, fullData,
         "found P6 256 x 256 with maximum value 254;"},
        {"long magic word is cut in the report", "P6P6P6P6P6P6P6P6P6 256 256 255\n" + fullData,
         fullData, "found P6P6P6P6P6P6P6P... 256 x 256"},
        {"empty file", "", "", "the header ends too soon"},
        {"header cut short", "P6 256 256", "", "the header ends too soon"},
        {"word where a number belongs", "P6 wide 256 255\n" + fullData, "", "lacks a number"},
        {"header ending at byte 4096 is read", headerOfLength(4096) + fullData, fullData, ""},
        {"header needing byte 4097 is refused", headerOfLength(4097) + fullData, "",
         "no complete header in its first 4096 bytes"},
        {"header that never ends", std::string(100000, 'x'), "",
         "no complete header in its first 4096 bytes"},
        {"comment that never ends", "P6 #" + std::string(100000, 'c'), "", "no complete header"},
        {"comment ended by a carriage return", "P6 # made by hand\r256 256 255\n" + fullData,
         fullData, ""},
        {"'#' right after the maximum value is its separator", "P6 256 256 255#" + fullData,
         fullData, ""},
        {"plus sign before a number", "P6 +256 256 +255\n" + fullData, fullData, ""},
        {"minus sign before a number", "P6 -256 256 255\n" + fullData, fullData,
         "found P6 -256 x 256 with maximum value 255;"},
        {"sign with no digits", "P6 256 - 256 255\n" + fullData, "", "lacks a number"},
        {"number past the cap shows as the cap", "P6 256 256 1234567890123\n" + fullData, fullData,
         "found P6 256 x 256 with maximum value 999999999;"},
        {"width that would wrap round to 256 is capped",
         "P6 18446744073709551872 256 255\n" + fullData, fullData,
         "found P6 999999999 x 256 with maximum value 255;"},
        {"magic word with an extra byte", "P6x 256 256 255\n" + fullData, fullData,
         "found P6x 256 x 256"},
        {"magic word with control bytes shows them as '?'",
         std::string("P6\x01\x7f 256 256 255\n") + fullData, fullData, "found P6?? 256 x 256"},
        {"width one past the size", "P6 257 256 255\n" + fullData, fullData,
         "found P6 257 x 256 with maximum value 255;"},
        {"read error inside the header", goodHeader + fullData, "",
         "cannot read: Input/output error", 5},
        {"read error in the middle of the pixel data", goodHeader + fullData,
         fullData.substr(0, 1000), "cannot read its pixel data: Input/output error",
         static_cast<long>(goodHeader.size()) + 1000},
    };
}

// Only the label is printed, which keeps the image bytes of a case, nearly 200 KB, out of the
// output.
void PrintTo(const ReaderCase &c, std::ostream *out) {
    *out << c.label;
}
