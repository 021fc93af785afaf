// Source of the build's store and the device's market, read by the start-up configuration and
// the event columns.
#pragma once

#include "kits/basekit/marketdistributions/StoreDistribution.h"

namespace KOZ::Kit::BaseKit::MarketDistributions {

class MarketDistributionProvider {
public:
    virtual ~MarketDistributionProvider() = default;
    virtual StoreDistribution GetStoreDistribution() const = 0;
    virtual CountryDistribution GetCountryDistribution() const = 0;
};

}  // namespace KOZ::Kit::BaseKit::MarketDistributions
