#include "input/keys.h"

#include "platform/platform.h"
#include "input/animation.h"

namespace {
constexpr unsigned char escKey = 27;
}

void keyboard(unsigned char key, int, int) {
    if (key == escKey) {
        endViewer(0);
    }
    if (key == 'p') {
        toggleAnimation();
    }
}
