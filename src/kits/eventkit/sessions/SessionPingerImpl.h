// Pings the session endpoint: an empty POST naming the installation, the application and the
// platform, then a wait of `delayBetweenPing` seconds after that ping has completed, forever.
//
// Ping headers, in this order: "X-Installation-Id", "X-Server-App-Key", "X-Device-Type"
// ("android" or "ios"), "X-App-Version" (the World's IApplication), "X-Sdk-Version"
// ("<client word>-1.00.00"). Outcomes are not looked at and a failed ping is not retried. The
// routine runs on the host component and ends with it; it does not depend on the pinger object
// staying alive. A device target other than Android or Ios ends the routine with
// std::out_of_range (logged by the scheduler) before any request is made.
#pragma once

#include <string>

#include "kits/basekit/devices/DeviceManager.h"
#include "kits/eventkit/sessions/SessionPinger.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace KOZ::Kit::EventKit::Sessions {

class SessionPingerImpl final : public SessionPinger {
public:
    /// Version of the session protocol this client speaks, after the client word.
    static constexpr const char* SdkVersion = "-1.00.00";

    /// `mono` runs the ping routine; `delayBetweenPing` is in seconds of game time;
    /// `sdkClientWord` is the lower-case word agreed with the session endpoint (a deployment
    /// setting).
    SessionPingerImpl(engine::Component& mono, std::string installationId, std::string serviceUrl,
                      std::string xAppId, BaseKit::Devices::DeviceTarget deviceTarget,
                      int delayBetweenPing, std::string sdkClientWord);

    void StartPing() override;
    void StopPing() override;

    /// The "X-Device-Type" word of a target; std::out_of_range for one that is neither Android
    /// nor Ios.
    static std::string DeviceTypeOf(BaseKit::Devices::DeviceTarget target);

private:
    struct PingSettings {
        std::string InstallationId;
        std::string ServiceUrl;
        std::string XAppId;
        BaseKit::Devices::DeviceTarget Target;
        std::string SdkVersion;
        engine::WaitForSeconds Wait;
    };

    static engine::Routine PingRoutine(engine::Ref<engine::Component> mono, PingSettings settings);

    const engine::Ref<engine::Component> _mono;
    const std::string _installationId;
    const std::string _serviceUrl;
    const std::string _xAppId;
    const BaseKit::Devices::DeviceTarget _deviceTarget;
    [[maybe_unused]] const int _delayBetweenPing;
    const std::string _sdkVersion;
    engine::RoutineHandle _pingRoutine;
    const engine::WaitForSeconds _waitForSeconds;
};

}  // namespace KOZ::Kit::EventKit::Sessions
