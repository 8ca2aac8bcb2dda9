// Checks a viewer from outside: starts PROGRAM in the current folder, compares the pixel at the
// window's centre with the texel of WOOD_PPM that the view puts there, then ends it with ESC,
// which must end it with status 0 and nothing on standard error.
// Usage: wood-probe WOOD_PPM PROGRAM   (exit 0: all holds; 1: another colour; 2: any other fault)
#include <cstdio>

#include "driver/scene_facts.h"
#include "driver/tool_run.h"
#include "driver/view_math.h"

namespace {

constexpr int side = facts::windowSide; // the window is square
constexpr int probe = side / 2; // the pixel at the window's centre, counted from the top left
constexpr int texSize = 256;

bool readTexel(const char *path, TexelIndex at, Rgb &texel) {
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
        std::fseek(in, (static_cast<long>(at.row) * texSize + at.column) * 3, SEEK_CUR) == 0 &&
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
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WOOD_PPM PROGRAM\n", argv[0]);
        return 2;
    }
    const TexelIndex at =
        boardTexelAt(boardPointAt(pixelCentre(probe, probe), facts::startDistance, side, side));
    Rgb texel;
    if (!readTexel(argv[1], at, texel)) {
        return 2;
    }
    Viewer viewer;
    Frame frame;
    if (!startToolViewer("wood-probe", viewer, argv[2], frame, ".")) {
        return 2;
    }
    if (frame.width != side || frame.height != side) {
        std::fprintf(stderr, "wood-probe: the window is %d x %d, not %d x %d\n", frame.width,
                     frame.height, side, side);
        endToolViewer("wood-probe", viewer);
        return 2;
    }
    const Rgb seen = frame.at(probe, probe);
    std::printf("pixel (%d, %d) shows (%d, %d, %d); texel row %d column %d is (%d, %d, %d)\n",
                probe, probe, seen.r, seen.g, seen.b, at.row, at.column, texel.r, texel.g, texel.b);
    if (!endToolViewer("wood-probe", viewer)) {
        return 2;
    }
    return seen == texel ? 0 : 1;
}
