/*
 * Turns the store reported by the distribution provider into two key and value entries; the
 * provider is asked anew on each call, and nothing is cached.
 */
#include "kits/eventkit/StoreDistributionEventColumnAdditionalDataProvider.h"

#include <stdexcept>

namespace KOZ::Kit::EventKit {

namespace {
std::string StoreWord(BaseKit::MarketDistributions::StoreDistribution store) {
    switch (store) {
        case BaseKit::MarketDistributions::StoreDistribution::Google:
            return "google";
        case BaseKit::MarketDistributions::StoreDistribution::Apple:
            return "apple";
    }
    // Reached only by a value outside the cases above, so a new store needs its own word there.
    throw std::out_of_range("storeDistribution");
}
}  // namespace

// For a Google build both entries carry "google", in this order of keys.
std::vector<AppConfig> StoreDistributionEventColumnAdditionalDataProvider::GetAppConfigs() {
    std::vector<AppConfig> configs;
    configs.push_back({{"key", "store_distribution"},
                       {"value", StoreWord(_marketDistributionProvider.GetStoreDistribution())}});
    configs.push_back({{"key", "mobile_services"},
                       {"value", StoreWord(_marketDistributionProvider.GetStoreDistribution())}});
    return configs;
}

}  // namespace KOZ::Kit::EventKit
