// The game coordinator as the game sees it: a start-up handshake (Idle, Loading, Ready) and the
// level life cycle the game reports, turned into analytics events and play-time tracking.
#pragma once

#include "platform/core/Event.h"

namespace KOZ::PrototypeTemplate {

enum class GameCoordinatorInitializationStatus { Idle = 0, Loading = 1, Ready = 2 };
enum class GameCoordinatorLifeCycle { Idle = 0, LevelStarted = 1, LevelEnd = 2, LevelPaused = 3 };
enum class GameResultState { Undefined = 0, Win = 1, Lose = 2 };

/// Subscribers to status changes, called in subscription order.
using GameCoordinatorInitializationStatusEvents =
    engine::Event<GameCoordinatorInitializationStatus>;
/// Subscribers to life cycle changes, called in subscription order.
using GameCoordinatorLifeCycleEvents = engine::Event<GameCoordinatorLifeCycle>;

/// The outcome of one level.
class GameReport {
public:
    GameReport(int levelId, float score, GameResultState result)
        : LevelId(levelId), Score(score), Result(result) {}

    const int LevelId;
    const float Score;  ///< carried, not sent
    const GameResultState Result;
};

class EventKitConfig;

class IGameCoordinator {
public:
    virtual ~IGameCoordinator() = default;

    virtual GameCoordinatorInitializationStatusEvents& OnStatusChanged() = 0;
    virtual GameCoordinatorLifeCycleEvents& OnGameLifeCycleChanged() = 0;
    virtual GameCoordinatorInitializationStatus GetStatus() const = 0;
    virtual GameCoordinatorLifeCycle GetLifeCycle() const = 0;
    /// The start-up: Loading, the analytics services, the application start event, Ready.
    virtual void Init(const EventKitConfig& config) = 0;
    virtual void StartLevel(int levelId) = 0;
    virtual void EndLevel(const GameReport& report) = 0;
    virtual void PauseLevel() = 0;
    virtual void ResumeLevel() = 0;
};

}  // namespace KOZ::PrototypeTemplate
