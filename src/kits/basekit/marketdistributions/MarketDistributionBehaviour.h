// The market distribution of the first scene: the store authored for this build, checked against
// the platform at start-up, and the device's market from its country.
#pragma once

#include "kits/basekit/devices/DeviceManager.h"
#include "kits/basekit/marketdistributions/MarketDistributionProvider.h"
#include "platform/core/Component.h"

namespace KOZ::Kit::BaseKit::MarketDistributions {

class MarketDistributionBehaviour final : public engine::Component,
                                          public MarketDistributionProvider {
public:
    static constexpr const char* ChinaCountryCode = "CN";
    /// Logged and raised when the authored store does not fit the runtime.
    static constexpr const char* ImpossibleStoreMessage =
        "Impossible runTime type and storeDistribution. Please do not forget to set thedrop down "
        "in the ApplicationGraph > StoreDistributionBehaviour";

    /// `distribution` is authored per build in the scene.
    explicit MarketDistributionBehaviour(StoreDistribution distribution = StoreDistribution::Google)
        : _distribution(distribution) {}

    /// Keeps the device manager, then refuses a store that does not fit the runtime: logs an
    /// error and throws std::runtime_error with the same message. A runtime or store outside the
    /// known values throws std::out_of_range.
    void Init(Devices::DeviceManager& deviceManager);

    StoreDistribution GetStoreDistribution() const override { return _distribution; }
    /// China when the device's country code is exactly "CN". Throws std::logic_error before Init.
    CountryDistribution GetCountryDistribution() const override;

    /// Whether `distribution` may ship on `runtime`.
    static bool IsValidStore(RuntimeType runtime, StoreDistribution distribution);

private:
    StoreDistribution _distribution;
    Devices::DeviceManager* _deviceManager = nullptr;
};

}  // namespace KOZ::Kit::BaseKit::MarketDistributions
