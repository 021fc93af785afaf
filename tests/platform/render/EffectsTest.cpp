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
        bullet.GetTransform().SetPosition({0, 0, 0.5f * static_cast<float>(i)});
        world.Step(0.02f);
    }
    ASSERT_GT(trail.PositionCount(), 1);
    EXPECT_LE(trail.PositionCount(), 6) << "points older than 0.1 s are dropped";
    EXPECT_FLOAT_EQ(trail.Points().back().Position.z, 5.5f);

    trail.Clear();
    bullet.GetTransform().SetPosition({3, 0, -20});
    world.Step(0.02f);
    ASSERT_EQ(trail.PositionCount(), 1);
    EXPECT_FLOAT_EQ(trail.Points().front().Position.x, 3.0f);
    EXPECT_EQ(trail.ClearCount(), 1);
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
    EXPECT_EQ(flash.TakePendingEmissions(), 0);

    world.StepFor(0.15f, 0.05f);
    EXPECT_FALSE(flash.IsEmitting());
    EXPECT_TRUE(flash.IsPlaying()) << "its particles are still alive";
    world.StepFor(0.25f, 0.05f);
    EXPECT_FALSE(flash.IsPlaying());

    flash.Emit(5);
    flash.Stop(false);
    EXPECT_EQ(flash.EmittedCount(), 13);
    EXPECT_EQ(flash.PlayCount(), 1);
    EXPECT_EQ(flash.StopCount(), 1);
    EXPECT_EQ(sparks.StopCount(), 0);
}
