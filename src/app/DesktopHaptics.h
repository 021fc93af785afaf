// Haptics on the desktop: there is no motor to drive, so each call is written to the platform log
// (a developer sees when the game would vibrate) and counted.
#pragma once

#include "platform/core/Log.h"
#include "platform/device/IHaptics.h"

namespace engine {

class DesktopHaptics final : public IHaptics {
public:
    explicit DesktopHaptics(ILog& log) : _log(log) {}

    void Haptic(HapticType type) override;
    void ContinuousHaptic(float intensity, float sharpness, float duration,
                          HapticType fallback) override;
    void Vibrate() override;

    /// Calls of any kind so far.
    int Calls() const { return _calls; }

private:
    ILog& _log;
    int _calls = 0;
};

/// "Selection", "LightImpact", ... "None".
const char* ToString(HapticType type);

}  // namespace engine
