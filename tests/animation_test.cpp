// The teapot's slide, one idle step at a time, in a real toolkit window.
#include <gtest/gtest.h>

#include <set>

#include "scene/state.h"
#include "driver/gl_window.h"
#include "input/animation.h"
#include "tests/support/redisplay_counter.h"

namespace {

constexpr int cycle = 200; // positions from -0.5 in steps of 0.005, 0.5 excluded

class Animation : public testing::Test {
  protected:
    void SetUp() override {
        openTestWindow(64, 64);
        countRedisplays();
    }
};

TEST_F(Animation, SlideVisitsTwoHundredPositionsAndWrapsOnTheLastStep) {
    std::vector<double> drawn = {scene.teapotX};
    for (int step = 1; step < 2 * cycle; ++step) {
        idle();
        EXPECT_EQ(redisplaysSinceLastLook(), 1) << "step " << step;
        drawn.push_back(scene.teapotX);
    }
    for (int k = 0; k < cycle; ++k) {
        EXPECT_NEAR(drawn[k], -0.5 + 0.005 * k, 1e-12) << "position " << k;
        EXPECT_LT(drawn[k], 0.5) << "position " << k;
        EXPECT_EQ(drawn[k + cycle], drawn[k]) << "the second cycle differs at " << k;
    }
    EXPECT_EQ(drawn[cycle], -0.5) << "the 200th step must already wrap";
    EXPECT_EQ(std::set<double>(drawn.begin(), drawn.end()).size(), static_cast<size_t>(cycle));
}

} // namespace
