// The particles of every ParticleSystem in the scene, simulated in world space in a pool of fixed
// room: each step spawns what the systems asked for (random directions from a small generator
// seeded per system, so a replay draws the same), moves them, fades and shrinks them over their
// life and removes the dead. Systems that are gone or switched off lose their particles.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Object.h"

namespace engine {

class ParticleSystem;
class Scene;

struct Particle {
    glm::vec3 Position{0.0f};
    float Size = 0.0f;  ///< as drawn now
    glm::vec4 Color{1.0f};
    glm::vec3 Velocity{0.0f};
    float Age = 0.0f;
    float Lifetime = 1.0f;
    float StartSize = 0.0f;
    float StartAlpha = 1.0f;
    ObjectId System;
};

class ParticleSimulator {
public:
    static constexpr int DefaultCapacity = 4096;

    explicit ParticleSimulator(int capacity = DefaultCapacity);

    /// One frame of `dt` game seconds for every system of the scene.
    void Step(const Scene& scene, float dt);

    std::span<const Particle> Particles() const { return _particles; }
    int Capacity() const { return _capacity; }
    /// Spawns refused because the pool was full, since start-up.
    long long Dropped() const { return _dropped; }
    /// Systems with simulator state.
    int SystemCount() const { return static_cast<int>(_systems.size()); }

private:
    struct SystemState {
        ObjectId Id;
        std::uint32_t Seed = 0;
        int ClearCount = 0;
        bool Seen = false;
    };

    SystemState& StateFor(ObjectId id, int clearCount);
    void Spawn(ParticleSystem& system, int pending);
    void RemoveParticlesOf(ObjectId id);

    int _capacity;
    std::vector<Particle> _particles;
    std::vector<SystemState> _systems;
    long long _dropped = 0;
};

}  // namespace engine
