/*
 * Turns an easing curve into its enumerator's name, as constant text that the caller must not
 * free.
 */
#include "platform/tween/Ease.h"

namespace engine {

const char* EaseName(Ease ease) {
    // No default case, so a compiler that warns about unhandled enumerators points out a curve
    // added without a name.
    switch (ease) {
        case Ease::Linear:
            return "Linear";
        case Ease::InQuad:
            return "InQuad";
        case Ease::OutQuad:
            return "OutQuad";
        case Ease::InOutQuad:
            return "InOutQuad";
        case Ease::InCubic:
            return "InCubic";
        case Ease::OutCubic:
            return "OutCubic";
        case Ease::InOutCubic:
            return "InOutCubic";
        case Ease::InSine:
            return "InSine";
        case Ease::OutSine:
            return "OutSine";
        case Ease::InOutSine:
            return "InOutSine";
        case Ease::InBack:
            return "InBack";
        case Ease::OutBack:
            return "OutBack";
        case Ease::InOutBack:
            return "InOutBack";
        case Ease::OutBounce:
            return "OutBounce";
        case Ease::OutElastic:
            return "OutElastic";
        case Ease::InExpo:
            return "InExpo";
        case Ease::OutExpo:
            return "OutExpo";
    }
    // Reached only by a value outside the enumerators, which run from 0 to 16, such as 17 cast to
    // Ease.
    return "Unknown";
}

}  // namespace engine
