// A particle effect as data: its settings, whether it is playing, and the particles asked for.
// The desktop renderer simulates and draws the particles; the game and tests see play, stop and
// emit requests.
#pragma once

#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/render/ActiveSet.h"

namespace engine {

class ParticleSystem : public Component {
public:
    /// Seconds one cycle of emission lasts.
    float Duration() const { return _duration; }
    void SetDuration(float seconds) { _duration = seconds; }
    bool Loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }
    /// Starts playing when the object first becomes active.
    bool PlayOnAwake() const { return _playOnAwake; }
    void SetPlayOnAwake(bool play) { _playOnAwake = play; }
    /// Particles per second while emitting.
    float EmissionRate() const { return _emissionRate; }
    void SetEmissionRate(float perSecond) { _emissionRate = perSecond; }
    /// Particles emitted at once when playing starts.
    int BurstCount() const { return _burstCount; }
    void SetBurstCount(int count) { _burstCount = count; }
    /// Seconds each particle lives.
    float StartLifetime() const { return _startLifetime; }
    void SetStartLifetime(float seconds) { _startLifetime = seconds; }
    float StartSpeed() const { return _startSpeed; }
    void SetStartSpeed(float speed) { _startSpeed = speed; }
    float StartSize() const { return _startSize; }
    void SetStartSize(float size) { _startSize = size; }
    const glm::vec4& StartColor() const { return _startColor; }
    void SetStartColor(const glm::vec4& colour) { _startColor = colour; }

    /// Starts (or restarts) a cycle, on this system and, with `withChildren`, the systems below.
    void Play(bool withChildren = true);
    /// Ends emission; the particles alive fade out on their own.
    void Stop(bool withChildren = true);
    /// Emits `count` particles now (whether playing or not).
    void Emit(int count);
    /// Removes every particle alive.
    void Clear(bool withChildren = true);

    /// Playing: emitting, or particles still alive after a stop or the end of a cycle.
    bool IsPlaying() const { return _playing; }
    bool IsEmitting() const { return _emitting; }
    /// Seconds into the current cycle.
    float Elapsed() const { return _elapsed; }

    /// Calls made and particles asked for, for tests and the renderer.
    int PlayCount() const { return _playCount; }
    int StopCount() const { return _stopCount; }
    int ClearCount() const { return _clearCount; }
    /// Particles asked for by bursts, Emit and the emission rate since start-up.
    long long EmittedCount() const { return _emittedCount; }
    /// Particles asked for since the last call (the renderer spawns them).
    int TakePendingEmissions();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    /// Every system made and not yet destroyed, enabled or not, in the order they woke: the
    /// renderer's simulation visits these each frame instead of searching the scene.
    static ActiveSet<ParticleSystem>& LiveSet();

private:
    template <typename Fn>
    void ForSelfAndChildren(bool withChildren, Fn fn);
    void Request(int count);

    float _duration = 1.0f;
    bool _loop = false;
    bool _playOnAwake = false;
    float _emissionRate = 0.0f;
    int _burstCount = 10;
    float _startLifetime = 1.0f;
    float _startSpeed = 5.0f;
    float _startSize = 0.2f;
    glm::vec4 _startColor{1.0f};

    bool _playing = false;
    bool _emitting = false;
    float _elapsed = 0.0f;
    float _sinceStop = 0.0f;
    float _emissionCarry = 0.0f;
    int _playCount = 0;
    int _stopCount = 0;
    int _clearCount = 0;
    long long _emittedCount = 0;
    int _pending = 0;
};

}  // namespace engine
