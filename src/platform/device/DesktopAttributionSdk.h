// The attribution SDK on the desktop: no SDK, each call written to the platform log so that a
// developer sees the start-up. The developer key is never written, only whether one was given.
#pragma once

#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "platform/device/IAttributionSdk.h"

namespace engine {

class DesktopAttributionSdk final : public IAttributionSdk {
public:
    explicit DesktopAttributionSdk(ILog& log) : _log(log) {}

    void SetIsDebug(bool debug) override;
    void InitSdk(std::string_view devKey, std::string_view appId) override;
    void SetCustomerUserId(std::string_view customerUserId) override;
    void StartSdk() override;
    /// The desktop has no attribution identifier.
    std::optional<std::string> GetAttributionId() const override { return std::nullopt; }

private:
    ILog& _log;
};

}  // namespace engine
