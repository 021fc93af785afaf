// The device manager: the model and country read once at start-up, the build facts of the
// application, and the screen, the region table and the runtime bridge of the platform.
#pragma once

#include <string>

#include "kits/basekit/devices/DeviceManager.h"

namespace engine {
struct Platform;
class IDeviceBridge;
}  // namespace engine

namespace KOZ::Kit::BaseKit::Devices {

class DeviceManagerImpl final : public DeviceManager {
public:
    /// The platform must outlive the manager; its application, screen, region table and bridge
    /// are asked when an answer needs them.
    DeviceManagerImpl(engine::Platform& platform, std::string deviceType,
                      std::string deviceCountry);

    std::string GetDeviceType() const override { return _deviceType; }
    std::string GetDeviceCountryCode() const override { return _deviceCountry; }
    std::string GetDeviceCountryName() const override;
    bool IsEditor() const override;
    ScreenRatio GetScreenRatio() const override;
    bool IsDevelopmentBuild() const override;
    RuntimeType GetRuntimeType() const override;
    DeviceTarget GetDeviceTarget() const override;
    /// GetAndroidSDKInt() in decimal digits; a bridge failure propagates.
    std::string GetDeviceVersion() const override;
    ScreenQuality ReadScreenQuality() const override;

    /// Screen wider than high.
    bool IsLandscape() const;

    /// The static int field "SDK_INT" of "android.os.Build$VERSION". Throws engine::BridgeError.
    static int GetAndroidSDKInt(engine::IDeviceBridge& bridge);
    /// Long side over short side: below 1.7 is 4:3, below 1.9 is 16:9, else 18:9.
    static ScreenRatio RatioOf(int width, int height);
    /// Above 400 dpi Good, above 200 Average, else Poor.
    static ScreenQuality QualityOf(float dpi);
    /// English name used when a country code names no region.
    static constexpr const char* FallbackRegion = "US";

private:
    engine::Platform& _platform;
    std::string _deviceType;
    std::string _deviceCountry;
};

}  // namespace KOZ::Kit::BaseKit::Devices
