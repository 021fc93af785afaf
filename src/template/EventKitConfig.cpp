/*
 * Gathers what the coordinator needs at start-up into one value object. GetPrototypeConfig derives
 * two flags, production and worldwide, from the device manager and the market behaviour, then uses
 * them to pick one application key and one event endpoint out of the constants. The constructor
 * only stores what it is given, so a caller can also supply its own choices. Copies share the
 * identifier provider and point at the same device manager.
 */
#include "template/EventKitConfig.h"

#include "kits/basekit/devices/DeviceManager.h"
#include "kits/basekit/marketdistributions/InstallationIdProvider.h"
#include "kits/basekit/marketdistributions/MarketDistributionBehaviour.h"
#include "kits/basekit/utils/Precondition.h"
#include "platform/core/Component.h"
#include "platform/core/Platform.h"
#include "template/GameCoordinatorConstants.h"

namespace KOZ::PrototypeTemplate {

using Kit::BaseKit::Devices::DeviceTarget;
using Kit::BaseKit::MarketDistributions::CountryDistribution;
using Kit::BaseKit::Utils::Precondition;

// The device manager is kept as a plain pointer, so it must outlive this object and its copies.
EventKitConfig::EventKitConfig(
    engine::Component& mono, const Kit::BaseKit::Devices::DeviceManager& deviceManager,
    std::shared_ptr<const Kit::BaseKit::InstallationIdProvider> installationIdProvider, bool prod,
    bool wwConfig, std::string prototypeKey, std::string attributionDevKey, std::string eventURL,
    std::string xAppKey, std::string iosAppId)
    : _mono(mono),
      _deviceManager(&deviceManager),
      _installationIdProvider(std::move(installationIdProvider)),
      _prod(prod),
      _wwConfig(wwConfig),
      _prototypeKey(std::move(prototypeKey)),
      _attributionDevKey(std::move(attributionDevKey)),
      _eventURL(std::move(eventURL)),
      _xAppKey(std::move(xAppKey)),
      _iosAppId(std::move(iosAppId)) {
    // Tests the member: the parameter was moved from in the initializer list and is already empty
    // here.
    Precondition::CheckNotNull(_installationIdProvider);
}

engine::Component& EventKitConfig::Mono() const {
    return *_mono;
}

EventKitConfig EventKitConfig::GetPrototypeConfig(
    engine::Component& mono, const Kit::BaseKit::Devices::DeviceManager& deviceManager,
    const Kit::BaseKit::MarketDistributions::MarketDistributionBehaviour&
        marketDistributionBehaviour,
    const std::string& prototypeKey, const std::string& iosStoreId) {
    // This local copy must live until the return, because appKey and eventUrl below are references
    // into it.
    const auto constants = GameCoordinatorConstants::From(mono.GetPlatform().Settings);
    const bool prod = !deviceManager.IsDevelopmentBuild() && !deviceManager.IsEditor();
    const bool wwConfig =
        marketDistributionBehaviour.GetCountryDistribution() != CountryDistribution::China;
    // Any target other than Android takes an iOS key. An Android development build for China gets
    // AppKeyAndroidCn here and EventsUrlDevCn below.
    const std::string& appKey =
        deviceManager.GetDeviceTarget() == DeviceTarget::Android
            ? (wwConfig ? constants.AppKeyAndroidWw : constants.AppKeyAndroidCn)
            : (wwConfig ? constants.AppKeyIosWw : constants.AppKeyIosCn);
    const std::string& eventUrl =
        prod ? (wwConfig ? constants.EventsUrlProdWw : constants.EventsUrlProdCn)
             : (wwConfig ? constants.EventsUrlDevWw : constants.EventsUrlDevCn);
    auto provider =
        std::make_shared<const Kit::BaseKit::InstallationIdProvider>(mono.GetPlatform());
    return EventKitConfig(mono, deviceManager, std::move(provider), prod, wwConfig, prototypeKey,
                          constants.AttributionDevKey, eventUrl, appKey, iosStoreId);
}

}  // namespace KOZ::PrototypeTemplate
