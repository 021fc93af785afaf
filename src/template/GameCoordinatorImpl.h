// The game coordinator: reports Loading, starts the SDKs, play-time tracking, the session pings
// and the event sender, sends the application start event and reports Ready; then turns the
// game's level reports into events, progression reports and play-time changes.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kits/basekit/logging/LoggerSettings.h"
#include "template/EventKitConfig.h"
#include "template/IGameCoordinator.h"
#include "template/IProtoTimeManager.h"

namespace KOZ::Kit::EventKit {
class IEventSender;
}

namespace KOZ::PrototypeTemplate {

class Session;

class GameCoordinatorImpl final : public IGameCoordinator {
public:
    /// Tag "GameCoordinator", orange.
    static const LoggerSettings LogSettings;

    GameCoordinatorImpl();
    ~GameCoordinatorImpl() override;

    GameCoordinatorInitializationStatusEvents& OnStatusChanged() override {
        return _onStatusChanged;
    }
    GameCoordinatorLifeCycleEvents& OnGameLifeCycleChanged() override {
        return _onGameLifeCycleChanged;
    }
    GameCoordinatorInitializationStatus GetStatus() const override {
        return _gameCoordinatorInitializationStatus;
    }
    GameCoordinatorLifeCycle GetLifeCycle() const override { return _gameCoordinatorLifeCycle; }
    void Init(const EventKitConfig& config) override;
    void StartLevel(int levelId) override;
    void EndLevel(const GameReport& report) override;
    void PauseLevel() override;
    void ResumeLevel() override;

    /// The services made by Init (nullptr before).
    IProtoTimeManager* TimeManager() const { return _protoTimeManager.get(); }
    Kit::EventKit::IEventSender* EventSender() const { return _eventSender.get(); }

    /// "Level_" and the id with at least five digits.
    static std::string ProgressionName(int levelId);

private:
    void ChangeStatus(GameCoordinatorInitializationStatus status);
    void ChangeLifeCycle(GameCoordinatorLifeCycle lifeCycle);
    void SendKozApplicationStartEvent();
    void SendKozStartLevelEvent(int levelId);
    void SendKozEndLevelEvent(const GameReport& report);
    IProtoTimeManager& Tracker() const;
    Kit::EventKit::IEventSender& Sender() const;

    GameCoordinatorInitializationStatusEvents _onStatusChanged;
    GameCoordinatorLifeCycleEvents _onGameLifeCycleChanged;
    GameCoordinatorInitializationStatus _gameCoordinatorInitializationStatus =
        GameCoordinatorInitializationStatus::Idle;
    GameCoordinatorLifeCycle _gameCoordinatorLifeCycle = GameCoordinatorLifeCycle::Idle;
    std::unique_ptr<IProtoTimeManager> _protoTimeManager;
    std::unique_ptr<Kit::EventKit::IEventSender> _eventSender;
    std::optional<EventKitConfig> _config;
    std::unique_ptr<Session> _session;
};

}  // namespace KOZ::PrototypeTemplate
