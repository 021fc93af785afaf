// Haptics on the desktop: a connected game controller rumbles; without one each call is written
// to the platform log (a developer sees when the game would vibrate). Every call is counted.
#pragma once

#include <cstdint>

#include "platform/core/Log.h"
#include "platform/device/IHaptics.h"
#include "platform/device/IRumble.h"

namespace engine {

/// A preset pattern as one pulse of a controller's two motors.
struct RumblePulse {
    float Low = 0.0f;   ///< low-frequency motor, 0..1
    float High = 0.0f;  ///< high-frequency motor, 0..1
    std::uint32_t Milliseconds = 0;
};

/// The pulse that stands for a preset pattern; `None` gives an empty one.
RumblePulse RumbleFor(HapticType type);

class DesktopHaptics final : public IHaptics {
public:
    explicit DesktopHaptics(ILog& log) : _log(log) {}

    /// Where plays go first (not owned; nullptr: none). A play the rumble refuses is logged.
    void SetRumble(IRumble* rumble) { _rumble = rumble; }

    void Haptic(HapticType type) override;
    void ContinuousHaptic(float intensity, float sharpness, float duration,
                          HapticType fallback) override;
    void Vibrate() override;

    /// Calls of any kind so far.
    int Calls() const { return _calls; }

private:
    bool Play(const RumblePulse& pulse);

    ILog& _log;
    IRumble* _rumble = nullptr;
    int _calls = 0;
};

/// "Selection", "LightImpact", ... "None".
const char* ToString(HapticType type);

}  // namespace engine
