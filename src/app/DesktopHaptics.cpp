#include "app/DesktopHaptics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace engine {

namespace {

/// The longest continuous rumble: a runaway duration must not leave the motors on.
constexpr float LongestContinuousSeconds = 10.0f;

float Unit(float value) {
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;  // NaN reads as 0
}

}  // namespace

RumblePulse RumbleFor(HapticType type) {
    // Impacts grow in strength and length; rigid is short with the sharp motor, soft long with
    // the low one; the notification patterns are one pulse each, failure the strongest.
    switch (type) {
        case HapticType::Selection:
            return {0.10f, 0.20f, 20};
        case HapticType::Success:
            return {0.30f, 0.50f, 70};
        case HapticType::Warning:
            return {0.50f, 0.70f, 90};
        case HapticType::Failure:
            return {0.80f, 0.90f, 120};
        case HapticType::LightImpact:
            return {0.25f, 0.35f, 40};
        case HapticType::MediumImpact:
            return {0.50f, 0.60f, 60};
        case HapticType::HeavyImpact:
            return {0.90f, 1.00f, 90};
        case HapticType::RigidImpact:
            return {0.30f, 0.90f, 30};
        case HapticType::SoftImpact:
            return {0.45f, 0.15f, 110};
        case HapticType::None:
            break;
    }
    return {};
}

const char* ToString(HapticType type) {
    switch (type) {
        case HapticType::Selection:
            return "Selection";
        case HapticType::Success:
            return "Success";
        case HapticType::Warning:
            return "Warning";
        case HapticType::Failure:
            return "Failure";
        case HapticType::LightImpact:
            return "LightImpact";
        case HapticType::MediumImpact:
            return "MediumImpact";
        case HapticType::HeavyImpact:
            return "HeavyImpact";
        case HapticType::RigidImpact:
            return "RigidImpact";
        case HapticType::SoftImpact:
            return "SoftImpact";
        case HapticType::None:
            return "None";
    }
    return "Unknown";
}

bool DesktopHaptics::Play(const RumblePulse& pulse) {
    if (_rumble == nullptr || pulse.Milliseconds == 0 || (pulse.Low <= 0.0f && pulse.High <= 0.0f))
        return false;
    return _rumble->Rumble(pulse.Low, pulse.High, pulse.Milliseconds);
}

void DesktopHaptics::Haptic(HapticType type) {
    ++_calls;
    if (Play(RumbleFor(type)))
        return;
    // On the stack: a haptic comes with every kill and hit, and a heap string would be one
    // allocation each in the middle of play.
    char line[48];
    std::snprintf(line, sizeof line, "haptics: %s", ToString(type));
    _log.Log(line);
}

void DesktopHaptics::ContinuousHaptic(float intensity, float sharpness, float duration,
                                      HapticType fallback) {
    ++_calls;
    const float seconds =
        std::clamp(duration > 0.0f ? duration : 0.0f, 0.0f, LongestContinuousSeconds);
    if (Play({Unit(intensity), Unit(sharpness),
              static_cast<std::uint32_t>(std::lround(seconds * 1000.0f))}))
        return;
    char line[160];
    std::snprintf(line, sizeof line,
                  "haptics: continuous intensity %.2f sharpness %.2f for %.2f s (fallback %s)",
                  static_cast<double>(intensity), static_cast<double>(sharpness),
                  static_cast<double>(duration), ToString(fallback));
    _log.Log(line);
}

void DesktopHaptics::Vibrate() {
    ++_calls;
    // A plain vibration: a firm buzz, longer than any preset.
    if (Play({0.8f, 0.8f, 300}))
        return;
    _log.Log("haptics: vibrate");
}

}  // namespace engine
