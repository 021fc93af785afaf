// The analytics SDK: initialized at start-up, then told when levels start and end.
#pragma once

#include <string_view>

namespace engine {

/// Status of a progression event, in the SDK's own numbering.
enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };

class IAnalyticsSdk {
public:
    virtual ~IAnalyticsSdk() = default;
    virtual void Initialize() = 0;
    /// Reports a step of a progression, e.g. (Start, "Level_00003").
    virtual void AddProgressionEvent(ProgressionStatus status, std::string_view progression) = 0;
};

}  // namespace engine
