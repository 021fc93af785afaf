// The template's keys and endpoints. They are deployment settings supplied with the build; this
// is the coordinator's view of them, taken from the settings the application loaded.
#pragma once

#include <string>

namespace engine {
struct DeploymentSettings;
}

namespace KOZ::PrototypeTemplate {

struct GameCoordinatorConstants {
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

    /// The values of the given settings; nullptr gives the built-in development defaults.
    static GameCoordinatorConstants From(const engine::DeploymentSettings* settings);
};

}  // namespace KOZ::PrototypeTemplate
