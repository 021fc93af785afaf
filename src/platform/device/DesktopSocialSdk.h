// The social SDK on the desktop: its initialization written to the platform log.
#pragma once

#include "platform/core/Log.h"
#include "platform/device/ISocialSdk.h"

namespace engine {

class DesktopSocialSdk final : public ISocialSdk {
public:
    explicit DesktopSocialSdk(ILog& log) : _log(log) {}

    void Init() override {
        _initialized = true;
        _log.Log("social SDK: initialized");
    }
    bool IsInitialized() const override { return _initialized; }

private:
    ILog& _log;
    bool _initialized = false;
};

}  // namespace engine
