// Starts the viewer and saves its first frame as a PNG: screenshot OUTPUT.png PROGRAM
// (started in its own folder, beside its wood.ppm), then ends it with ESC.
#include <cstdio>
#include <string>

#include "driver/tool_run.h"
#include "tools/pictures/png_write.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.png PROGRAM\n", argv[0]);
        return 2;
    }
    const std::string program = argv[2];
    Viewer viewer;
    Frame frame;
    if (!startToolViewer("screenshot", viewer, program, frame)) {
        return 1;
    }
    if (!writePng(argv[1], frame)) {
        std::fprintf(stderr, "screenshot: could not save %s\n", argv[1]);
        return 1;
    }
    return endToolViewer("screenshot", viewer) ? 0 : 1;
}
