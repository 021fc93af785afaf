/*
 * Checks and accumulates frame time, both scaled and unscaled, from the seconds the caller
 * supplies.
 */
#include "platform/core/Time.h"

#include <cmath>
#include <stdexcept>

namespace engine {

void Time::SetTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0.0f)
        throw std::out_of_range("timeScale must be >= 0");
    _timeScale = scale;
}

void Time::Advance(float realSeconds) {
    if (!std::isfinite(realSeconds) || realSeconds < 0.0f) {
        throw std::out_of_range("frame time must be >= 0");
    }
    ++_frameCount;
    _unscaledDeltaTime = realSeconds;
    // A new scale counts from the next Advance: at 0.5, a 0.02 s frame gives 0.01 s.
    _deltaTime = realSeconds * _timeScale;
    _unscaledTime += realSeconds;
    _realtime += realSeconds;
    _time += static_cast<double>(_deltaTime);
}

}  // namespace engine
