// Particles spawned from what the systems ask for, moved, faded and removed at the end of their
// life, within a pool of fixed room; systems that go away take their particles with them.
#include <gtest/gtest.h>

#include <vector>

#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/draw/ParticleSimulator.h"
#include "platform/render/ParticleSystem.h"
#include "support/TestWorld.h"

namespace {

// Each test queues requests on ParticleSystem components with Emit, and a later Step of the
// simulator takes them up, ages the particles and removes the expired ones. System builds an
// object with fixed start values, speed 2, size 0.5, a life of 1 second and alpha 0.8, from which
// the expected numbers follow. A Step of zero seconds spawns without moving or ageing, so the
// start state can be checked on its own.
class ParticleSimulatorTest : public ::testing::Test {
protected:
    engine::Scene& Scene() { return _world.GetScene(); }

    engine::ParticleSystem& System(const glm::vec3& position) {
        engine::GameObject& object = Scene().CreateGameObject("Sparks");
        object.GetTransform().SetPosition(position);
        auto& system = object.AddComponent<engine::ParticleSystem>();
        system.SetStartSpeed(2.0f);
        system.SetStartSize(0.5f);
        system.SetStartLifetime(1.0f);
        system.SetStartColor({1, 0.5f, 0, 0.8f});
        return system;
    }

    engine::testing::World _world;
};

TEST_F(ParticleSimulatorTest, SpawnsWhatWasAskedForAtTheSystemWithItsStartValues) {
    engine::ParticleSystem& system = System({1, 2, 3});
    engine::ParticleSimulator simulator;
    system.Emit(20);
    simulator.Step(Scene(), 0.0f);

    ASSERT_EQ(simulator.Particles().size(), 20u);
    for (const engine::Particle& p : simulator.Particles()) {
        EXPECT_EQ(p.Position, glm::vec3(1, 2, 3));
        // The direction is random but the speed is not, so only the length can be compared.
        EXPECT_NEAR(glm::length(p.Velocity), 2.0f, 1e-4f);
        EXPECT_EQ(p.Size, 0.5f);
        EXPECT_EQ(p.Color, glm::vec4(1, 0.5f, 0, 0.8f));
    }
    // Random directions, not one.
    EXPECT_NE(simulator.Particles()[0].Velocity, simulator.Particles()[1].Velocity);
    // Step has already taken the request; were it still pending, the next Step would spawn the
    // same 20 again.
    EXPECT_EQ(system.TakePendingEmissions(), 0);
}

TEST_F(ParticleSimulatorTest, ParticlesMoveFadeShrinkAndExpire) {
    engine::ParticleSystem& system = System({0, 0, 0});
    engine::ParticleSimulator simulator;
    system.Emit(5);
    simulator.Step(Scene(), 0.0f);
    // A copy, because the next Step changes the particles in place or moves them.
    const glm::vec3 velocity = simulator.Particles()[0].Velocity;

    simulator.Step(Scene(), 0.25f);
    ASSERT_EQ(simulator.Particles().size(), 5u);
    const engine::Particle& p = simulator.Particles()[0];
    EXPECT_NEAR(glm::distance(p.Position, velocity * 0.25f), 0.0f, 1e-5f);
    // A quarter of the one-second life is gone, so three quarters remain: alpha 0.8 becomes 0.6
    // and size 0.5 becomes 0.375.
    EXPECT_NEAR(p.Color.a, 0.8f * 0.75f, 1e-5f);
    EXPECT_NEAR(p.Size, 0.5f * 0.75f, 1e-5f);

    // The age is now 0.95, just short of the end; the next 0.1 takes it to 1.05 and past it.
    simulator.Step(Scene(), 0.7f);
    EXPECT_EQ(simulator.Particles().size(), 5u);
    simulator.Step(Scene(), 0.1f);
    EXPECT_TRUE(simulator.Particles().empty());
}

TEST_F(ParticleSimulatorTest, EverySystemOnAnObjectSpawns) {
    engine::ParticleSystem& first = System({0, 0, 0});
    auto& second = first.GetGameObject().AddComponent<engine::ParticleSystem>();
    engine::ParticleSimulator simulator;
    first.Emit(3);
    second.Emit(4);
    simulator.Step(Scene(), 0.0f);

    EXPECT_EQ(simulator.Particles().size(), 7u);
    EXPECT_EQ(simulator.SystemCount(), 2);
}

TEST_F(ParticleSimulatorTest, PoolKeepsItsRoomAndCountsWhatItRefused) {
    engine::ParticleSystem& system = System({0, 0, 0});
    engine::ParticleSimulator simulator(100);
    // 80 and then 50 against room for 100: 20 of the second request fit and 30 are counted as
    // dropped. The steps of zero seconds keep the first 80 alive.
    system.Emit(80);
    simulator.Step(Scene(), 0.0f);
    system.Emit(50);
    simulator.Step(Scene(), 0.0f);

    EXPECT_EQ(simulator.Particles().size(), 100u);
    EXPECT_EQ(simulator.Dropped(), 30);
    EXPECT_EQ(engine::ParticleSimulator().Capacity(), 4096);
}

TEST_F(ParticleSimulatorTest, SystemsGoneOrSwitchedOffOrClearedLoseTheirParticles) {
    engine::ParticleSystem& kept = System({0, 0, 0});
    engine::ParticleSystem& destroyed = System({1, 0, 0});
    engine::ParticleSystem& hidden = System({2, 0, 0});
    engine::ParticleSystem& cleared = System({3, 0, 0});
    engine::ParticleSimulator simulator;
    for (engine::ParticleSystem* s : {&kept, &destroyed, &hidden, &cleared})
        s->Emit(4);
    simulator.Step(Scene(), 0.0f);
    ASSERT_EQ(simulator.Particles().size(), 16u);
    ASSERT_EQ(simulator.SystemCount(), 4);

    Scene().Destroy(destroyed.GetGameObject());
    hidden.GetGameObject().SetActive(false);
    cleared.Clear();
    _world.Step();
    // 0.01 seconds is far too short for a life of 1 second, so whatever disappears here does so
    // because of its system and not its age.
    simulator.Step(Scene(), 0.01f);

    ASSERT_EQ(simulator.Particles().size(), 4u);
    // The right number is not enough: each survivor has to belong to the system left alone.
    for (const engine::Particle& p : simulator.Particles())
        EXPECT_EQ(p.System, kept.Id());
    EXPECT_EQ(simulator.SystemCount(), 2);  // the cleared one still emits later
}

TEST_F(ParticleSimulatorTest, SameRequestsGiveTheSameParticles) {
    engine::ParticleSystem& system = System({0, 0, 0});
    // Two simulators serve the same system in turn. A random source shared between them would have
    // moved on after the first, and the second would get other directions.
    engine::ParticleSimulator first;
    engine::ParticleSimulator second;
    system.Emit(10);
    first.Step(Scene(), 0.0f);
    system.Emit(10);
    second.Step(Scene(), 0.0f);

    ASSERT_EQ(first.Particles().size(), second.Particles().size());
    for (std::size_t i = 0; i < first.Particles().size(); ++i)
        EXPECT_EQ(first.Particles()[i].Velocity, second.Particles()[i].Velocity);
}

}  // namespace
