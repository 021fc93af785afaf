// Which store a build is distributed through, and which market a device belongs to.
#pragma once

namespace KOZ::Kit::BaseKit::MarketDistributions {

enum class StoreDistribution { Google = 0, Apple = 1 };

enum class CountryDistribution { WorldWide = 0, China = 1 };

/// The store of this build.
struct StoreDistributionHandler {
    static constexpr StoreDistribution current = StoreDistribution::Google;
};

}  // namespace KOZ::Kit::BaseKit::MarketDistributions
