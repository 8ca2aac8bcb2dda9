#include "driver/x11_window.h"

#include <X11/Xutil.h>
#include <cstring>
#include <vector>

namespace {

// Where a channel mask's lowest set bit is, to shift the channel down to 8 bits.
int lowestBit(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

unsigned char channel(unsigned long pixel, unsigned long mask) {
    // With mask 0xff00 the shift is 8, so pixel 0x123456 gives 0x3400 >> 8 = 0x34.
    return static_cast<unsigned char>((pixel & mask) >> lowestBit(mask));
}

} // namespace

Frame grabWindow(Display *display, Window window, int width, int height) {
    XImage *image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {};
    }
    Frame frame = {width, height,
                   std::vector<unsigned char>(static_cast<size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Three bytes per pixel, rows unpadded: at width 64, pixel (2, 1) starts at (64 + 2) *
            // 3 = 198.
            unsigned char *out = &frame.rgb[(static_cast<size_t>(y) * width + x) * 3];
            out[0] = channel(pixel, image->red_mask);
            out[1] = channel(pixel, image->green_mask);
            out[2] = channel(pixel, image->blue_mask);
        }
    }
    XDestroyImage(image);
    return frame;
}

Window findWindowByTitle(Display *display, Window root, const char *title) {
    char *name = nullptr;
    if (XFetchName(display, root, &name) != 0 && name != nullptr) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match) {
            return root;
        }
    }
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    // Depth first: a child's whole subtree is searched before its next sibling, and a match ends
    // the loop.
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        found = findWindowByTitle(display, children[i], title);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

std::vector<long> longProperty(Display *display, Window window, const char *name, Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::vector<long> items;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 16, False, type,
                           &actualType, &format, &count, &after, &data) == Success &&
        actualType == type && format == 32) {
        const long *values = reinterpret_cast<const long *>(data);
        items.assign(values, values + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return items;
}
