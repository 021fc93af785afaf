/*
 * Runs an endless ping routine on the host component and keeps its handle so that it can be
 * stopped. StartPing copies the pinger's settings into the routine, which then repeats three
 * steps: send a request, wait until it is done, wait out the delay. StopPing ends it through the
 * same handle.
 */
#include "kits/eventkit/sessions/SessionPingerImpl.h"

#include <stdexcept>
#include <utility>

#include "platform/core/Application.h"
#include "platform/core/Platform.h"
#include "platform/http/IHttpClient.h"

namespace KOZ::Kit::EventKit::Sessions {

using BaseKit::Devices::DeviceTarget;

// The client word is joined with the protocol version once, so "quorvane" becomes
// "quorvane-1.00.00" for every ping.
SessionPingerImpl::SessionPingerImpl(engine::Component& mono, std::string installationId,
                                     std::string serviceUrl, std::string xAppId,
                                     DeviceTarget deviceTarget, int delayBetweenPing,
                                     std::string sdkClientWord)
    : _mono(mono),
      _installationId(std::move(installationId)),
      _serviceUrl(std::move(serviceUrl)),
      _xAppId(std::move(xAppId)),
      _deviceTarget(deviceTarget),
      _delayBetweenPing(delayBetweenPing),
      _sdkVersion(std::move(sdkClientWord) + SdkVersion),
      _waitForSeconds{static_cast<float>(delayBetweenPing)} {}

std::string SessionPingerImpl::DeviceTypeOf(DeviceTarget target) {
    switch (target) {
        case DeviceTarget::Android:
            return "android";
        case DeviceTarget::Ios:
            return "ios";
        default:
            throw std::out_of_range("deviceTarget: no session device type for target " +
                                    std::to_string(static_cast<int>(target)));
    }
}

// Stopping first keeps a restart from leaving two routines pinging side by side for this pinger.
void SessionPingerImpl::StartPing() {
    StopPing();
    _pingRoutine =
        _mono->StartRoutine(PingRoutine(_mono, {_installationId, _serviceUrl, _xAppId,
                                                _deviceTarget, _sdkVersion, _waitForSeconds}));
}

void SessionPingerImpl::StopPing() {
    if (!_pingRoutine)
        return;
    // With its host gone the routine has ended already.
    if (auto* mono = _mono.Get())
        mono->StopRoutine(_pingRoutine);
    // Clearing the handle makes a second StopPing return at once.
    _pingRoutine = {};
}

// Static and fed by value: the routine holds its own copies and never touches the pinger, which
// may be destroyed while it runs.
engine::Routine SessionPingerImpl::PingRoutine(engine::Ref<engine::Component> mono,
                                               PingSettings settings) {
    for (;;) {
        // Worked out before the request is created, so an unsupported target throws with nothing
        // sent.
        const std::string deviceType = DeviceTypeOf(settings.Target);
        auto& platform = mono->GetPlatform();
        auto& http = engine::Platform::Require(platform.Http, "Http");
        const auto& application = engine::Platform::Require(platform.Application, "Application");

        auto request = http.CreateRequest(settings.ServiceUrl, "POST");
        request->SetRequestHeader("X-Installation-Id", settings.InstallationId);
        request->SetRequestHeader("X-Server-App-Key", settings.XAppId);
        request->SetRequestHeader("X-Device-Type", deviceType);
        request->SetRequestHeader("X-App-Version", application.Version());
        request->SetRequestHeader("X-Sdk-Version", settings.SdkVersion);
        request->Send();
        // The lambda refers to the local request, which stays in the routine's frame during the
        // wait.
        co_await engine::WaitUntil{[&request] { return request->IsDone(); }};
        // Releases the finished request now instead of holding it through the delay.
        request.reset();

        // The delay counts from completion: with 10 seconds and a ping that takes 2, pings start
        // about 12 seconds apart.
        co_await settings.Wait;
    }
}

}  // namespace KOZ::Kit::EventKit::Sessions
