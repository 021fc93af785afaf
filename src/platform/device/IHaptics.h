// The haptics library: preset vibration patterns and continuous vibration.
#pragma once

namespace engine {

/// The library's preset patterns; `None` plays nothing (a fall-back that declines).
enum class HapticType {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact,
    None,
};

class IHaptics {
public:
    virtual ~IHaptics() = default;
    /// Plays a preset pattern, without falling back to a plain vibration.
    virtual void Haptic(HapticType type) = 0;
    /// Vibrates continuously: intensity and sharpness 0..1, duration in seconds; devices without
    /// continuous haptics play `fallback` instead.
    virtual void ContinuousHaptic(float intensity, float sharpness, float duration,
                                  HapticType fallback) = 0;
    /// A plain vibration of the platform's default length.
    virtual void Vibrate() = 0;
};

}  // namespace engine
