/*
 * Computes a 256 by 256 pattern and writes it as a binary PPM, row 0 first.
 */
#include "tests/support/fixture_texture.h"

#include <cstdio>

Rgb fixtureTexel(int row, int column) {
    // The modulo keeps blue within a byte: row 255, column 255 sums to 2057 and gives 9.
    return {column, row, (column * 5 + row * 3 + 17) % 256};
}

void writeFixtureTexture(const std::string &dir) {
    FILE *out = std::fopen((dir + "/wood.ppm").c_str(), "wb");
    std::fputs("P6\n# test fixture\n256 256\n255\n", out);
    for (int row = 0; row < 256; ++row) {
        for (int column = 0; column < 256; ++column) {
            const Rgb t = fixtureTexel(row, column);
            std::fputc(t.r, out);
            std::fputc(t.g, out);
            std::fputc(t.b, out);
        }
    }
    std::fclose(out);
}
