// The attribution SDK: told the developer key and the installation at start-up; it names the
// device with an identifier of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class IAttributionSdk {
public:
    virtual ~IAttributionSdk() = default;
    /// Switches the SDK's own debug logging.
    virtual void SetIsDebug(bool debug) = 0;
    /// Prepares the SDK. `devKey` is a secret: implementations never log it.
    virtual void InitSdk(std::string_view devKey, std::string_view appId) = 0;
    /// The application's own identifier of this user (our installation identifier).
    virtual void SetCustomerUserId(std::string_view customerUserId) = 0;
    virtual void StartSdk() = 0;
    /// The SDK's identifier of this device; absent while it has none.
    virtual std::optional<std::string> GetAttributionId() const = 0;
};

}  // namespace engine
