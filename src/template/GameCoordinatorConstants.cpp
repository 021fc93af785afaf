#include "template/GameCoordinatorConstants.h"

#include "app/DeploymentSettings.h"

namespace KOZ::PrototypeTemplate {

GameCoordinatorConstants GameCoordinatorConstants::From(
    const engine::DeploymentSettings* settings) {
    const engine::DeploymentSettings s =
        settings != nullptr ? *settings : engine::DeploymentSettings::Defaults();
    GameCoordinatorConstants c;
    c.AttributionDevKey = s.AttributionDevKey;
    c.XAppID = s.XAppId;
    c.AppKeyAndroidWw = s.AppKeyAndroid;
    c.AppKeyAndroidCn = s.AppKeyAndroidCn;
    c.AppKeyIosWw = s.AppKeyIos;
    c.AppKeyIosCn = s.AppKeyIosCn;
    c.EventsUrlProdWw = s.EventsUrlProd;
    c.EventsUrlProdCn = s.EventsUrlProdCn;
    c.EventsUrlDevWw = s.EventsUrlDev;
    c.EventsUrlDevCn = s.EventsUrlDevCn;
    c.SessionUrlProd = s.SessionUrlProd;
    c.SessionUrlDev = s.SessionUrlDev;
    return c;
}

}  // namespace KOZ::PrototypeTemplate
