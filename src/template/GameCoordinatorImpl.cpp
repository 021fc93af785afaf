/*
 * Turns the game's level calls into a life-cycle change, a change to the play clock and a log
 * line, and for a start or an end also an event and an analytics progression. Init comes first: it
 * keeps a copy of the configuration and builds the services that the later calls reach through
 * Tracker and Sender. The Send methods read the clock, write one JSON object, pass it to the
 * sender and log the same figures as text. Because they only read the clock, callers change it
 * before sending.
 */
#include "template/GameCoordinatorImpl.h"

#include <charconv>
#include <cstdio>

#include "kits/basekit/devices/DeviceManager.h"
#include "kits/basekit/logging/Logger.h"
#include "kits/eventkit/EventSender.h"
#include "kits/eventkit/sessions/Session.h"
#include "platform/core/Component.h"
#include "platform/core/Platform.h"
#include "platform/device/IAnalyticsSdk.h"
#include "platform/device/ISocialSdk.h"
#include "platform/json/JsonWriter.h"
#include "template/ProtoTimeManagerImpl.h"

namespace KOZ::PrototypeTemplate {

namespace {

// A number as the log writes it: the shortest text that reads back as the same float.
std::string LogNumber(float value) {
    // to_chars writes no terminating zero, so the string is built from the range up to res.ptr.
    // The value 0.1f gives "0.1".
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

// For log text only; the JSON payload gets the bool itself.
const char* LogBool(bool value) {
    return value ? "True" : "False";
}

}  // namespace

const LoggerSettings GameCoordinatorImpl::LogSettings("GameCoordinator",
                                                      glm::vec4(255.0f / 255.0f, 147.0f / 255.0f,
                                                                55.0f / 255.0f, 1.0f));

// Constructor and destructor are defined here because the header only forward-declares Session and
// IEventSender, and deleting them through unique_ptr needs the complete types.
GameCoordinatorImpl::GameCoordinatorImpl() = default;
GameCoordinatorImpl::~GameCoordinatorImpl() = default;

std::string GameCoordinatorImpl::ProgressionName(int levelId) {
    // Five digits besides the sign: printf's field width would count a minus sign as a digit.
    const long long id = levelId;
    // Widening to long long lets the lowest int be negated without overflow. Examples: 7 gives
    // "Level_00007", -7 gives "Level_-00007", and 123456 keeps its six digits as "Level_123456".
    // The longest result, a sign and ten digits, fits the buffer easily.
    char buf[32];
    std::snprintf(buf, sizeof buf, "Level_%s%05lld", id < 0 ? "-" : "", id < 0 ? -id : id);
    return buf;
}

// The field is set before the event is raised, so a subscriber that calls GetStatus sees the new
// value. ChangeLifeCycle keeps the same order.
void GameCoordinatorImpl::ChangeStatus(GameCoordinatorInitializationStatus status) {
    _gameCoordinatorInitializationStatus = status;
    _onStatusChanged.Invoke(status);
}

void GameCoordinatorImpl::ChangeLifeCycle(GameCoordinatorLifeCycle lifeCycle) {
    _gameCoordinatorLifeCycle = lifeCycle;
    _onGameLifeCycleChanged.Invoke(lifeCycle);
}

void GameCoordinatorImpl::Init(const EventKitConfig& config) {
    // Stored before anything else because the Send methods and the level calls read _config, not
    // the parameter.
    _config.emplace(config);
    ChangeStatus(GameCoordinatorInitializationStatus::Loading);

    engine::Component& mono = config.Mono();
    engine::Platform& platform = mono.GetPlatform();
    engine::Platform::Require(platform.Social, "Social").Init();
    engine::Platform::Require(platform.Analytics, "Analytics").Initialize();

    // The clock must exist before the application start event at the end of Init, which reads its
    // totals.
    _protoTimeManager = std::make_unique<ProtoTimeManagerImpl>(&mono);
    _protoTimeManager->StartTrackingAppTime();

    _session = std::make_unique<Session>(mono, config.DeviceManager(),
                                         SessionSettings::From(platform.Settings));
    _session->StartPing();

    // The sender is held locally until Initialize returns. If that throws, _eventSender is not
    // replaced by a half-prepared sender.
    auto sender = std::make_unique<Kit::EventKit::EventSender>(mono, config.DeviceManager());
    sender->Initialize(config.InstallationIdProvider(), config.Prod(), config.WwConfig(),
                       config.AttributionDevKey(), config.EventURL(), config.XAppKey(),
                       config.IosAppId());
    _eventSender = std::move(sender);
    if (config.DeviceManager().GetRuntimeType() == Kit::BaseKit::RuntimeType::Ios) {
        _eventSender->EnableTrackingTransparency(true);
    }

    // Needs the configuration, the clock and the sender, so it follows all three. Ready is raised
    // last, which lets a subscriber start a level straight from its handler; an exception earlier
    // in Init leaves the status at Loading.
    SendKozApplicationStartEvent();
    ChangeStatus(GameCoordinatorInitializationStatus::Ready);
}

// Throws instead of returning null, so level calls made before Init fail with a clear message.
// TimeManager() is the accessor that may return nullptr.
IProtoTimeManager& GameCoordinatorImpl::Tracker() const {
    if (!_protoTimeManager)
        throw std::logic_error("The game coordinator is not initialized");
    return *_protoTimeManager;
}

Kit::EventKit::IEventSender& GameCoordinatorImpl::Sender() const {
    if (!_eventSender)
        throw std::logic_error("The game coordinator is not initialized");
    return *_eventSender;
}

// The life-cycle event is raised first, then the level clock starts, and only then is the event
// built from the clock's totals.
void GameCoordinatorImpl::StartLevel(int levelId) {
    ChangeLifeCycle(GameCoordinatorLifeCycle::LevelStarted);
    Tracker().StartTrackingLevelTime();
    SendKozStartLevelEvent(levelId);
    engine::Platform::Require(_config->Mono().GetPlatform().Analytics, "Analytics")
        .AddProgressionEvent(engine::ProgressionStatus::Start, ProgressionName(levelId));
}

// The level clock is stopped before the event is built, so level_time is read from a clock that no
// longer runs.
void GameCoordinatorImpl::EndLevel(const GameReport& report) {
    ChangeLifeCycle(GameCoordinatorLifeCycle::LevelEnd);
    Tracker().StopTrackingLevelTime();
    SendKozEndLevelEvent(report);
    // Win maps to Complete and Lose to Fail; any other result is reported as Undefined.
    const auto status = report.Result == GameResultState::Win ? engine::ProgressionStatus::Complete
                        : report.Result == GameResultState::Lose
                            ? engine::ProgressionStatus::Fail
                            : engine::ProgressionStatus::Undefined;
    engine::Platform::Require(_config->Mono().GetPlatform().Analytics, "Analytics")
        .AddProgressionEvent(status, ProgressionName(report.LevelId));
}

// Pausing changes the life cycle and the clock but sends no event; the only other trace is a
// verbose log line.
void GameCoordinatorImpl::PauseLevel() {
    ChangeLifeCycle(GameCoordinatorLifeCycle::LevelPaused);
    Tracker().PauseTrackingLevelTime();
    Logger::Log("pause_level", LogLevel::Verbose, LogSettings);
}

// Resuming reports LevelStarted again, so a subscriber cannot tell a resume from a fresh start by
// the life cycle alone.
void GameCoordinatorImpl::ResumeLevel() {
    ChangeLifeCycle(GameCoordinatorLifeCycle::LevelStarted);
    Tracker().ResumeTrackingLevelTime();
    Logger::Log("resume_level", LogLevel::Verbose, LogSettings);
}

void GameCoordinatorImpl::SendKozApplicationStartEvent() {
    const auto& t = Tracker();
    engine::json::JsonWriter w(engine::json::FloatStyle::PlainDecimal);
    w.BeginObject();
    w.Key("app_key");
    w.Value(_config->PrototypeKey());
    w.Key("total_app_time");
    w.Value(t.TotalAppTime());
    w.Key("total_played_time");
    w.Value(t.TotalPlayedTime());
    w.EndObject();
    Sender().SendEvent("application_start", w.Str());
    Logger::Log("application_start = app_key : " + _config->PrototypeKey() + ", " +
                    "total_app_time : " + LogNumber(t.TotalAppTime()) + ", " +
                    "total_played_time : " + LogNumber(t.TotalPlayedTime()),
                LogLevel::Verbose, LogSettings);
}

// The payload carries the plain number, such as 7, while the progression report in StartLevel uses
// the padded name.
void GameCoordinatorImpl::SendKozStartLevelEvent(int levelId) {
    const auto& t = Tracker();
    engine::json::JsonWriter w(engine::json::FloatStyle::PlainDecimal);
    w.BeginObject();
    w.Key("app_key");
    w.Value(_config->PrototypeKey());
    w.Key("levelId");
    w.Value(levelId);
    w.Key("total_app_time");
    w.Value(t.TotalAppTime());
    w.Key("total_played_time");
    w.Value(t.TotalPlayedTime());
    w.EndObject();
    Sender().SendEvent("start_level", w.Str());
    Logger::Log("start_level = app_key : " + _config->PrototypeKey() + ", " +
                    "levelId : " + std::to_string(levelId) + ", " +
                    "total_app_time : " + LogNumber(t.TotalAppTime()) + ", " +
                    "total_played_time : " + LogNumber(t.TotalPlayedTime()),
                LogLevel::Verbose, LogSettings);
}

void GameCoordinatorImpl::SendKozEndLevelEvent(const GameReport& report) {
    const auto& t = Tracker();
    // Only Lose gives false; every other result is sent as true.
    const bool win = report.Result != GameResultState::Lose;
    engine::json::JsonWriter w(engine::json::FloatStyle::PlainDecimal);
    w.BeginObject();
    w.Key("app_key");
    w.Value(_config->PrototypeKey());
    w.Key("levelId");
    w.Value(report.LevelId);
    w.Key("win");
    w.Value(win);
    w.Key("total_app_time");
    w.Value(t.TotalAppTime());
    w.Key("total_played_time");
    w.Value(t.TotalPlayedTime());
    w.Key("level_time");
    w.Value(t.LevelTime());
    w.EndObject();
    Sender().SendEvent("end_level", w.Str());
    Logger::Log("end_level = app_key : " + _config->PrototypeKey() + ", " +
                    "levelId : " + std::to_string(report.LevelId) + ", " + "win : " + LogBool(win) +
                    ", " + "total_app_time : " + LogNumber(t.TotalAppTime()) + ", " +
                    "total_played_time : " + LogNumber(t.TotalPlayedTime()) + ", " +
                    "total_level_time : " + LogNumber(t.LevelTime()),
                LogLevel::Verbose, LogSettings);
}

}  // namespace KOZ::PrototypeTemplate
