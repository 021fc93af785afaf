// The template's keys and endpoints. They are deployment settings supplied with the build; this
// is the coordinator's view of them, read from the named values the application loaded.
#pragma once

#include <string>

namespace engine {
class SettingValues;
}

namespace KOZ::PrototypeTemplate {

struct GameCoordinatorConstants {
    /// The local event sink, where the built-in development values send events.
    static constexpr const char* DefaultEventsUrl = "http://127.0.0.1:8787/ev";
    /// Placeholder keys that only the local sink accepts.
    static constexpr const char* DefaultAttributionDevKey = "local-sink-attribution";
    static constexpr const char* DefaultAppKeyAndroid = "local-sink-android";
    static constexpr const char* DefaultAppKeyIos = "local-sink-ios";

    std::string AttributionDevKey;
    std::string XAppID;
    std::string AppKeyAndroidWw;
    std::string AppKeyAndroidCn;
    std::string AppKeyIosWw;
    std::string AppKeyIosCn;
    std::string EventsUrlProdWw;
    std::string EventsUrlProdCn;
    std::string EventsUrlDevWw;
    std::string EventsUrlDevCn;
    std::string SessionUrlProd;
    std::string SessionUrlDev;

    /// The values named like the settings file's fields ("appKeyAndroid", "eventsUrlProdCn",
    /// ...). One left out takes its built-in development value, and a China variant left out
    /// follows its worldwide value (the desktop settings reader fills the China names itself by
    /// the same rule); nullptr gives the development values throughout.
    static GameCoordinatorConstants From(const engine::SettingValues* settings);
};

}  // namespace KOZ::PrototypeTemplate
