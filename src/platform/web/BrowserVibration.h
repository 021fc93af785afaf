// The haptics' pulses on a phone's browser: navigator.vibrate for the pulse's length. Browsers
// without the Vibration API (desktops, iOS) refuse, and the haptics log the play instead.
#pragma once

#include "platform/device/IRumble.h"

namespace engine {

class BrowserVibration final : public IRumble {
public:
    /// True when the browser has navigator.vibrate.
    static bool Available();
    /// Vibrates for `milliseconds` when both motors' strength is not zero and the browser
    /// vibrates; false (nothing played) otherwise.
    bool Rumble(float lowFrequency, float highFrequency, std::uint32_t milliseconds) override;
};

}  // namespace engine
