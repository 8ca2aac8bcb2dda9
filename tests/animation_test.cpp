// The keyboard commands and the teapot's slide, in a real toolkit window.
#include <gtest/gtest.h>

#include <set>

#include "app/state.h"
#include "gl_window.h"
#include "input/animation.h"
#include "input/keys.h"
#include "redisplay_counter.h"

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

TEST_F(Animation, PTogglesWithoutMovingTheTeapotOrRedrawing) {
    for (int step = 0; step < 37; ++step) {
        idle();
    }
    redisplaysSinceLastLook();
    const double reached = scene.teapotX;

    keyboard('p', 10, 20);
    EXPECT_EQ(scene.animating, 1);
    keyboard('p', 10, 20);
    EXPECT_EQ(scene.animating, 0);
    keyboard('p', 10, 20);
    EXPECT_EQ(scene.animating, 1);
    EXPECT_EQ(scene.teapotX, reached) << "starting again must carry on from where it stopped";
    EXPECT_EQ(redisplaysSinceLastLook(), 0);
}

TEST_F(Animation, OtherKeysChangeNothing) {
    for (int key : {int{'P'}, int{'a'}, int{' '}, int{'\r'}, 0, 28, 255}) {
        keyboard(static_cast<unsigned char>(key), 250, 250);
        EXPECT_EQ(scene.animating, 0) << "key " << int(key);
        EXPECT_EQ(scene.teapotX, -0.5) << "key " << int(key);
    }
    EXPECT_EQ(redisplaysSinceLastLook(), 0);
}

TEST(AnimationDeathTest, EscExitsWithStatusZeroInBothStates) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    openTestWindow(64, 64);
    EXPECT_EXIT(keyboard(27, 0, 0), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            keyboard('p', 0, 0);
            keyboard(27, 0, 0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
