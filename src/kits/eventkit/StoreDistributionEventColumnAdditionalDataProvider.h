// Supplies the build's store as two configuration entries, "store_distribution" and
// "mobile_services".
#pragma once

#include "kits/basekit/marketdistributions/MarketDistributionProvider.h"
#include "kits/eventkit/EventColumnAdditionalDataProvider.h"

namespace KOZ::Kit::EventKit {

class StoreDistributionEventColumnAdditionalDataProvider final
    : public EventColumnAdditionalDataProvider {
public:
    /// The provider must outlive this object.
    explicit StoreDistributionEventColumnAdditionalDataProvider(
        const BaseKit::MarketDistributions::MarketDistributionProvider& marketDistributionProvider)
        : _marketDistributionProvider(marketDistributionProvider) {}

    /// The store word ("google" or "apple") under both keys; another store throws
    /// std::out_of_range.
    std::vector<AppConfig> GetAppConfigs() override;

private:
    const BaseKit::MarketDistributions::MarketDistributionProvider& _marketDistributionProvider;
};

}  // namespace KOZ::Kit::EventKit
