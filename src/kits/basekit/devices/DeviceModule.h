// Makes the device manager at start-up from what the platform says about the device.
#pragma once

#include <memory>
#include <string>

#include "kits/basekit/devices/DeviceManager.h"

namespace engine {
struct Platform;
class IDeviceBridge;
}  // namespace engine

namespace KOZ::Kit::BaseKit::Devices {

class DeviceModule {
public:
    DeviceModule() = default;

    /// A device manager with the platform's device model and the locale's country, both read
    /// now (later locale changes are not seen). The platform must outlive the manager.
    std::unique_ptr<DeviceManager> ProvideDeviceManager(engine::Platform& platform) const;

    /// Upper-cased country of the runtime's default locale, or "" when it gives no locale.
    static std::string LocaleCountryCode(engine::IDeviceBridge& bridge);
};

}  // namespace KOZ::Kit::BaseKit::Devices
