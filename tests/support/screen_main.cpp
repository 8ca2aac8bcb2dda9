// The main of every test program that reads pixels: the lane's screen first, then GoogleTest.
#include <gtest/gtest.h>

#include "tests/support/screen_lane.h"

int main(int argc, char **argv) {
    useTheLanesScreen();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
