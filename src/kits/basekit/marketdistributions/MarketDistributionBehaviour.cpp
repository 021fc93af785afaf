/*
 * Checks at start-up that the authored store fits the runtime, and derives the market from the
 * device's country. Init takes the device manager that GetCountryDistribution later reads, so it
 * must run first.
 */
#include "kits/basekit/marketdistributions/MarketDistributionBehaviour.h"

#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/core/Platform.h"

namespace KOZ::Kit::BaseKit::MarketDistributions {

namespace {
bool IsKnownStore(StoreDistribution distribution) {
    return distribution == StoreDistribution::Google || distribution == StoreDistribution::Apple;
}
}  // namespace

bool MarketDistributionBehaviour::IsValidStore(RuntimeType runtime,
                                               StoreDistribution distribution) {
    switch (runtime) {
        case RuntimeType::Android:
        case RuntimeType::Ios:
            // Checked only for the two mobile runtimes, so the editor accepts a store value
            // outside the enum while Android and iOS throw on it.
            if (!IsKnownStore(distribution)) {
                throw std::out_of_range("distribution");
            }
            return runtime == RuntimeType::Android ? distribution == StoreDistribution::Google
                                                   : distribution == StoreDistribution::Apple;
        case RuntimeType::Editor:
            return true;
        case RuntimeType::NotSupported:
            return false;
    }
    // Reached only by a runtime value that none of the cases names.
    throw std::out_of_range("runtimeType");
}

void MarketDistributionBehaviour::Init(Devices::DeviceManager& deviceManager) {
    // Not owned, so the manager must outlive its use here. It is set before the check, so it stays
    // set even when Init throws.
    _deviceManager = &deviceManager;
    if (!IsValidStore(deviceManager.GetRuntimeType(), _distribution)) {
        if (engine::ILog* log = GetPlatform().Log)
            log->LogError(ImpossibleStoreMessage);
        throw std::runtime_error(ImpossibleStoreMessage);
    }
}

CountryDistribution MarketDistributionBehaviour::GetCountryDistribution() const {
    if (_deviceManager == nullptr) {
        throw std::logic_error("MarketDistributionBehaviour is not initialized");
    }
    // Read from the device on each call; a code other than "CN" counts as worldwide.
    return _deviceManager->GetDeviceCountryCode() == ChinaCountryCode
               ? CountryDistribution::China
               : CountryDistribution::WorldWide;
}

}  // namespace KOZ::Kit::BaseKit::MarketDistributions
