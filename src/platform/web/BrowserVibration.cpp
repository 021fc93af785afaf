#include "platform/web/BrowserVibration.h"

#include <emscripten/emscripten.h>

namespace {

// clang-format off
EM_JS(int, qv_can_vibrate, (), {
    return typeof navigator !== "undefined" && typeof navigator.vibrate === "function" ? 1 : 0;
});

EM_JS(int, qv_vibrate, (double milliseconds), {
    try {
        return navigator.vibrate(milliseconds) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
// clang-format on

}  // namespace

namespace engine {

bool BrowserVibration::Available() {
    return qv_can_vibrate() != 0;
}

bool BrowserVibration::Rumble(float lowFrequency, float highFrequency, std::uint32_t milliseconds) {
    // A NaN strength reads as 0, as the desktop's motors take it.
    if (milliseconds == 0 || !(lowFrequency > 0.0f || highFrequency > 0.0f) || !Available())
        return false;
    return qv_vibrate(static_cast<double>(milliseconds)) != 0;
}

}  // namespace engine
