/*
 * Checks a bar made of two images, where the fill takes a new value at once and the follower
 * reaches it through a tween. The tests set a value, compare both images before any frame runs,
 * then step the world part way and past the follow's end. Each test gets a bar of its own.
 */
#include "ui/HealthBar.h"

#include <gtest/gtest.h>

#include "platform/tween/Tweens.h"
#include "support/TestWorld.h"

namespace {

// A power of two, so 0.15 s of frames lands where the follower's tween says.
constexpr float Dt = 1.0f / 64.0f;

class HealthBarTest : public ::testing::Test {
protected:
    HealthBarTest() {
        engine::Scene& scene = world.GetScene();
        auto& object = scene.CreateGameObject("HealthBar");
        fill =
            &scene.CreateGameObject("Fill", &object.GetTransform()).AddComponent<engine::Image>();
        follower = &scene.CreateGameObject("FillProgress", &object.GetTransform())
                        .AddComponent<engine::Image>();
        bar = &object.AddComponent<HealthBar>();
        bar->SetBarFill(*fill);
        bar->SetBarFillProgress(*follower);
        // Puts both images at full with no tween, so the first hit has a known start and no follow
        // is running.
        bar->UpdateValue(1.0f, false);
    }

    // Must stay ahead of the tweens, which are built on the world and destroyed before it.
    engine::testing::World world;
    engine::Tweens tweens{world};
    HealthBar* bar = nullptr;
    engine::Image* fill = nullptr;
    engine::Image* follower = nullptr;
};

TEST_F(HealthBarTest, TheFillJumpsAndTheFollowerCatchesUpInItsDuration) {
    // Hits of a life-3 enemy: each value shown at once, followed over 0.15 s.
    for (const float value : {2.0f / 3.0f, 1.0f / 3.0f, 0.0f}) {
        SCOPED_TRACE(value);
        const float before = follower->FillAmount();
        bar->UpdateValue(value, true);
        EXPECT_FLOAT_EQ(fill->FillAmount(), value);
        EXPECT_FLOAT_EQ(follower->FillAmount(), before);

        // Half of 0.15 s rounds up to five frames, 0.078 s, so the follower is still between the
        // two values. The later step adds six frames, 0.172 s in all, and passes the end.
        world.StepFor(HealthBar::FollowDuration / 2.0f, Dt);
        EXPECT_LT(follower->FillAmount(), before);
        EXPECT_GT(follower->FillAmount(), value);

        world.StepFor(HealthBar::FollowDuration / 2.0f + Dt, Dt);
        EXPECT_FLOAT_EQ(follower->FillAmount(), value);
        EXPECT_EQ(tweens.ActiveCount(follower), 0);
    }
}

TEST_F(HealthBarTest, ANewValueStopsTheRunningFollowAndStartsFromWhereItIs) {
    bar->UpdateValue(0.5f, true);
    world.StepFor(HealthBar::FollowDuration / 2.0f, Dt);
    const float midway = follower->FillAmount();
    ASSERT_GT(midway, 0.5f);

    bar->UpdateValue(0.25f, true);
    // One tween means the first follow was replaced; two would pull the follower toward 0.5 and
    // 0.25 together.
    EXPECT_EQ(tweens.ActiveCount(follower), 1);
    EXPECT_FLOAT_EQ(follower->FillAmount(), midway);
    world.StepFor(HealthBar::FollowDuration + Dt, Dt);
    EXPECT_FLOAT_EQ(follower->FillAmount(), 0.25f);

    // Without animation both jump, and a follow still running is dropped.
    bar->UpdateValue(0.75f, true);
    world.Step(Dt);
    bar->UpdateValue(1.0f, false);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 1.0f);
    EXPECT_FLOAT_EQ(follower->FillAmount(), 1.0f);
    EXPECT_EQ(tweens.ActiveCount(follower), 0);
    // Gives a follow that outlived the jump time to finish, which would drag the follower back to
    // 0.75.
    world.StepFor(HealthBar::FollowDuration, Dt);
    EXPECT_FLOAT_EQ(follower->FillAmount(), 1.0f);
}

}  // namespace
