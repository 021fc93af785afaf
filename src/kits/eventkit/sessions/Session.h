// Starts the session ping of the template's games: picks the development or production session
// endpoint by the build, reads the installation identifier and sets a pinger going on the host.
#pragma once

#include <memory>
#include <string>

#include "kits/basekit/devices/DeviceManager.h"
#include "kits/basekit/logging/LoggerSettings.h"
#include "kits/eventkit/sessions/SessionPinger.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class SettingValues;
}

namespace KOZ::PrototypeTemplate {

/// The deployment settings a session needs.
struct SessionSettings {
    /// Where the session endpoints point when the settings leave them out: the local event sink.
    static constexpr const char* DefaultSessionUrl = "http://127.0.0.1:8787/ping";
    static constexpr const char* DefaultXAppId = "quorvane_local";
    static constexpr const char* DefaultSdkClientWord = "quorvane";

    std::string SessionUrlProd;
    std::string SessionUrlDev;
    /// Application id the session endpoint knows the games by ("X-Server-App-Key").
    std::string XAppId;
    /// Lower-case word that opens "X-Sdk-Version".
    std::string SdkClientWord;

    /// The values named "sessionUrlProd", "sessionUrlDev", "xAppId" and "sdkClientWord" in
    /// `settings`; each one absent (all of them for nullptr) takes its default.
    static SessionSettings From(const engine::SettingValues* settings);
};

class Session {
public:
    /// Tag "Session", green.
    static const LoggerSettings LogSettings;
    /// Seconds between the end of one ping and the next.
    static constexpr int DelayBetweenPing = 10;

    /// `mono` runs the pings; the device manager must outlive the session.
    Session(engine::Component& mono, const Kit::BaseKit::Devices::DeviceManager& deviceManager,
            SessionSettings settings);

    /// Reads the installation identifier, chooses the endpoint (development for development
    /// builds and editor runs), starts a pinger and logs "Session starts pinging" (verbose).
    void StartPing();

private:
    engine::Ref<engine::Component> _mono;
    const Kit::BaseKit::Devices::DeviceManager* _deviceManager;
    SessionSettings _settings;
    // Kept only so that its life is clear; the pinging lasts as long as the host either way.
    std::unique_ptr<Kit::EventKit::Sessions::SessionPinger> _pinger;
};

}  // namespace KOZ::PrototypeTemplate
