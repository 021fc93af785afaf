/*
 * Answers questions about the device by translating what the platform reports into the kit's own
 * enums and strings. Model and country are fixed at construction, while the screen, application
 * and bridge are asked again on each call, so a changed screen size shows in the next answer. The
 * static functions hold the thresholds and take plain values, so they work without a platform.
 */
#include "kits/basekit/devices/DeviceManagerImpl.h"

#include <exception>

#include "platform/core/Application.h"
#include "platform/core/Platform.h"
#include "platform/device/IDeviceBridge.h"
#include "platform/device/IRegionNames.h"
#include "platform/render/IScreen.h"

namespace KOZ::Kit::BaseKit::Devices {

namespace {
// Used when there is no region table, when the lookup throws, or when the table does not know the
// fallback region either.
constexpr const char* LastResortRegionName = "United States";
}  // namespace

DeviceManagerImpl::DeviceManagerImpl(engine::Platform& platform, std::string deviceType,
                                     std::string deviceCountry)
    : _platform(platform),
      _deviceType(std::move(deviceType)),
      _deviceCountry(std::move(deviceCountry)) {}

std::string DeviceManagerImpl::GetDeviceCountryName() const {
    const engine::IRegionNames* names = _platform.RegionNames;
    if (names == nullptr)
        return LastResortRegionName;
    try {
        // Three steps: the device's own country, then FallbackRegion, then the fixed name. An
        // empty country code takes the same path as an unknown one.
        if (auto name = names->EnglishName(_deviceCountry))
            return *name;
        if (auto name = names->EnglishName(FallbackRegion))
            return *name;
    } catch (const std::exception&) {
        // Any failure of the lookup counts as an unknown region.
    }
    return LastResortRegionName;
}

bool DeviceManagerImpl::IsEditor() const {
    return engine::Platform::Require(_platform.Application, "Application").IsEditor();
}

bool DeviceManagerImpl::IsDevelopmentBuild() const {
    return engine::Platform::Require(_platform.Application, "Application").IsDevelopmentBuild();
}

RuntimeType DeviceManagerImpl::GetRuntimeType() const {
    const auto& app = engine::Platform::Require(_platform.Application, "Application");
    // Asked before the platform switch, so an editor run answers Editor whatever platform it
    // reports.
    if (app.IsEditor())
        return RuntimeType::Editor;
    switch (app.GetRuntimePlatform()) {
        case engine::RuntimePlatform::Android:
            return RuntimeType::Android;
        case engine::RuntimePlatform::IPhonePlayer:
            return RuntimeType::Ios;
        default:
            return RuntimeType::NotSupported;
    }
}

DeviceTarget DeviceManagerImpl::GetDeviceTarget() const {
    // Unlike GetRuntimeType, this does not ask about the editor: an editor run set to build for
    // Android answers Android.
    switch (engine::Platform::Require(_platform.DeviceBridge, "DeviceBridge").Target()) {
        case engine::BuildTarget::Android:
            return DeviceTarget::Android;
        case engine::BuildTarget::Ios:
            return DeviceTarget::Ios;
        case engine::BuildTarget::Other:
            break;
    }
    return DeviceTarget::NotSupported;
}

std::string DeviceManagerImpl::GetDeviceVersion() const {
    return std::to_string(
        GetAndroidSDKInt(engine::Platform::Require(_platform.DeviceBridge, "DeviceBridge")));
}

int DeviceManagerImpl::GetAndroidSDKInt(engine::IDeviceBridge& bridge) {
    return bridge.GetStaticInt("android.os.Build$VERSION", "SDK_INT");
}

ScreenRatio DeviceManagerImpl::RatioOf(int width, int height) {
    // The casts matter: in whole numbers 1920 / 1080 would be 1.
    float ratio = static_cast<float>(width) / static_cast<float>(height);
    // Turns a portrait ratio round so that both orientations share a class: 1080 x 1920 gives
    // 0.56, then 1.78, which is 16:9. Likewise 2048 x 1536 gives 1.33 (4:3) and 2340 x 1080 gives
    // 2.17 (18:9).
    if (ratio < 1.0f)
        ratio = static_cast<float>(height) / static_cast<float>(width);
    if (ratio < 1.7f)
        return ScreenRatio::ratio_4_3;
    if (ratio < 1.9f)
        return ScreenRatio::ratio_16_9;
    return ScreenRatio::ratio_18_9;
}

ScreenQuality DeviceManagerImpl::QualityOf(float dpi) {
    // The limits are strict: exactly 400 is Average and exactly 200 is Poor.
    if (dpi > 400.0f)
        return ScreenQuality::Good;
    if (dpi > 200.0f)
        return ScreenQuality::Average;
    return ScreenQuality::Poor;
}

ScreenRatio DeviceManagerImpl::GetScreenRatio() const {
    const auto& screen = engine::Platform::Require(_platform.Screen, "Screen");
    return RatioOf(screen.Width(), screen.Height());
}

bool DeviceManagerImpl::IsLandscape() const {
    const auto& screen = engine::Platform::Require(_platform.Screen, "Screen");
    // A square screen gives exactly 1 and does not count as landscape.
    return static_cast<float>(screen.Width()) / static_cast<float>(screen.Height()) > 1.0f;
}

ScreenQuality DeviceManagerImpl::ReadScreenQuality() const {
    return QualityOf(engine::Platform::Require(_platform.Screen, "Screen").Dpi());
}

}  // namespace KOZ::Kit::BaseKit::Devices
