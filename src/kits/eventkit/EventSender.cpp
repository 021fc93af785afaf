/*
 * Accepts events into a numbered list that is mirrored to a file, and posts the whole list as one
 * JSON batch. Initialize must come first; SendEvent then enriches an event, stores it and, when
 * online, restarts the waiting SendJob. After its wait, that job records the highest stored number
 * as in flight and starts PostBatch, whose answer either removes the events up to that number or
 * leaves them for a later job. Numbers rather than list positions tie an answer to its events,
 * because the list can grow and lose its oldest entries while a batch is out.
 */
#include "kits/eventkit/EventSender.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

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

// An empty clock falls back to the system clock, since calling an empty std::function throws.
EventSender::EventSender(engine::Component& mono,
                         const BaseKit::Devices::DeviceManager& deviceManager, UtcClock clock)
    : _mono(mono),
      _world(mono.GetWorld()),
      _platform(mono.GetPlatform()),
      _deviceManager(deviceManager),
      _clock(clock ? std::move(clock) : UtcClock(SystemUtcMillis)) {}

// The quit hook and both routines use this object, so they have to be gone before its members are.
// The component may have been destroyed first, hence the test on _mono.
EventSender::~EventSender() {
    if (_hasQuitHook && _platform.Application != nullptr) {
        _platform.Application->RemoveQuitHook(_quitHook);
    }
    if (engine::Component* mono = _mono.Get()) {
        mono->StopRoutine(_sendJobRoutine);
        mono->StopRoutine(_postRoutine);
    }
}

// A platform without a reachability service counts as online, so its events are sent rather than
// held back.
bool EventSender::IsReachable() const {
    return _platform.Reachability == nullptr || _platform.Reachability->IsReachable();
}

void EventSender::CheckInitialized() const {
    if (!_initialized)
        throw std::runtime_error(NotInitializedMessage);
}

// Sets _initialized only after StartAttribution, so an exception from there leaves the sender
// refusing events and lets Initialize be called again. A second attempt reloads the list and
// clears the numbers, which keeps the two parallel.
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
    _numbers.clear();
    // Numbers rise in list order, which SendJob and Forget rely on: three loaded events get 1, 2
    // and 3, and the next accepted one gets 4. Loading starts no send job; these events go out
    // with the first job a later SendEvent schedules.
    for (std::size_t i = 0; i < _persistedEvents.size(); ++i)
        _numbers.push_back(_nextNumber++);
    StartAttribution();
    if (!_prod)
        LogOf(_platform).Log("Game Event Sender URL: " + _eventUrl);
    _initialized = true;

    // The events are on disk already; the quit only retries a write that failed.
    _quitHook = application.AddQuitHook([this] {
        try {
            PersistPendingEvents();
        } catch (const std::exception& e) {
            LogOf(_platform).LogError(std::string("Pending events could not be stored: ") +
                                      e.what());
        }
    });
    _hasQuitHook = true;

    // Asked for only after _initialized is set, because the answer goes through SendEvent, which
    // throws before that.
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

// Needs _installationId and the developer key, so Initialize fills them in first. Both checks come
// before InitSdk, so a missing id or key throws before the SDK is initialized or started.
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
    // Compares pointers, not contents: two separate ConfigEventInterceptor objects would both be
    // kept, and the second one's "configs" would then make every SendEvent throw.
    if (std::find(_interceptors.begin(), _interceptors.end(), interceptor) == _interceptors.end()) {
        _interceptors.push_back(std::move(interceptor));
    }
}

void EventSender::SendEvent(const std::string& eventType, const std::string& eventValue) {
    CheckInitialized();
    // Read once, so that the "online" column and the decision to schedule a job agree. An event
    // accepted offline is only stored, and leaves with a job that a later online event starts.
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
    Store(std::move(event));
    if (online)
        ScheduleSendJob();
}

bool EventSender::IsBatchInFlight() const {
    // A post routine stopped from outside (its host's routines stopped) never reaches its
    // answer; its batch counts as unanswered and goes out again with the next send job.
    return _inFlightThrough != 0 && _world.Routines().IsAlive(_postRoutine);
}

std::vector<Event> EventSender::PendingEvents() const {
    std::vector<Event> pending;
    // Numbers start at 1, so with no batch in flight the 0 lets every stored event through. With 4
    // to 7 stored and a batch through 5, the result is 6 and 7.
    const std::uint64_t through = IsBatchInFlight() ? _inFlightThrough : 0;
    for (std::size_t i = 0; i < _persistedEvents.size(); ++i) {
        if (_numbers[i] > through)
            pending.push_back(_persistedEvents[i]);
    }
    return pending;
}

void EventSender::Store(Event event) {
    // At 300 events the oldest goes, even if the batch in flight carries it; the body of that
    // batch is already built. Say it carries 1 to 300 and event 301 pushes out 1: the answer then
    // removes 2 to 300 and keeps 301.
    if (_persistedEvents.size() >= MaximumNumberOfEventsPersisted) {
        _persistedEvents.erase(_persistedEvents.begin());
        _numbers.erase(_numbers.begin());
    }
    _persistedEvents.push_back(std::move(event));
    _numbers.push_back(_nextNumber++);
    Save();
    if (!_prod && !_fileBehind) {
        // Names the event once it is on disk (a development aid; no content is shown).
        const Event& stored = _persistedEvents.back();
        // std::get cannot fail here: the last event has just come from a builder, whose first
        // field is the "event_type" text.
        LogOf(_platform).Log(
            "Game Event stored: " + std::get<std::string>(stored.GetFields().front().second) + " " +
            stored.Fingerprint());
    }
}

// Counts the leading numbers up to the limit and cuts both lists by that length: with 4, 5, 6, 7
// stored and a limit of 5, two entries go. When the cap in Store has already dropped the whole
// batch, nothing is cut and the file is not rewritten.
void EventSender::Forget(std::uint64_t through) {
    std::size_t answered = 0;
    while (answered < _numbers.size() && _numbers[answered] <= through)
        ++answered;
    if (answered == 0)
        return;
    const auto end = static_cast<std::ptrdiff_t>(answered);
    _persistedEvents.erase(_persistedEvents.begin(), _persistedEvents.begin() + end);
    _numbers.erase(_numbers.begin(), _numbers.begin() + end);
    Save();
}

// Writes the whole list each time, so the next write that succeeds also makes up for those that
// failed.
void EventSender::Save() {
    try {
        _eventStorage->SaveEvents(_persistedEvents);
        _fileBehind = false;
    } catch (const std::exception& e) {
        _fileBehind = true;
        LogOf(_platform).LogError(std::string("Event storage could not be written (") + e.what() +
                                  "); " + std::to_string(_persistedEvents.size()) +
                                  " events are kept in memory until they are sent");
    }
}

// Stops only the job that is still waiting; a batch already posted goes on. The storage test lets
// this be called before Initialize.
void EventSender::PersistPendingEvents() {
    if (engine::Component* mono = _mono.Get())
        mono->StopRoutine(_sendJobRoutine);
    _sendJobRoutine = {};
    if (_eventStorage == nullptr)
        return;
    if (_fileBehind)
        Save();
    if (IsBatchInFlight()) {
        LogOf(_platform).Log(
            "An event batch is still unanswered; its events stay stored for the "
            "next run");
    }
}

void EventSender::ScheduleSendJob() {
    engine::Component& mono = *_mono;
    // Replacing the waiting job is the debounce. Online events at 0, 1 and 2 seconds end in one
    // job that wakes at about 3.5 and carries all three.
    if (_sendJobRoutine)
        mono.StopRoutine(_sendJobRoutine);
    _sendJobRoutine = mono.StartRoutine(SendJob());
}

engine::Routine EventSender::SendJob() {
    co_await engine::WaitForSeconds{WaitDebounceTime};
    // The wait is over, so the handle is dropped and a later ScheduleSendJob or
    // PersistPendingEvents has nothing to stop. Reachability is tested again because the
    // connection may have gone during the wait.
    _sendJobRoutine = {};
    if (!IsReachable())
        co_return;
    if (IsBatchInFlight()) {
        // One batch at a time keeps the backend's order and bounds what a kill can send twice.
        _sendAfterAnswer = true;
        co_return;
    }
    if (_persistedEvents.empty())
        co_return;
    // Set before the routine starts, because PostBatch resets it to 0 at its end; the other order
    // could leave a finished batch marked as out. The body is finished text, so events stored from
    // now on have higher numbers and are not in it.
    _inFlightThrough = _numbers.back();
    _postRoutine = _mono->StartRoutine(
        PostBatch(_inFlightThrough, _persistedEvents.size(), Event::ToJson(_persistedEvents)));
}

// Parameters are taken by value because a coroutine keeps its own copies across co_await, while a
// reference could dangle by then.
engine::Routine EventSender::PostBatch(std::uint64_t through, std::size_t count, std::string body) {
    bool success = true;
    long code = 0;
    std::string error;
    QueryOptions options;
    options.Target = _deviceManager.GetDeviceTarget();
    // The callback writes to locals by reference; they live in the coroutine frame, which outlasts
    // the suspension.
    co_await Query::POST(
        _world, _eventUrl, std::move(body), _xAppKey,
        [&](const QueryResult& result) {
            success = result.IsSuccess;
            code = result.ResponseCode;
            error = result.ErrorString.value_or("");
        },
        options);
    // Cleared before any new job is scheduled, so that job does not take this batch for one still
    // out.
    _inFlightThrough = 0;
    _postRoutine = {};
    const std::string what = "Event batch of " + std::to_string(count) + " events ";
    // Only 400 to 499 counts as a refusal: a failure with 404 drops the batch, one with 503 or 0
    // keeps it.
    const bool refused = !success && code >= 400 && code < 500;
    if (success || refused) {
        if (refused) {
            // The backend refuses this batch as it is: sending it again would fail the same way.
            LogOf(_platform).LogWarning(what + "refused by the event backend (" + error +
                                        "); dropped");
        }
        Forget(through);
        // Events that came while the batch was out go next.
        if (std::exchange(_sendAfterAnswer, false) && !_persistedEvents.empty())
            ScheduleSendJob();
        co_return;
    }
    // The events stay stored, in their place; the next send job carries them again, at once
    // when events came while this batch was out.
    LogOf(_platform).Log(what + "not sent (" + error + "); kept for the next send");
    // Only a job that found this batch out sets the flag. Without one, a failure starts no retry:
    // the events wait for the next one accepted online. A retry passes through the usual wait, so
    // repeated failures cannot follow each other without a pause.
    if (std::exchange(_sendAfterAnswer, false))
        ScheduleSendJob();
}

}  // namespace KOZ::Kit::EventKit
