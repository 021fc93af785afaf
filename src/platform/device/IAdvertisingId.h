// The device's advertising identifier service. The answer arrives later, on the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

/// Receives the identifier (absent when the device gives none), whether ad tracking is allowed,
/// and an error text (empty when none).
using AdvertisingIdCallback = std::function<void(const std::optional<std::string>& advertisingId,
                                                 bool trackingEnabled, const std::string& error)>;

class IAdvertisingId {
public:
    virtual ~IAdvertisingId() = default;
    /// Asks for the identifier. Returns false when the platform has no such service; the
    /// callback is then never called.
    virtual bool RequestAdvertisingIdentifierAsync(AdvertisingIdCallback callback) = 0;
};

/// The desktop has no advertising identifier.
class NoAdvertisingId final : public IAdvertisingId {
public:
    bool RequestAdvertisingIdentifierAsync(AdvertisingIdCallback) override { return false; }
};

}  // namespace engine
