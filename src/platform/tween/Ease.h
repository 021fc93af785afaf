// Easing curves for tweens: each maps normalised time 0..1 to progress, 0 at 0 and 1 at 1
// (the back and elastic curves overshoot in between). Inline, so the tween loop keeps one switch.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

namespace engine {

/// The easing curves a tween can use; `OutQuad` is the library default.
enum class Ease : std::uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    OutElastic,
    InExpo,
    OutExpo,
};

/// Name of a curve as written in code ("OutQuad"), for logs and test names.
const char* EaseName(Ease ease);

/// Progress of `ease` at normalised time `t` (expected within 0..1).
inline float EvaluateEase(Ease ease, float t) {
    constexpr float kBack = 1.70158f;             // overshoot of the back curves (about 10%)
    constexpr float kBackInOut = kBack * 1.525f;  // the in-out curve's overshoot matches
    constexpr float kPi = std::numbers::pi_v<float>;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            if (t < 0.5f)
                return 2.0f * t * t;
            else {
                const float u = -2.0f * t + 2.0f;
                return 1.0f - u * u * 0.5f;
            }
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic:
            if (t < 0.5f)
                return 4.0f * t * t * t;
            else {
                const float u = -2.0f * t + 2.0f;
                return 1.0f - u * u * u * 0.5f;
            }
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::OutSine:
            return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0f) * 0.5f;
        case Ease::InBack:
            return (kBack + 1.0f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack:
            if (t < 0.5f) {
                const float u = 2.0f * t;
                return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) * 0.5f;
            } else {
                const float u = 2.0f * t - 2.0f;
                return (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f) * 0.5f;
            }
        case Ease::OutBounce: {
            constexpr float n = 7.5625f;
            constexpr float d = 2.75f;
            if (t < 1.0f / d)
                return n * t * t;
            if (t < 2.0f / d) {
                const float u = t - 1.5f / d;
                return n * u * u + 0.75f;
            }
            if (t < 2.5f / d) {
                const float u = t - 2.25f / d;
                return n * u * u + 0.9375f;
            }
            const float u = t - 2.625f / d;
            return n * u * u + 0.984375f;
        }
        case Ease::OutElastic:
            if (t <= 0.0f)
                return 0.0f;
            if (t >= 1.0f)
                return 1.0f;
            return std::exp2(-10.0f * t) * std::sin((t * 10.0f - 0.75f) * (2.0f * kPi / 3.0f)) +
                   1.0f;
        case Ease::InExpo:
            return t <= 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f);
        case Ease::OutExpo:
            return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
    }
    return t;
}

}  // namespace engine
