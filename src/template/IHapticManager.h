// Short vibration patterns with a persisted on/off switch, per-platform enable flags and a
// minimum delay between two haptics of the same kind.
#pragma once

#include "platform/device/IHaptics.h"

namespace KOZ::PrototypeTemplate {

class IHapticManager {
public:
    virtual ~IHapticManager() = default;

    virtual bool IsHapticOn() const = 0;
    virtual void EnableHaptic() = 0;
    virtual void DisableHaptic() = 0;
    /// Plays a preset pattern unless a guard refuses it.
    virtual void Haptic(engine::HapticType hapticType) = 0;
    /// Plays a continuous haptic unless a guard refuses it; duration in seconds.
    virtual void ContinuousHaptic(float intensity, float sharpness, float duration) = 0;
};

}  // namespace KOZ::PrototypeTemplate
