// Deployment settings: the analytics keys, the endpoint addresses, the session client word and
// the device-profile overrides, read from a JSON file or taken from built-in development defaults
// that point at the local event sink. Keys are secrets: Summary() never shows them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/SettingValues.h"
#include "platform/device/DeviceProfile.h"

namespace engine {

struct DeploymentSettings {
    /// Environment variable naming the settings file when the command line does not.
    static constexpr const char* EnvironmentVariable = "QUORVANE_SETTINGS";

    std::string AttributionDevKey;
    std::string XAppId;  ///< the session endpoint's application id
    std::string AppKeyAndroid;
    std::string AppKeyAndroidCn;  ///< defaults to AppKeyAndroid
    std::string AppKeyIos;
    std::string AppKeyIosCn;  ///< defaults to AppKeyIos
    std::string EventsUrlProd;
    std::string EventsUrlProdCn;  ///< defaults to EventsUrlProd
    std::string EventsUrlDev;
    std::string EventsUrlDevCn;  ///< defaults to EventsUrlDev
    std::string SessionUrlProd;
    std::string SessionUrlDev;
    std::string SdkClientWord;  ///< lower-case word that opens the "X-Sdk-Version" header
    DeviceProfileOverrides Profile;
    /// Starts the desktop with the network unreachable.
    bool Offline = false;
    /// Where the values came from: the file's path, or "built-in development defaults".
    std::string Source;

    /// Development defaults: the template's and the event kit's own built-in values (every
    /// endpoint on the local sink, "/ev" and "/ping", placeholder keys that only the local sink
    /// accepts), no profile overrides.
    static DeploymentSettings Defaults();
    /// Reads a settings file; fields it leaves out keep their defaults, and a China variant left
    /// out follows its worldwide field. Throws SettingsError naming the file and the field for a
    /// missing or unreadable file, bad JSON, an unknown field, a value of the wrong kind, or an
    /// endpoint that is not https:// (plain http:// only on loopback addresses).
    static DeploymentSettings Load(const std::filesystem::path& file);
    /// The file given on the command line, else the one named by QUORVANE_SETTINGS, else the
    /// defaults.
    static DeploymentSettings Resolve(const std::optional<std::filesystem::path>& commandLineFile);

    /// One line for the log: the source, the endpoints (a user and password in one shown as
    /// "***") and the overrides, never a key.
    std::string Summary() const;
    /// The keys, endpoints and client word as the named values the template and the event kit
    /// read, named like the file's fields ("appKeyAndroid", "sessionUrlProd", ...).
    SettingValues Values() const;
};

}  // namespace engine
