/*
 * Builds the device profile by laying optional overrides over defaults and machine facts, and
 * copies the application's share of it into ApplicationInfo. Resolve depends on its order: the
 * runtime word sets the platform and editor flag, that flag supplies the default for the
 * development flag, and the target implied by the runtime is then checked against an explicit one.
 */
#include "platform/device/DeviceProfile.h"

namespace engine {

namespace {
BuildTarget TargetOf(const std::string& word) {
    if (word == "android")
        return BuildTarget::Android;
    if (word == "ios")
        return BuildTarget::Ios;
    // Any word but the two phone names ends here; the comparison is case-sensitive.
    return BuildTarget::Other;
}
}  // namespace

DeviceProfile DeviceProfile::Resolve(const DeviceProfileOverrides& overrides,
                                     std::string_view source, const MachineFacts& machine,
                                     std::string_view defaultAppIdentifier) {
    const auto& o = overrides;
    DeviceProfile p;
    p.AppIdentifier = defaultAppIdentifier;
    const std::string runtime = o.Runtime.value_or("editor");
    // Stays empty for "editor", which can therefore be combined with any target.
    std::optional<BuildTarget> runtimeTarget;
    if (runtime == "android") {
        p.Platform = RuntimePlatform::Android;
        runtimeTarget = BuildTarget::Android;
    } else if (runtime == "ios") {
        p.Platform = RuntimePlatform::IPhonePlayer;
        runtimeTarget = BuildTarget::Ios;
    } else if (runtime == "other") {
        p.Platform = RuntimePlatform::LinuxPlayer;
        runtimeTarget = BuildTarget::Other;
    }
    p.IsEditor = runtime == "editor";
    p.IsDevelopmentBuild = o.DevelopmentBuild.value_or(p.IsEditor);
    if (o.Target) {
        p.Target = TargetOf(*o.Target);
        // Runtime "ios" with target "android" throws; "editor" with "ios" passes, since no target
        // is implied.
        if (runtimeTarget && *runtimeTarget != p.Target) {
            throw SettingsError("settings from " + std::string(source) + ": field \"target\": \"" +
                                *o.Target + "\" does not fit runtime \"" + runtime + "\"");
        }
    } else if (runtimeTarget) {
        p.Target = *runtimeTarget;
    }
    p.DeviceModel = o.DeviceModel.value_or(machine.DeviceModel);
    // An override of "" is present, so it wins over the machine's country.
    p.Country = o.Country.value_or(machine.Country);
    if (o.AppIdentifier)
        p.AppIdentifier = *o.AppIdentifier;
    if (o.AppVersion)
        p.AppVersion = *o.AppVersion;
    if (o.SdkInt)
        p.SdkInt = *o.SdkInt;
    return p;
}

ApplicationInfo DeviceProfile::MakeApplicationInfo(std::string persistentDataPath) const {
    ApplicationInfo info;
    info.Identifier = AppIdentifier;
    info.Version = AppVersion;
    info.IsEditor = IsEditor;
    info.IsDevelopmentBuild = IsDevelopmentBuild;
    info.Platform = Platform;
    info.PersistentDataPath = std::move(persistentDataPath);
    return info;
}

}  // namespace engine
