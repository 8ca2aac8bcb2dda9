// Saves the running viewer's first frame as a PNG: screenshot OUTPUT.png
#include <cstdio>

#include "tools/png_write.h"
#include "tools/viewer_control.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    Display *display = nullptr;
    Window window = 0;
    // attachToViewer has already printed the reason, so nothing is added here.
    if (!attachToViewer("screenshot", display, window)) {
        return 1;
    }
    const Frame frame = settledFrame(display, window);
    // An empty frame has no rows to read, so it is ruled out before writePng; both failures share
    // one message.
    if (frame.empty() || !writePng(argv[1], frame, viewerSize, viewerSize)) {
        std::fprintf(stderr, "screenshot: could not save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
