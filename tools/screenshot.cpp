// Saves the running viewer's first frame as a PNG: screenshot OUTPUT.png
#include <cstdio>

#include "tools/png_write.h"
#include "tools/viewer_control.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screenshot: no X display\n");
        return 1;
    }
    const Window window = waitForViewer(display);
    if (window == 0) {
        std::fprintf(stderr, "screenshot: no \"Simple Demo\" window with a frame on it\n");
        return 1;
    }
    const Frame frame = settledFrame(display, window);
    if (frame.empty() || !writePng(argv[1], frame, viewerSize, viewerSize)) {
        std::fprintf(stderr, "screenshot: could not save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
