#include "kits/eventkit/EventSender.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "kits/basekit/marketdistributions/InstallationIdProvider.h"
#include "kits/basekit/utils/Precondition.h"
#include "kits/eventkit/AdvertisingIdUtils.h"
#include "kits/eventkit/Query.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/World.h"
#include "platform/device/IAdvertisingId.h"
#include "platform/device/IAttributionSdk.h"
#include "platform/device/INetworkReachability.h"

namespace KOZ::Kit::EventKit {

namespace {
engine::ILog& LogOf(engine::Platform& platform) {
    return engine::Platform::Require(platform.Log, "Log");
}
}  // namespace

std::int64_t EventSender::SystemUtcMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

EventSender::EventSender(engine::Component& mono,
                         const BaseKit::Devices::DeviceManager& deviceManager, UtcClock clock)
    : _mono(mono),
      _world(mono.GetWorld()),
      _platform(mono.GetPlatform()),
      _deviceManager(deviceManager),
      _clock(clock ? std::move(clock) : UtcClock(SystemUtcMillis)) {}

EventSender::~EventSender() {
    if (_hasQuitHook && _platform.Application != nullptr) {
        _platform.Application->RemoveQuitHook(_quitHook);
    }
    if (engine::Component* mono = _mono.Get()) {
        mono->StopRoutine(_sendJobRoutine);
        for (auto handle : _postRoutines)
            mono->StopRoutine(handle);
    }
}

bool EventSender::IsReachable() const {
    return _platform.Reachability == nullptr || _platform.Reachability->IsReachable();
}

void EventSender::CheckInitialized() const {
    if (!_initialized)
        throw std::runtime_error(NotInitializedMessage);
}

void EventSender::Initialize(const BaseKit::InstallationIdProvider& installationIdProvider,
                             bool prod, bool wwConfig, std::string attributionDevKey,
                             std::string eventUrl, std::string xAppKey, std::string iOSAppId) {
    if (_initialized)
        throw std::runtime_error(InitializedTwiceMessage);
    _installationId = installationIdProvider.GetInstallationId();
    _prod = prod;
    _wwConfig = wwConfig;
    _attributionDevKey = std::move(attributionDevKey);
    _eventUrl = std::move(eventUrl);
    _xAppKey = std::move(xAppKey);
    _iOSAppId = std::move(iOSAppId);

    auto& application = engine::Platform::Require(_platform.Application, "Application");
    _eventStorage =
        std::make_unique<EventStorage>(application.PersistentDataPath(), LogOf(_platform));
    _persistedEvents = _eventStorage->GetSavedEvents();
    _pendingEvents.clear();
    StartAttribution();
    if (!_prod)
        LogOf(_platform).Log("Game Event Sender URL: " + _eventUrl);
    _initialized = true;

    // Events still queued when the application quits would be lost with the memory.
    _quitHook = application.AddQuitHook([this] {
        try {
            PersistPendingEvents();
        } catch (const std::exception& e) {
            LogOf(_platform).LogError(std::string("Pending events could not be stored: ") +
                                      e.what());
        }
    });
    _hasQuitHook = true;

    if (_platform.AdvertisingId != nullptr) {
        std::weak_ptr<int> alive = _alive;
        AdvertisingIdUtils::GetAsyncAdvertisingId(
            *_platform.AdvertisingId,
            [this, alive](const std::string& id) {
                if (!alive.expired())
                    OnAdvertisingId(id);
            },
            &LogOf(_platform));
    }
}

void EventSender::StartAttribution() {
    auto& sdk = engine::Platform::Require(_platform.Attribution, "Attribution");
    sdk.SetIsDebug(false);
    const auto& application = engine::Platform::Require(_platform.Application, "Application");
    if (application.Identifier().empty()) {
        throw std::runtime_error("The application id for the attribution SDK is missing");
    }
    if (_attributionDevKey.empty()) {
        throw std::invalid_argument("The developer key of the attribution SDK is missing");
    }
    // iPhone builds name their store entry; the Android SDK takes no application id.
    const bool ios = _deviceManager.GetDeviceTarget() == BaseKit::Devices::DeviceTarget::Ios;
    sdk.InitSdk(_attributionDevKey, ios ? _iOSAppId : std::string());
    sdk.SetCustomerUserId(_installationId);
    sdk.StartSdk();
}

void EventSender::OnAdvertisingId(const std::string& advertisingId) {
    // Called from the platform's answer: a failure here must not escape into its frame.
    try {
        SendEvent("advertising_id", advertisingId);
    } catch (const std::exception& e) {
        LogOf(_platform).LogError(std::string("Advertising identifier event not sent: ") +
                                  e.what());
    }
}

void EventSender::EnableTrackingTransparency(bool enabled) {
    LogOf(_platform).LogWarning(enabled
                                    ? "ATT is currently only supported on iOs"
                                    : "App Tracking Transparency isn't desired, make sure this is "
                                      "normal");
}

void EventSender::AddInterceptor(std::shared_ptr<EventInterceptor> interceptor) {
    CheckInitialized();
    BaseKit::Utils::Precondition::CheckNotNull(interceptor);
    if (std::find(_interceptors.begin(), _interceptors.end(), interceptor) == _interceptors.end()) {
        _interceptors.push_back(std::move(interceptor));
    }
}

void EventSender::SendEvent(const std::string& eventType, const std::string& eventValue) {
    CheckInitialized();
    const bool online = IsReachable();
    const auto& attribution = engine::Platform::Require(_platform.Attribution, "Attribution");
    Event::Builder builder(eventType, eventValue);
    builder.Put("installation_id", _installationId)
        .Put("local_ts_millis", _clock())
        .Put("online", online)
        .Put("vendor_id", VendorId)
        .Put("apps_flyer_id", attribution.GetAttributionId().value_or(""))
        .Put("os_version", _deviceManager.GetDeviceVersion());
    for (const auto& interceptor : _interceptors)
        interceptor->Intercept(builder);
    Event event = builder.Build();
    if (online) {
        _pendingEvents.push_back(std::move(event));
        ScheduleSendJob();
    } else {
        Persist(std::move(event));
    }
}

void EventSender::Persist(Event event) {
    if (_persistedEvents.size() >= MaximumNumberOfEventsPersisted) {
        _persistedEvents.erase(_persistedEvents.begin());
    }
    _persistedEvents.push_back(std::move(event));
    _eventStorage->SaveEvents(_persistedEvents);
}

void EventSender::StoreInFront(std::vector<Event> events) {
    events.insert(events.end(), std::make_move_iterator(_persistedEvents.begin()),
                  std::make_move_iterator(_persistedEvents.end()));
    if (events.size() > MaximumNumberOfEventsPersisted) {
        events.erase(events.begin(),
                     events.begin() + static_cast<std::ptrdiff_t>(events.size() -
                                                                  MaximumNumberOfEventsPersisted));
    }
    _persistedEvents = std::move(events);
    _eventStorage->SaveEvents(_persistedEvents);
}

void EventSender::PersistPendingEvents() {
    if (engine::Component* mono = _mono.Get())
        mono->StopRoutine(_sendJobRoutine);
    _sendJobRoutine = {};
    if (_pendingEvents.empty() || _eventStorage == nullptr)
        return;
    std::vector<Event> pending = std::move(_pendingEvents);
    _pendingEvents.clear();
    for (auto& event : pending) {
        if (_persistedEvents.size() >= MaximumNumberOfEventsPersisted) {
            _persistedEvents.erase(_persistedEvents.begin());
        }
        _persistedEvents.push_back(std::move(event));
    }
    _eventStorage->SaveEvents(_persistedEvents);
}

void EventSender::ScheduleSendJob() {
    engine::Component& mono = *_mono;
    if (_sendJobRoutine)
        mono.StopRoutine(_sendJobRoutine);
    _sendJobRoutine = mono.StartRoutine(SendJob());
}

engine::Routine EventSender::SendJob() {
    co_await engine::WaitForSeconds{WaitDebounceTime};
    if (!IsReachable()) {
        _sendJobRoutine = {};
        co_return;
    }
    std::vector<Event> batch = std::move(_pendingEvents);
    _pendingEvents.clear();
    const bool hadStored = !_persistedEvents.empty();
    batch.insert(batch.end(), std::make_move_iterator(_persistedEvents.begin()),
                 std::make_move_iterator(_persistedEvents.end()));
    _persistedEvents.clear();
    if (hadStored) {
        // A storage file that cannot be emptied must not cost the batch: it is sent anyway, and
        // the file is rewritten by the next successful save.
        try {
            _eventStorage->SaveEvents(_persistedEvents);
        } catch (const std::exception& e) {
            LogOf(_platform).LogWarning(std::string("Event storage could not be emptied (") +
                                        e.what() + "); sending its events anyway");
        }
    }
    if (batch.empty())
        co_return;

    std::string body = Event::ToJson(batch);
    auto& routines = _world.Routines();
    std::erase_if(_postRoutines, [&](auto handle) { return !routines.IsAlive(handle); });
    _postRoutines.push_back(_mono->StartRoutine(PostBatch(std::move(batch), std::move(body))));
    _sendJobRoutine = {};
}

engine::Routine EventSender::PostBatch(std::vector<Event> batch, std::string body) {
    bool success = true;
    long code = 0;
    std::string error;
    QueryOptions options;
    options.Target = _deviceManager.GetDeviceTarget();
    co_await Query::POST(
        _world, _eventUrl, std::move(body), _xAppKey,
        [&](const QueryResult& result) {
            success = result.IsSuccess;
            code = result.ResponseCode;
            error = result.ErrorString.value_or("");
        },
        options);
    if (success)
        co_return;
    const std::string what = "Event batch of " + std::to_string(batch.size()) + " events ";
    if (code >= 400 && code < 500) {
        // The backend refuses this batch as it is: sending it again would fail the same way.
        LogOf(_platform).LogWarning(what + "refused by the event backend (" + error + "); dropped");
        co_return;
    }
    LogOf(_platform).Log(what + "not sent (" + error + "); stored for the next send");
    StoreInFront(std::move(batch));
}

}  // namespace KOZ::Kit::EventKit
