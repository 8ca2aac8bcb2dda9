#include "input/keys.h"

#include <cstdlib>

#include "input/animation.h"

namespace {
constexpr unsigned char escKey = 27;
}

void keyboard(unsigned char key, int, int) {
    if (key == escKey) {
        std::exit(0);
    }
    if (key == 'p') {
        toggleAnimation();
    }
}
