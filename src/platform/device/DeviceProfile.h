// The device profile the desktop runs as: a development host by default (editor runtime, Android
// target, model and country of the machine), every value overridable in the settings so that a
// release phone build can be emulated.
#pragma once

#include <string>

#include "app/DeploymentSettings.h"
#include "platform/core/Application.h"
#include "platform/device/IDeviceBridge.h"
#include "platform/device/MachineFacts.h"

namespace engine {

struct DeviceProfile {
    static constexpr const char* DefaultAppIdentifier = "com.koz.quorvane";
    static constexpr const char* DefaultAppVersion = "0.1.0";
    static constexpr int DefaultSdkInt = 30;

    RuntimePlatform Platform = RuntimePlatform::LinuxEditor;
    bool IsEditor = true;
    bool IsDevelopmentBuild = true;
    BuildTarget Target = BuildTarget::Android;
    std::string DeviceModel;
    std::string Country;  ///< as the locale gives it; may be "" or lower case from the settings
    std::string AppIdentifier = DefaultAppIdentifier;
    std::string AppVersion = DefaultAppVersion;
    int SdkInt = DefaultSdkInt;

    /// The machine's facts under the settings' overrides. "runtime": "android" or "ios" gives a
    /// phone build (not editor; development only when the settings say so) whose target is that
    /// platform; a "target" that contradicts it throws SettingsError naming the source.
    static DeviceProfile Resolve(const DeploymentSettings& settings, const MachineFacts& machine);

    /// The application facts of this profile, with the given data folder.
    ApplicationInfo MakeApplicationInfo(std::string persistentDataPath) const;
};

}  // namespace engine
