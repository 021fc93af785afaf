// A game controller's rumble motors, as the haptics reach them on the desktop.
#pragma once

#include <cstdint>

namespace engine {

class IRumble {
public:
    virtual ~IRumble() = default;
    /// Runs the low- and high-frequency motors (0..1) for `milliseconds` on the controller in
    /// use; false when no controller with rumble is connected (nothing played).
    virtual bool Rumble(float lowFrequency, float highFrequency, std::uint32_t milliseconds) = 0;
};

}  // namespace engine
