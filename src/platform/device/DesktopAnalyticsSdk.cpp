/*
 * Turns each analytics call into one line of the platform log; a progression event passes its
 * status through ToString first, so the log shows a word instead of a number.
 */
#include "platform/device/DesktopAnalyticsSdk.h"

#include <string>

namespace engine {

const char* ToString(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Undefined:
            return "Undefined";
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    // Reached only by a value outside the four enumerators, such as one cast from 7.
    return "Unknown";
}

void DesktopAnalyticsSdk::Initialize() {
    _log.Log("analytics SDK: initialized");
}

void DesktopAnalyticsSdk::AddProgressionEvent(ProgressionStatus status,
                                              std::string_view progression) {
    _log.Log(std::string("analytics SDK: progression ") + ToString(status) + " " +
             std::string(progression));
}

}  // namespace engine
