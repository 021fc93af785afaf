// The coordinator's start-up configuration: the routine host, the device facts, the installation
// identifier, the build kind and market, and the key and endpoint chosen from them.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Ref.h"

namespace engine {
class Component;
}
namespace KOZ::Kit::BaseKit {
class InstallationIdProvider;
namespace MarketDistributions {
class MarketDistributionBehaviour;
}
namespace Devices {
class DeviceManager;
}
}  // namespace KOZ::Kit::BaseKit

namespace KOZ::PrototypeTemplate {

class EventKitConfig {
public:
    /// Throws "Object is null" when the identifier provider is absent.
    EventKitConfig(
        engine::Component& mono, const Kit::BaseKit::Devices::DeviceManager& deviceManager,
        std::shared_ptr<const Kit::BaseKit::InstallationIdProvider> installationIdProvider,
        bool prod, bool wwConfig, std::string prototypeKey, std::string attributionDevKey,
        std::string eventURL, std::string xAppKey, std::string iosAppId);

    /// Chooses the build kind, the market, the application key and the event endpoint, and
    /// makes the installation identifier provider (the first launch writes its file).
    static EventKitConfig GetPrototypeConfig(
        engine::Component& mono, const Kit::BaseKit::Devices::DeviceManager& deviceManager,
        const Kit::BaseKit::MarketDistributions::MarketDistributionBehaviour&
            marketDistributionBehaviour,
        const std::string& prototypeKey, const std::string& iosStoreId);

    /// Runs the timed routines of the tracker, the pinger and the sender.
    engine::Component& Mono() const;
    const Kit::BaseKit::Devices::DeviceManager& DeviceManager() const { return *_deviceManager; }
    const Kit::BaseKit::InstallationIdProvider& InstallationIdProvider() const {
        return *_installationIdProvider;
    }
    bool Prod() const { return _prod; }
    bool WwConfig() const { return _wwConfig; }
    const std::string& PrototypeKey() const { return _prototypeKey; }
    const std::string& AttributionDevKey() const { return _attributionDevKey; }
    const std::string& EventURL() const { return _eventURL; }
    const std::string& XAppKey() const { return _xAppKey; }
    const std::string& IosAppId() const { return _iosAppId; }

private:
    engine::Ref<engine::Component> _mono;
    const Kit::BaseKit::Devices::DeviceManager* _deviceManager;
    std::shared_ptr<const Kit::BaseKit::InstallationIdProvider> _installationIdProvider;
    bool _prod;
    bool _wwConfig;
    std::string _prototypeKey;
    std::string _attributionDevKey;
    std::string _eventURL;
    std::string _xAppKey;
    std::string _iosAppId;
};

}  // namespace KOZ::PrototypeTemplate
