// The analytics SDK on the desktop: each call written to the platform log.
#pragma once

#include "platform/core/Log.h"
#include "platform/device/IAnalyticsSdk.h"

namespace engine {

class DesktopAnalyticsSdk final : public IAnalyticsSdk {
public:
    explicit DesktopAnalyticsSdk(ILog& log) : _log(log) {}

    void Initialize() override;
    void AddProgressionEvent(ProgressionStatus status, std::string_view progression) override;

private:
    ILog& _log;
};

/// "Undefined", "Start", "Complete" or "Fail".
const char* ToString(ProgressionStatus status);

}  // namespace engine
