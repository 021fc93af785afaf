#include "app/DesktopHaptics.h"

#include <cstdio>
#include <string>

namespace engine {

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

void DesktopHaptics::Haptic(HapticType type) {
    ++_calls;
    // On the stack: a haptic comes with every kill and hit, and a heap string would be one
    // allocation each in the middle of play.
    char line[48];
    std::snprintf(line, sizeof line, "haptics: %s", ToString(type));
    _log.Log(line);
}

void DesktopHaptics::ContinuousHaptic(float intensity, float sharpness, float duration,
                                      HapticType fallback) {
    ++_calls;
    char line[160];
    std::snprintf(line, sizeof line,
                  "haptics: continuous intensity %.2f sharpness %.2f for %.2f s (fallback %s)",
                  static_cast<double>(intensity), static_cast<double>(sharpness),
                  static_cast<double>(duration), ToString(fallback));
    _log.Log(line);
}

void DesktopHaptics::Vibrate() {
    ++_calls;
    _log.Log("haptics: vibrate");
}

}  // namespace engine
