// Checks a running viewer from outside: waits for its window, compares the pixel at the window's
// centre with the texel of the given wood texture that the view puts there, then presses ESC.
// Usage: wood-probe WOOD_PPM   (exit 0: the wood shows; 1: another colour; 2: no window)
#include <X11/keysym.h>
#include <cmath>
#include <cstdio>

#include "tools/viewer_control.h"

namespace {

constexpr int probe = 250; // the pixel at the window's centre, counted from the top left
constexpr int texSize = 256;

struct Vec3 {
    double x, y, z;
};

Vec3 along(Vec3 a, double k, Vec3 b) { // a + k b
    return {a.x + k * b.x, a.y + k * b.y, a.z + k * b.z};
}

// The board point seen through the centre of the probe pixel: the eye at (0, -2, 2) looking at
// the origin with (0, 1, 1) up, a 30 degree vertical field of view and a square window.
Vec3 boardPointUnderProbe() {
    const double r = std::sqrt(0.5);
    const Vec3 eye = {0, -2, 2}, forward = {0, r, -r}, side = {1, 0, 0}, up = {0, r, r};
    const double focal = 1.0 / std::tan(15.0 * M_PI / 180.0);
    const double ndcX = (probe + 0.5) / viewerSize * 2.0 - 1.0;
    const double ndcY = 1.0 - (probe + 0.5) / viewerSize * 2.0;
    const Vec3 ray = along(along(forward, ndcX / focal, side), ndcY / focal, up);
    return along(eye, -eye.z / ray.z, ray);
}

struct Rgb {
    int r, g, b;
};

bool readTexel(const char *path, int row, int column, Rgb &texel) {
    FILE *in = std::fopen(path, "rb");
    if (in == nullptr) {
        std::perror(path);
        return false;
    }
    int width = 0, height = 0, maxval = 0;
    unsigned char rgb[3] = {};
    const bool ok =
        std::fscanf(in, "P6 %d %d %d", &width, &height, &maxval) == 3 && width == texSize &&
        height == texSize && std::fgetc(in) != EOF &&
        std::fseek(in, (static_cast<long>(row) * texSize + column) * 3, SEEK_CUR) == 0 &&
        std::fread(rgb, 1, 3, in) == 3;
    std::fclose(in);
    if (!ok) {
        std::fprintf(stderr, "%s: not a 256 x 256 P6 texture\n", path);
        return false;
    }
    texel = {rgb[0], rgb[1], rgb[2]};
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WOOD_PPM\n", argv[0]);
        return 2;
    }
    const Vec3 board = boardPointUnderProbe();
    const int row = static_cast<int>(std::floor((board.y + 0.5) * texSize));
    const int column = static_cast<int>(std::floor((board.x + 0.5) * texSize));
    Rgb texel;
    if (!readTexel(argv[1], row, column, texel)) {
        return 2;
    }
    Display *display = nullptr;
    Window window = 0;
    if (!attachToViewer("wood-probe", display, window)) {
        return 2;
    }
    const Frame frame = settledFrame(display, window);
    if (frame.empty()) {
        std::fprintf(stderr, "wood-probe: the window's picture did not settle, or it went\n");
        return 2;
    }
    const unsigned char *p = &frame[(static_cast<size_t>(probe) * viewerSize + probe) * 3];
    const Rgb seen = {p[0], p[1], p[2]};
    std::printf("pixel (%d, %d) shows (%d, %d, %d); texel row %d column %d is (%d, %d, %d)\n",
                probe, probe, seen.r, seen.g, seen.b, row, column, texel.r, texel.g, texel.b);
    movePointer(display, window, probe, probe); // keys go to the window under the pointer
    tapKey(display, XK_Escape);
    XCloseDisplay(display);
    return seen.r == texel.r && seen.g == texel.g && seen.b == texel.b ? 0 : 1;
}
