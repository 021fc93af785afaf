// An advertising identifier service for tests: requests wait until the test answers them, as
// the platform answers later on the main thread; or it can report that it has no service.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/device/IAdvertisingId.h"

namespace engine::testing {

class FakeAdvertisingId final : public IAdvertisingId {
public:
    /// False makes every request report that the platform has no service.
    bool Supported = true;

    bool RequestAdvertisingIdentifierAsync(AdvertisingIdCallback callback) override {
        ++Requests;
        if (!Supported)
            return false;
        _pending.push_back(std::move(callback));
        return true;
    }

    /// Delivers one answer to every waiting request.
    void Answer(const std::optional<std::string>& id, bool trackingEnabled = true,
                const std::string& error = {}) {
        auto pending = std::move(_pending);
        _pending.clear();
        for (auto& callback : pending)
            callback(id, trackingEnabled, error);
    }

    std::size_t Pending() const { return _pending.size(); }
    int Requests = 0;

private:
    std::vector<AdvertisingIdCallback> _pending;
};

}  // namespace engine::testing
