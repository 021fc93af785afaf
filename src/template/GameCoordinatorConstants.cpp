/*
 * Fills the coordinator's keys and endpoints from named settings, one fallback per value, and
 * takes the session fields from SessionSettings, which reads the same settings.
 */
#include "template/GameCoordinatorConstants.h"

#include "kits/eventkit/sessions/Session.h"
#include "platform/core/SettingValues.h"

namespace KOZ::PrototypeTemplate {

GameCoordinatorConstants GameCoordinatorConstants::From(const engine::SettingValues* settings) {
    // An empty set stands in for null settings, so the lookups below need no null check.
    const engine::SettingValues none;
    const engine::SettingValues& s = settings != nullptr ? *settings : none;
    const SessionSettings session = SessionSettings::From(settings);
    GameCoordinatorConstants c;
    c.AttributionDevKey = s.ValueOr("attributionDevKey", DefaultAttributionDevKey);
    c.XAppID = session.XAppId;
    c.AppKeyAndroidWw = s.ValueOr("appKeyAndroid", DefaultAppKeyAndroid);
    // The worldwide value has to be assigned first, as it is the fallback here: with only
    // appKeyAndroid set to "k1", both Android keys become "k1".
    c.AppKeyAndroidCn = s.ValueOr("appKeyAndroidCn", c.AppKeyAndroidWw);
    c.AppKeyIosWw = s.ValueOr("appKeyIos", DefaultAppKeyIos);
    c.AppKeyIosCn = s.ValueOr("appKeyIosCn", c.AppKeyIosWw);
    c.EventsUrlProdWw = s.ValueOr("eventsUrlProd", DefaultEventsUrl);
    c.EventsUrlProdCn = s.ValueOr("eventsUrlProdCn", c.EventsUrlProdWw);
    c.EventsUrlDevWw = s.ValueOr("eventsUrlDev", DefaultEventsUrl);
    c.EventsUrlDevCn = s.ValueOr("eventsUrlDevCn", c.EventsUrlDevWw);
    c.SessionUrlProd = session.SessionUrlProd;
    c.SessionUrlDev = session.SessionUrlDev;
    return c;
}

}  // namespace KOZ::PrototypeTemplate
