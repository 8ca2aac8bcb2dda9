/*
 * Streams a frame's tightly packed RGB bytes through libpng into a file, one row at a time from
 * the top.
 */
#include "tools/pictures/png_write.h"

#include <cstdio>
#include <png.h>

bool writePng(const char *path, const Frame &frame) {
    const int width = frame.width, height = frame.height;
    FILE *out = std::fopen(path, "wb");
    if (out == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error inside the libpng calls below jumps back here, so one branch frees the structs and
    // closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, &frame.rgb[static_cast<size_t>(y) * width * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may be written only now, so a failed close counts as failure.
    return std::fclose(out) == 0;
}
