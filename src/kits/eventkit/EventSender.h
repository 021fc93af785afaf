// Sends analytics events: enriches each with installation, time, connectivity, device and
// attribution facts and the columns of its interceptors, then stores it in the storage file before
// SendEvent returns. While online, a debounced send job posts every stored event as one batch,
// oldest first; the events leave the file only when the backend has answered that batch (2xx, or
// a 4xx that drops it with a warning). A batch that fails for a reason a later try can cure stays
// where it is, so a kill or a quit at any moment loses no accepted event: at most the batch in
// flight is sent again by the next run. One batch is in flight at a time, so the backend gets the
// events in the order they were accepted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kits/basekit/devices/DeviceManager.h"
#include "kits/eventkit/Event.h"
#include "kits/eventkit/EventInterceptor.h"
#include "kits/eventkit/EventStorage.h"
#include "kits/eventkit/IEventSender.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace engine {
class World;
struct Platform;
}  // namespace engine

namespace KOZ::Kit::EventKit {

class EventSender final : public IEventSender {
public:
    static constexpr std::size_t MaximumNumberOfEventsPersisted = 300;
    /// Seconds of quiet (game time) after the last queued event before a batch goes out.
    static constexpr float SendJobDebounceTime = 1.5f;
    /// The wait every send job makes, in seconds of game time.
    static constexpr float WaitDebounceTime = 1.5f;
    static constexpr const char* VendorId = "android-vendor-id";
    static constexpr const char* NotInitializedMessage =
        "Game Event Sender is not yet initialized, please call `initialize()` before any other "
        "call";
    static constexpr const char* InitializedTwiceMessage = "Initialize can't be called twice";

    /// Milliseconds since 1970-01-01 00:00:00 UTC, for "local_ts_millis".
    using UtcClock = std::function<std::int64_t()>;
    /// The system clock, truncated to whole milliseconds.
    static std::int64_t SystemUtcMillis();

    /// `mono` runs the send job and the posts; its World, whose platform services the sender
    /// uses, and `deviceManager` must outlive the sender. Nothing happens until Initialize.
    EventSender(engine::Component& mono, const BaseKit::Devices::DeviceManager& deviceManager,
                UtcClock clock = SystemUtcMillis);
    /// Stops the sender's routines and removes its quit hook.
    ~EventSender() override;
    EventSender(const EventSender&) = delete;
    EventSender& operator=(const EventSender&) = delete;

    /// Loads the stored events, starts the attribution SDK, then asks for the advertising
    /// identifier and sends it as an "advertising_id" event when it comes. Throws
    /// std::runtime_error "Initialize can't be called twice" when initialized; a missing package
    /// identifier (std::runtime_error) or developer key (std::invalid_argument) leaves the sender
    /// uninitialized.
    void Initialize(const BaseKit::InstallationIdProvider& installationIdProvider, bool prod,
                    bool wwConfig, std::string attributionDevKey, std::string eventUrl,
                    std::string xAppKey, std::string iOSAppId) override;
    /// There is no tracking consent prompt here: logs a warning either way.
    void EnableTrackingTransparency(bool enabled) override;
    /// Throws std::runtime_error NotInitializedMessage before Initialize. An interceptor's error
    /// propagates and the event is neither queued nor stored. The event is in the storage file
    /// when this returns; a storage file that cannot be written is logged as an error and the
    /// event is kept in memory until it is sent (the file is tried again with every change).
    void SendEvent(const std::string& eventType, const std::string& eventValue) override;
    /// Adds an interceptor at the end, unless it is in the list already. Throws before
    /// Initialize, and "Object is null" for an empty pointer.
    void AddInterceptor(std::shared_ptr<EventInterceptor> interceptor);

    /// The identifier of the provider given to Initialize.
    const std::string& InstallationId() const { return _installationId; }
    bool IsInitialized() const { return _initialized; }
    /// Stored events that no batch in flight carries, oldest first: the next send job's batch.
    std::vector<Event> PendingEvents() const;
    /// Events kept in the storage file, oldest first: every accepted event the backend has not
    /// answered yet, those of the batch in flight included.
    const std::vector<Event>& PersistedEvents() const { return _persistedEvents; }
    /// True while a batch is posted and not answered.
    bool IsBatchInFlight() const;

    /// Stops the waiting send job and writes the storage file if an earlier write failed (the
    /// quit hook does this; the events themselves are on disk already).
    void PersistPendingEvents();

private:
    bool IsReachable() const;
    void CheckInitialized() const;
    void StartAttribution();
    /// Appends an accepted event to the stored ones, dropping the oldest beyond the maximum, and
    /// writes the file.
    void Store(Event event);
    /// Removes the stored events numbered up to `through` (those of an answered batch).
    void Forget(std::uint64_t through);
    /// Writes the stored events; a failure is logged and leaves the file behind the memory.
    void Save();
    void ScheduleSendJob();
    engine::Routine SendJob();
    engine::Routine PostBatch(std::uint64_t through, std::size_t count, std::string body);
    void OnAdvertisingId(const std::string& advertisingId);

    std::string _attributionDevKey;
    std::string _eventUrl;
    std::string _xAppKey;
    std::string _iOSAppId;
    engine::Ref<engine::Component> _mono;
    engine::World& _world;
    engine::Platform& _platform;
    const BaseKit::Devices::DeviceManager& _deviceManager;
    std::string _installationId;
    std::unique_ptr<EventStorage> _eventStorage;
    std::vector<Event> _persistedEvents;
    /// The acceptance number of each stored event (memory only; a run numbers its loaded events
    /// from 1), parallel to _persistedEvents.
    std::vector<std::uint64_t> _numbers;
    std::uint64_t _nextNumber = 1;
    /// The batch in flight carries every stored event numbered up to this; 0: none in flight.
    std::uint64_t _inFlightThrough = 0;
    /// A send job found a batch in flight: send again once it is answered.
    bool _sendAfterAnswer = false;
    /// The last write of the storage file failed; the memory holds what it should.
    bool _fileBehind = false;
    engine::RoutineHandle _sendJobRoutine;
    engine::RoutineHandle _postRoutine;
    UtcClock _clock;
    std::vector<std::shared_ptr<EventInterceptor>> _interceptors;
    bool _initialized = false;
    bool _prod = false;
    bool _wwConfig = true;
    engine::EventToken _quitHook{};
    bool _hasQuitHook = false;
    /// Expires with the sender, so that a late advertising identifier is ignored.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace KOZ::Kit::EventKit
