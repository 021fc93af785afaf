/*
 * Steps a small world by fixed amounts of time and checks what trails and particle systems record.
 * A trail gains points as its object moves between steps and drops them by age, while a particle
 * system goes from emitting, to merely playing, to finished. The expected counts follow from the
 * step length and the configured times, so these have to be changed together.
 */
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "support/TestWorld.h"

using engine::ParticleSystem;
using engine::TrailRenderer;

TEST(TrailRenderer, ForgetsOldPointsAndAClearedTrailDoesNotJoinTheOldPlaceToTheNew) {
    engine::testing::World world;
    auto& bullet = world.GetScene().CreateGameObject("Bullet");
    auto& trail = bullet.AddComponent<TrailRenderer>();
    trail.SetTime(0.1f);
    trail.SetMinVertexDistance(0.05f);

    for (int i = 0; i < 12; ++i) {
        // Each move of 0.5 is well over the minimum vertex distance of 0.05, so distance never
        // stops a point from being recorded.
        bullet.GetTransform().SetPosition({0, 0, 0.5f * static_cast<float>(i)});
        world.Step(0.02f);
    }
    ASSERT_GT(trail.PositionCount(), 1);
    // At 0.02 s a step, ages 0 to 0.1 s span five intervals, hence at most six points.
    EXPECT_LE(trail.PositionCount(), 6) << "points older than 0.1 s are dropped";
    EXPECT_FLOAT_EQ(trail.Points().back().Position.z, 5.5f);

    // Clear comes before the move, so the next step records only the new place.
    trail.Clear();
    bullet.GetTransform().SetPosition({3, 0, -20});
    world.Step(0.02f);
    ASSERT_EQ(trail.PositionCount(), 1);
    EXPECT_FLOAT_EQ(trail.Points().front().Position.x, 3.0f);
    EXPECT_EQ(trail.ClearCount(), 1);
}

// A pooled bullet's trail must not grow its buffer frame after frame while it flies: that is an
// allocation in the middle of play. It takes its room when made (for 60 frames a second), and at
// a faster frame rate once, when it first fills.
TEST(TrailRenderer, TakesRoomForAWholeTrailOnceAndThenRecordsWithoutGrowing) {
    struct Case {
        float Dt;
        int SettleFrames;  // frames after which the room no longer changes
    };
    // At 60 steps a second a 0.5 s trail holds about 30 points, at 120 about 60. The second case
    // therefore flies 70 frames first, enough to fill the trail and let its one growth happen.
    for (const Case c : {Case{1.0f / 60.0f, 0}, Case{1.0f / 120.0f, 70}}) {
        SCOPED_TRACE(1.0f / c.Dt);
        engine::testing::World world;
        auto& bullet = world.GetScene().CreateGameObject("Bullet");
        auto& trail = bullet.AddComponent<TrailRenderer>();
        trail.SetTime(0.5f);
        // Kept outside the lambda so that z carries on from flight to flight.
        float z = 0.0f;
        auto fly = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                z += 0.5f;
                bullet.GetTransform().SetPosition({0, 1, z});
                world.Step(c.Dt);
            }
        };
        fly(c.SettleFrames + 1);
        const std::size_t room = trail.Points().capacity();
        for (int flight = 0; flight < 3; ++flight) {
            fly(static_cast<int>(2.0f / c.Dt));  // two seconds, four times the trail's time
            // One point of slack absorbs rounding at the age limit.
            EXPECT_GE(trail.PositionCount(), static_cast<int>(0.5f / c.Dt) - 1);
            // From the second flight on this also shows that Clear keeps the buffer.
            EXPECT_EQ(trail.Points().capacity(), room) << "flight " << flight;
            trail.Clear();  // back to the pool and out again
        }
    }
}

TEST(ParticleSystem, AOneShotBurstPlaysForItsDurationAndItsParticlesLifetime) {
    engine::testing::World world;
    auto& muzzle = world.GetScene().CreateGameObject("Muzzle");
    auto& flash = muzzle.AddComponent<ParticleSystem>();
    auto& sparks = world.GetScene()
                       .CreateGameObject("Sparks", &muzzle.GetTransform())
                       .AddComponent<ParticleSystem>();
    flash.SetDuration(0.1f);
    flash.SetStartLifetime(0.2f);
    flash.SetBurstCount(8);
    sparks.SetBurstCount(3);
    EXPECT_FALSE(flash.IsPlaying());

    flash.Play();
    EXPECT_TRUE(flash.IsPlaying());
    EXPECT_TRUE(sparks.IsPlaying()) << "children play with their parent";
    EXPECT_EQ(flash.TakePendingEmissions(), 8);
    // Taking the pending emissions empties them, so a burst is handed out once.
    EXPECT_EQ(flash.TakePendingEmissions(), 0);

    // At 0.15 s the 0.1 s duration is over, but particles born with a 0.2 s lifetime still live.
    // By 0.4 s in total they are gone too.
    world.StepFor(0.15f, 0.05f);
    EXPECT_FALSE(flash.IsEmitting());
    EXPECT_TRUE(flash.IsPlaying()) << "its particles are still alive";
    world.StepFor(0.25f, 0.05f);
    EXPECT_FALSE(flash.IsPlaying());

    flash.Emit(5);
    flash.Stop(false);
    // The running total is 8 from the burst plus 5 from Emit; taking pending emissions does not
    // lower it.
    EXPECT_EQ(flash.EmittedCount(), 13);
    EXPECT_EQ(flash.PlayCount(), 1);
    EXPECT_EQ(flash.StopCount(), 1);
    // Passing false to Stop leaves the child system alone.
    EXPECT_EQ(sparks.StopCount(), 0);
}
