/*
 * Keeps a bounded pool of particles and a small state per particle system. Step ages and removes
 * particles first, then takes each system's pending emissions and spawns them, then forgets the
 * systems not seen in this step, and last sets size and alpha from age. The Seen flag links these
 * stages: Step clears it, Spawn sets it, and what stays unset is removed with its particles.
 */
#include "platform/draw/ParticleSimulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/ParticleSystem.h"

namespace engine {

namespace {

/// xorshift32: small, fast and the same on every platform.
float NextUnit(std::uint32_t& state) {
    // The state must not be zero, because these shifts and xors would leave it at zero for good;
    // SeedOf sees to that.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The upper 24 bits times 2^-24 give a value from 0 up to but not including 1, which a float
    // holds exactly.
    return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
}

glm::vec3 RandomDirection(std::uint32_t& state) {
    // Uniform height and uniform angle spread directions evenly over the sphere, where two uniform
    // angles would crowd them at the poles.
    const float z = NextUnit(state) * 2.0f - 1.0f;
    const float angle = NextUnit(state) * 2.0f * std::numbers::pi_v<float>;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

std::uint32_t SeedOf(ObjectId id) {
    std::uint32_t seed = id.Index * 2654435761u ^ (id.Generation * 40503u + 0x9E3779B9u);
    return seed != 0 ? seed : 1u;
}

}  // namespace

ParticleSimulator::ParticleSimulator(int capacity) : _capacity(std::max(0, capacity)) {
    _particles.reserve(static_cast<std::size_t>(_capacity));
    _systems.reserve(64);
}

// Finds the state or adds one with a fresh seed. The reference holds only until _systems next
// grows or shrinks.
ParticleSimulator::SystemState& ParticleSimulator::StateFor(ObjectId id, int clearCount) {
    for (SystemState& s : _systems) {
        if (s.Id == id)
            return s;
    }
    _systems.push_back({id, SeedOf(id), clearCount, false});
    return _systems.back();
}

void ParticleSimulator::RemoveParticlesOf(ObjectId id) {
    std::erase_if(_particles, [id](const Particle& p) { return p.System == id; });
}

void ParticleSimulator::Spawn(ParticleSystem& system, int pending) {
    SystemState& state = StateFor(system.Id(), system.ClearCount());
    // Marked before the early return below, so a system that emits nothing now still keeps its
    // living particles.
    state.Seen = true;
    // A changed count means the system was cleared since its last step: its old particles go
    // before new ones are added, which also frees their room.
    if (state.ClearCount != system.ClearCount()) {
        state.ClearCount = system.ClearCount();
        RemoveParticlesOf(state.Id);
    }
    if (pending <= 0 || system.StartLifetime() <= 0.0f)
        return;
    const glm::vec3 origin = system.GetTransform().Position();
    // With a capacity of 4096 and 4090 alive, a request for 10 spawns 6 and adds 4 to the dropped
    // count.
    const int room = _capacity - static_cast<int>(_particles.size());
    const int spawned = std::min(pending, room);
    _dropped += pending - spawned;
    for (int i = 0; i < spawned; ++i) {
        Particle p;
        p.Position = origin;
        p.Velocity = RandomDirection(state.Seed) * system.StartSpeed();
        p.Color = system.StartColor();
        p.StartAlpha = p.Color.a;
        p.StartSize = system.StartSize();
        p.Size = p.StartSize;
        p.Lifetime = system.StartLifetime();
        p.System = state.Id;
        _particles.push_back(p);
    }
}

void ParticleSimulator::Step(const Scene& scene, float dt) {
    for (SystemState& s : _systems)
        s.Seen = false;

    // Age the living first, so that particles spawned now start at age zero.
    for (Particle& p : _particles) {
        p.Age += dt;
        p.Position += p.Velocity * dt;
    }
    std::erase_if(_particles, [](const Particle& p) { return p.Age >= p.Lifetime; });

    // Every system of the scene hands over what it asked for; a disabled one's is dropped.
    ParticleSystem::LiveSet().ForEach(scene, [&](ParticleSystem& system) {
        // Taken even from a disabled system, so that its requests do not burst out when it is
        // enabled again.
        const int pending = system.TakePendingEmissions();
        if (system.IsActiveAndEnabled())
            Spawn(system, pending);
    });

    for (const SystemState& s : _systems) {
        if (!s.Seen)
            RemoveParticlesOf(s.Id);
    }
    std::erase_if(_systems, [](const SystemState& s) { return !s.Seen; });

    for (Particle& p : _particles) {
        // The lifetime is above zero because Spawn refuses others, and expired particles are
        // already gone. At age 0.5 of 2 seconds, size and alpha stand at 0.75 of their start.
        const float left = 1.0f - p.Age / p.Lifetime;
        p.Size = p.StartSize * left;
        p.Color.a = p.StartAlpha * left;
    }
}

}  // namespace engine
