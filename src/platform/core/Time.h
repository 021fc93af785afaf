// Frame time as the game reads it. The clock is injected: the caller passes each frame's real
// seconds to World::Tick, nothing reads a system clock.
#pragma once

namespace engine {

class Time {
public:
    /// Seconds of game time the current frame advanced (real seconds times timeScale).
    float deltaTime() const { return _deltaTime; }
    /// Seconds of game time since start-up (scaled).
    float time() const { return static_cast<float>(_time); }
    double timeAsDouble() const { return _time; }
    /// Real seconds the current frame advanced, ignoring timeScale.
    float unscaledDeltaTime() const { return _unscaledDeltaTime; }
    /// Real seconds since start-up counted in frames (ignores timeScale).
    float unscaledTime() const { return static_cast<float>(_unscaledTime); }
    double unscaledTimeAsDouble() const { return _unscaledTime; }
    /// Real seconds since start-up as the injected clock reports them.
    float realtimeSinceStartup() const { return static_cast<float>(_realtime); }
    double realtimeSinceStartupAsDouble() const { return _realtime; }
    /// Number of the frame being run; 0 before the first frame.
    int frameCount() const { return _frameCount; }
    /// Factor from real to game time (0 pauses game time). Default 1.
    float timeScale() const { return _timeScale; }
    /// Throws std::out_of_range for a negative or non-finite scale.
    void SetTimeScale(float scale);

    /// Starts a new frame that lasted `realSeconds` (stage 1 of the frame). Throws
    /// std::out_of_range for a negative or non-finite value.
    void Advance(float realSeconds);

private:
    float _deltaTime = 0.0f;
    float _unscaledDeltaTime = 0.0f;
    double _time = 0.0;
    double _unscaledTime = 0.0;
    double _realtime = 0.0;
    float _timeScale = 1.0f;
    int _frameCount = 0;
};

}  // namespace engine
