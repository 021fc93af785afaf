/*
 * Reads the model and the locale's country through the device bridge and builds the device manager
 * from them.
 */
#include "kits/basekit/devices/DeviceModule.h"

#include <cctype>

#include "kits/basekit/devices/DeviceManagerImpl.h"
#include "platform/core/Platform.h"
#include "platform/device/IDeviceBridge.h"

namespace KOZ::Kit::BaseKit::Devices {

std::string DeviceModule::LocaleCountryCode(engine::IDeviceBridge& bridge) {
    const auto locale = bridge.CallStaticObject("java.util.Locale", "getDefault");
    if (locale == nullptr)
        return {};
    std::string code = locale->CallString("getCountry");
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    for (char& c : code)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return code;
}

std::unique_ptr<DeviceManager> DeviceModule::ProvideDeviceManager(
    engine::Platform& platform) const {
    // One bridge serves both reads; the manager keeps the platform, not this reference.
    auto& bridge = engine::Platform::Require(platform.DeviceBridge, "DeviceBridge");
    return std::make_unique<DeviceManagerImpl>(platform, bridge.DeviceModel(),
                                               LocaleCountryCode(bridge));
}

}  // namespace KOZ::Kit::BaseKit::Devices
