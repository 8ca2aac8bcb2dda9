// Writes the viewer's wood texture: a 256 x 256 binary PPM of warm brown growth rings.
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int size = 256;

// A repeatable pseudo-random value in [0, 1) for a lattice point.
double lattice(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffffff) / 16777216.0;
}

double smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}

// Value noise: lattice values blended smoothly between grid points `cell` pixels apart.
double noise(double x, double y, double cell) {
    const double gx = x / cell, gy = y / cell;
    const int x0 = static_cast<int>(std::floor(gx)), y0 = static_cast<int>(std::floor(gy));
    const double fx = smooth(gx - x0), fy = smooth(gy - y0);
    const double top = lattice(x0, y0) + (lattice(x0 + 1, y0) - lattice(x0, y0)) * fx;
    const double bottom =
        lattice(x0, y0 + 1) + (lattice(x0 + 1, y0 + 1) - lattice(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

// How dark the wood is at a pixel: rings round a heart off the board, wobbled, plus fine grain.
double darkness(int x, int y) {
    const double dx = x - 90.0, dy = (y + 300.0) * 0.35;
    const double radius = std::sqrt(dx * dx + dy * dy) + 14.0 * noise(x, y, 48.0);
    const double ring = 0.5 + 0.5 * std::sin(radius * 0.45);
    const double grain = noise(x * 4.0, y * 0.25, 3.0);
    return 0.7 * std::pow(ring, 3.0) + 0.3 * grain;
}

unsigned char channel(double light, double dark, double t) {
    return static_cast<unsigned char>(std::lround(255.0 * (light + (dark - light) * t)));
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.ppm\n", argv[0]);
        return 2;
    }
    FILE *out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double t = darkness(x, y);
            const unsigned char rgb[3] = {channel(0.82, 0.45, t), channel(0.60, 0.27, t),
                                          channel(0.36, 0.12, t)};
            std::fwrite(rgb, 1, 3, out);
        }
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
