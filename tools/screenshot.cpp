// Saves the running viewer's window as a PNG: screenshot OUTPUT.png [TITLE]
#include <X11/Xlib.h>
#include <cstdio>
#include <png.h>
#include <unistd.h>

#include "tools/window_grab.h"

namespace {

bool writePng(const char *path, const std::vector<unsigned char> &rgb, int width, int height) {
    FILE *out = std::fopen(path, "wb");
    if (out == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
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
        png_write_row(png, &rgb[static_cast<size_t>(y) * width * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [TITLE]\n", argv[0]);
        return 2;
    }
    const char *title = argc > 2 ? argv[2] : "Simple Demo";
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screenshot: no X display\n");
        return 1;
    }
    Window window = 0;
    for (int i = 0; i < 500 && window == 0; ++i) {
        window = findWindowByTitle(display, DefaultRootWindow(display), title);
        usleep(10000);
    }
    if (window == 0) {
        std::fprintf(stderr, "screenshot: no window titled \"%s\"\n", title);
        return 1;
    }
    usleep(500000); // let the first frame land
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    const auto rgb = grabWindow(display, window, attributes.width, attributes.height);
    if (rgb.empty() || !writePng(argv[1], rgb, attributes.width, attributes.height)) {
        std::fprintf(stderr, "screenshot: could not save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
