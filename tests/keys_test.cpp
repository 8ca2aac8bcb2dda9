// The keyboard commands: p toggles the slide, ESC quits, every other key does nothing.
#include <gtest/gtest.h>

#include "driver/gl_window.h"
#include "driver/scene_facts.h"
#include "input/animation.h"
#include "input/keys.h"
#include "scene/state.h"
#include "tests/support/redisplay_counter.h"

namespace {

class Keys : public testing::Test {
  protected:
    void SetUp() override {
        openTestWindow(64, 64);
        countRedisplays();
    }
};

TEST_F(Keys, PTogglesWithoutMovingTheTeapotOrRedrawing) {
    // Moves the teapot off its start first, so that a p which put it back there would fail the
    // comparison with reached below.
    for (int step = 0; step < 37; ++step) {
        idle();
    }
    // Reading the count also restarts it, so the zero expected at the end covers the three key
    // presses alone.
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

TEST_F(Keys, OtherKeysChangeNothing) {
    // 'P' shows that case matters, 28 is one past ESC, and 0 and 255 are the ends of unsigned
    // char.
    for (int key : {int{'P'}, int{'a'}, int{' '}, int{'\r'}, 0, 28, 255}) {
        keyboard(static_cast<unsigned char>(key), 250, 250);
        EXPECT_EQ(scene.animating, 0) << "key " << int(key);
        EXPECT_EQ(scene.teapotX, facts::slideStart) << "key " << int(key);
    }
    EXPECT_EQ(redisplaysSinceLastLook(), 0);
}

TEST(KeysDeathTest, EscExitsWithStatusZeroInBothStates) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    openTestWindow(64, 64);
    // The statement runs in a child process, so the exit does not end the test program and the
    // second check starts with the slide stopped again.
    EXPECT_EXIT(keyboard(27, 0, 0), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            keyboard('p', 0, 0);
            keyboard(27, 0, 0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
