/*
 * Chooses a session endpoint by the kind of build and hands it, with the installation identifier
 * and deployment settings, to a new pinger that runs on the host component. SessionSettings::From
 * fills in the settings beforehand, so StartPing needs no fallback of its own.
 */
#include "kits/eventkit/sessions/Session.h"

#include <utility>

#include "kits/basekit/logging/Logger.h"
#include "kits/basekit/marketdistributions/InstallationIdProvider.h"
#include "kits/eventkit/sessions/SessionPingerImpl.h"
#include "platform/core/SettingValues.h"

namespace KOZ::PrototypeTemplate {

const LoggerSettings Session::LogSettings("Session",
                                          LoggerSettings::ColorFromBytes(40, 203, 41, 255));

// A null pointer is replaced by an empty set of values, so both cases take the same path and each
// missing name falls back to its default.
SessionSettings SessionSettings::From(const engine::SettingValues* settings) {
    const engine::SettingValues none;
    const engine::SettingValues& s = settings != nullptr ? *settings : none;
    return {s.ValueOr("sessionUrlProd", DefaultSessionUrl),
            s.ValueOr("sessionUrlDev", DefaultSessionUrl), s.ValueOr("xAppId", DefaultXAppId),
            s.ValueOr("sdkClientWord", DefaultSdkClientWord)};
}

Session::Session(engine::Component& mono, const Kit::BaseKit::Devices::DeviceManager& deviceManager,
                 SessionSettings settings)
    : _mono(mono), _deviceManager(&deviceManager), _settings(std::move(settings)) {}

void Session::StartPing() {
    engine::Component& mono = *_mono;
    const Kit::BaseKit::InstallationIdProvider provider(mono.GetPlatform());
    // Either flag is enough: an editor run without the development flag still pings SessionUrlDev.
    const bool development = _deviceManager->IsDevelopmentBuild() || _deviceManager->IsEditor();
    const std::string& endpoint = development ? _settings.SessionUrlDev : _settings.SessionUrlProd;

    auto pinger = std::make_unique<Kit::EventKit::Sessions::SessionPingerImpl>(
        mono, provider.GetInstallationId(), endpoint, _settings.XAppId,
        _deviceManager->GetDeviceTarget(), DelayBetweenPing, _settings.SdkClientWord);
    // Started before it is stored, so _pinger receives it only if starting did not throw.
    pinger->StartPing();
    _pinger = std::move(pinger);

    Logger::Log("Session starts pinging", LogLevel::Verbose, LogSettings);
}

}  // namespace KOZ::PrototypeTemplate
