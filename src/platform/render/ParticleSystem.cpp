/*
 * Turns play, stop and emit calls and the passing of time into a count of requested particles,
 * which the renderer collects with TakePendingEmissions. Update adds to that count while emitting;
 * once emission ends, it waits out one particle lifetime before the system stops counting as
 * playing.
 */
#include "platform/render/ParticleSystem.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/StaticState.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace engine {

template <typename Fn>
void ParticleSystem::ForSelfAndChildren(bool withChildren, Fn fn) {
    if (!withChildren || GetTransform().ChildCount() == 0) {
        fn(*this);
        return;
    }
    for (ParticleSystem* system : GetGameObject().GetComponentsInChildren<ParticleSystem>(true)) {
        fn(*system);
    }
}

void ParticleSystem::Request(int count) {
    if (count <= 0)
        return;
    _emittedCount += count;
    _pending += count;
}

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& s) {
        ++s._playCount;
        s._playing = true;
        s._emitting = true;
        s._elapsed = 0.0f;
        s._sinceStop = 0.0f;
        s._emissionCarry = 0.0f;
        s.Request(s._burstCount);
    });
}

void ParticleSystem::Stop(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& s) {
        ++s._stopCount;
        // Only the stop that ends emission starts the fade-out timer; a repeated Stop does not
        // prolong it.
        if (s._emitting)
            s._sinceStop = 0.0f;
        s._emitting = false;
    });
}

void ParticleSystem::Emit(int count) {
    Request(count);
    // Particles emitted by hand keep the system alive for their lifetime.
    if (count > 0 && !_emitting) {
        _playing = true;
        _sinceStop = 0.0f;
    }
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& s) {
        ++s._clearCount;
        s._pending = 0;
        // While emitting, the system goes on playing, since new particles will follow.
        if (!s._emitting)
            s._playing = false;
    });
}

int ParticleSystem::TakePendingEmissions() {
    const int pending = _pending;
    _pending = 0;
    return pending;
}

ActiveSet<ParticleSystem>& ParticleSystem::LiveSet() {
    static ActiveSet<ParticleSystem> live;
    // The static's initialiser runs once, so the clearing callback is registered a single time, on
    // first use.
    static const bool registered =
        StaticState::Register("engine::ParticleSystem", [] { live.Clear(); });
    (void)registered;
    return live;
}

void ParticleSystem::Awake() {
    LiveSet().Add(*this);
    // Starts this system alone, so its flag does not start the children.
    if (_playOnAwake)
        Play(false);
}

void ParticleSystem::OnDestroy() {
    LiveSet().Remove(*this);
}

void ParticleSystem::Update() {
    if (!_playing)
        return;
    const float dt = GetTime().deltaTime();
    if (_emitting) {
        _elapsed += dt;
        // The fraction of a particle is carried to the next frame. At 10 per second and 0.25 s
        // frames the carry reaches 2.5, requests 2 and keeps 0.5; the next frame reaches 3.0 and
        // requests 3.
        _emissionCarry += _emissionRate * dt;
        const float whole = std::floor(_emissionCarry);
        Request(static_cast<int>(whole));
        _emissionCarry -= whole;
        if (_elapsed >= _duration) {
            if (_loop) {
                _elapsed = std::fmod(_elapsed, _duration > 0.0f ? _duration : 1.0f);
                Request(_burstCount);
            } else {
                _emitting = false;
                _sinceStop = 0.0f;
            }
        }
        return;
    }
    _sinceStop += dt;
    if (_sinceStop >= _startLifetime)
        _playing = false;
}

}  // namespace engine
