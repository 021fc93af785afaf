// The game's composition root: holds the references to the game's managers and the tuning
// values, gives every other part static access to them, starts the template's service graph and
// coordinator, and hands over to the FlowManager once the coordinator is ready.
//
// Set the references before the root awakes (inside a scene build, where Awake waits for the
// whole scene, or on an object switched on afterwards), and create the root after the template
// graph and the managers it starts.
#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "template/IGameCoordinator.h"

namespace KOZ::PrototypeTemplate {
class IDataManager;
class IHapticManager;
}  // namespace KOZ::PrototypeTemplate

class AmbianceManager;
class BulletPoolManager;
class CameraManager;
class EventsManager;
class FlowManager;
class GameLevelFlow;
class GrassManager;
class LevelManager;
class PlayerController;
class TweakableData;
class UIManager;

class GameManager final : public engine::Component {
public:
    /// Name of the game's data store (file "quorvane_game_data.data").
    static constexpr const char* GameDataName = "quorvane_game_data";
    /// The game key given to the coordinator's configuration.
    static constexpr const char* PrototypeKey = "quorvane";
    /// The iOS store id given to the coordinator's configuration.
    static constexpr const char* IosStoreId = "7302615940";
    /// Seconds between two haptics of the same kind.
    static constexpr float MinDelayBetweenHaptics = 0.2f;

    GameManager();
    ~GameManager() override;

    /// The start-up: the singleton rule, the template graph, the coordinator (whose Ready runs
    /// the whole first level load inside this call), the haptic manager, the look-ups.
    void Awake() override;
    void OnDestroy() override;

    /// The coordinator's status changes; only Ready acts (FlowManager::Init).
    void OnCoordinatorStatusChanged(
        KOZ::PrototypeTemplate::GameCoordinatorInitializationStatus status);
    /// Creates the game's data store, finds the managers that were not set and hands the flow
    /// to the level manager.
    void Init();
    /// A level starts: playing, first input not yet done.
    void LoadLevel();
    /// The character holds the screen during play (every such frame): the first time in a level
    /// the interface is told (the tutorial closes).
    void OnInput();
    /// The level is over (end reached or character dead).
    void FinishLevel();
    /// An end-of-level window has closed and the next level has loaded: the store is written.
    void OnEndScreenClosed();

    // --- static access (the registered root) ---
    /// The registered root, or nullptr.
    static GameManager* Instance();
    /// The registered root; std::runtime_error when there is none.
    static GameManager& Root();
    /// nullptr until the root's start-up has created it (after the first level load).
    static KOZ::PrototypeTemplate::IHapticManager* HapticManager();
    static const ::TweakableData& TweakableData();
    static ::FlowManager& FlowManager();
    /// nullptr until GameManager::Init.
    static KOZ::PrototypeTemplate::IDataManager* DataManager();
    static ::PlayerController& PlayerController();
    static ::UIManager& UIManager();
    static ::BulletPoolManager& BulletPoolManager();
    static ::EventsManager& EventsManager();
    static ::LevelManager& LevelManger();
    static ::CameraManager& CameraManager();
    static ::GrassManager& GrassManager();
    /// The level ambiance; nullptr in a scene without one (scenes built for tests).
    static ::AmbianceManager* AmbianceManager();
    /// A level is being played (false without a root).
    static bool IsGamePlaying();
    /// The first hold of the screen in this level has been reported.
    bool FirstInputDone() const { return _firstInputDone; }

    // --- authored references ---
    void SetTweakableData(std::shared_ptr<const ::TweakableData> tweakableData);
    void SetFlowManager(::FlowManager& flowManager);
    /// Looked up in the scene when unset.
    void SetPlayerController(::PlayerController& playerController);
    /// Looked up in the scene when unset.
    void SetUIManager(::UIManager& uiManager);
    void SetEventsManager(::EventsManager& eventsManager);
    void SetBulletPoolManager(::BulletPoolManager& bulletPoolManager);
    /// Looked up in the scene when unset.
    void SetLevelManager(::LevelManager& levelManager);
    void SetCameraManager(::CameraManager& cameraManager);
    void SetGrassManager(::GrassManager& grassManager);
    /// Looked up in the scene when unset.
    void SetAmbianceManager(::AmbianceManager& ambianceManager);

private:
    /// Fills the unset references that may be looked up.
    void FindManagers();
    /// Hands the flow to the level manager.
    void ConnectManagers();

    std::shared_ptr<const ::TweakableData> _tweakableData;
    engine::Ref<::FlowManager> _flowManager;
    engine::Ref<::PlayerController> _playerController;
    engine::Ref<::UIManager> _uiManager;
    engine::Ref<::EventsManager> _eventsManager;
    engine::Ref<::BulletPoolManager> _bulletPool;
    engine::Ref<::LevelManager> _levelManager;
    engine::Ref<::CameraManager> _cameraManager;
    engine::Ref<::GrassManager> _grassManager;
    engine::Ref<::AmbianceManager> _ambianceManager;
    bool _isGamePlaying = false;
    bool _firstInputDone = false;
    std::unique_ptr<KOZ::PrototypeTemplate::IHapticManager> _hapticManager;
    std::unique_ptr<KOZ::PrototypeTemplate::IDataManager> _dataManager;
    std::unique_ptr<GameLevelFlow> _levelFlow;
    engine::Ref<::LevelManager> _hookedLevel;  ///< the level manager given _levelFlow
    bool _subscribed = false;  ///< OnCoordinatorStatusChanged is in the coordinator's event
};
