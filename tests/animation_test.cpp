// The teapot's slide, one idle step at a time, in a real toolkit window.
#include <gtest/gtest.h>

#include <set>

#include "driver/gl_window.h"
#include "driver/scene_facts.h"
#include "input/animation.h"
#include "scene/state.h"
#include "tests/support/redisplay_counter.h"

namespace {

using facts::slideCycle, facts::slideEnd, facts::slideStart, facts::slideStep;

class Animation : public testing::Test {
  protected:
    void SetUp() override {
        openTestWindow(64, 64);
        countRedisplays();
    }
};

TEST_F(Animation, SlideVisitsTwoHundredPositionsAndWrapsOnTheLastStep) {
    std::vector<double> drawn = {scene.teapotX};
    // Together with the starting position, 2 * slideCycle - 1 steps fill two whole cycles, so
    // drawn[k + slideCycle] below stays in range up to the last k.
    for (int step = 1; step < 2 * slideCycle; ++step) {
        idle();
        EXPECT_EQ(redisplaysSinceLastLook(), 1) << "step " << step;
        drawn.push_back(scene.teapotX);
    }
    for (int k = 0; k < slideCycle; ++k) {
        EXPECT_NEAR(drawn[k], slideStart + slideStep * k, 1e-12) << "position " << k;
        EXPECT_LT(drawn[k], slideEnd) << "position " << k;
        // Exact, unlike the 1e-12 allowed above: the second cycle must repeat the same doubles, so
        // no rounding error may carry over the wrap.
        EXPECT_EQ(drawn[k + slideCycle], drawn[k]) << "the second cycle differs at " << k;
    }
    EXPECT_EQ(drawn[slideCycle], slideStart) << "the last step of the cycle must already wrap";
    // Both cycles together hold just slideCycle distinct values, so no position occurs twice
    // within a cycle.
    EXPECT_EQ(std::set<double>(drawn.begin(), drawn.end()).size(), static_cast<size_t>(slideCycle));
}

} // namespace
