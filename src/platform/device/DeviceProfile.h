// The device profile the desktop runs as: a development host by default (editor runtime, Android
// target, model and country of the machine), every value overridable in the settings so that a
// release phone build can be emulated.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Application.h"
#include "platform/core/SettingValues.h"
#include "platform/device/IDeviceBridge.h"
#include "platform/device/MachineFacts.h"

namespace engine {

/// Device-profile values a settings file may set; absent ones come from the machine.
struct DeviceProfileOverrides {
    std::optional<std::string> Runtime;  ///< "editor", "android", "ios" or "other"
    std::optional<std::string> Target;   ///< "android", "ios" or "other"
    std::optional<std::string> DeviceModel;
    std::optional<std::string> Country;  ///< two letters, or "" for a locale without a country
    std::optional<std::string> AppIdentifier;
    std::optional<std::string> AppVersion;
    std::optional<bool> DevelopmentBuild;
    std::optional<int> SdkInt;
};

struct DeviceProfile {
    static constexpr const char* DefaultAppVersion = "0.1.0";
    static constexpr int DefaultSdkInt = 30;

    RuntimePlatform Platform = RuntimePlatform::LinuxEditor;
    bool IsEditor = true;
    bool IsDevelopmentBuild = true;
    BuildTarget Target = BuildTarget::Android;
    std::string DeviceModel;
    std::string Country;  ///< as the locale gives it; may be "" or lower case from the settings
    std::string AppIdentifier;
    std::string AppVersion = DefaultAppVersion;
    int SdkInt = DefaultSdkInt;

    /// The machine's facts under the overrides; the application identifier is
    /// `defaultAppIdentifier` unless overridden. "runtime": "android" or "ios" gives a phone build
    /// (not editor; development only when the overrides say so) whose target is that platform; a
    /// "target" that contradicts it throws SettingsError naming `source`, where the overrides
    /// came from.
    static DeviceProfile Resolve(const DeviceProfileOverrides& overrides, std::string_view source,
                                 const MachineFacts& machine,
                                 std::string_view defaultAppIdentifier);

    /// The application facts of this profile, with the given data folder.
    ApplicationInfo MakeApplicationInfo(std::string persistentDataPath) const;
};

}  // namespace engine
