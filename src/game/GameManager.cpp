/*
 * Holds the one registered root of the game scene, through which static accessors hand out the
 * managers, the data store and the playing flag. Awake claims the registration, subscribes to the
 * coordinator and starts it; the Ready status runs the flow's Init, which calls back into this
 * root's Init for the store and the level hook and then loads the first level. From then on
 * LoadLevel and FinishLevel switch the playing flag, and OnEndScreenClosed saves. The flow manager
 * must therefore be set before Awake runs.
 */
#include "game/GameManager.h"

#include <stdexcept>

#include "ambiance/AmbianceManager.h"
#include "enemies/BulletPoolManager.h"
#include "game/EventsManager.h"
#include "game/FlowManager.h"
#include "game/GameLevelFlow.h"
#include "game/TweakableData.h"
#include "kits/basekit/devices/DeviceManager.h"
#include "kits/basekit/marketdistributions/MarketDistributionBehaviour.h"
#include "kits/basekit/utils/Precondition.h"
#include "level/CameraManager.h"
#include "level/GrassManager.h"
#include "level/LevelManager.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/Scene.h"
#include "platform/core/StaticState.h"
#include "player/PlayerController.h"
#include "template/DataManagerImpl.h"
#include "template/EventKitConfig.h"
#include "template/HapticManagerImpl.h"
#include "template/TemplateGraph.h"
#include "ui/UIManager.h"

using KOZ::PrototypeTemplate::DataManagerImpl;
using KOZ::PrototypeTemplate::EventKitConfig;
using KOZ::PrototypeTemplate::GameCoordinatorInitializationStatus;
using KOZ::PrototypeTemplate::HapticManagerImpl;
using KOZ::PrototypeTemplate::TemplateGraph;

namespace {

// Claimed by the first root whose Awake runs; read it through Instance, which also filters out a
// root that is about to be destroyed.
engine::Ref<GameManager> s_instance;

// The root lives as long as the game scene: a scene load starts with no registered root.
const bool s_registered = engine::StaticState::Register(
    "GameManager", [] { s_instance.Reset(); }, engine::StaticLifetime::Scene);

}  // namespace

GameManager::GameManager() : _levelFlow(std::make_unique<GameLevelFlow>()) {
    (void)s_registered;
}

// Defaulted here, where GameLevelFlow is a complete type, as std::unique_ptr needs in order to
// delete it.
GameManager::~GameManager() = default;

void GameManager::Awake() {
    GameManager* registered = Instance();
    if (registered == nullptr) {
        // Registered before the coordinator starts, because the first level load inside its Init
        // already goes through Root().
        s_instance = engine::Ref<GameManager>(this);
    } else if (registered != this) {
        // A duplicate leaves before it subscribes, so _subscribed stays false and its OnDestroy
        // does not touch the coordinator.
        GetScene().Destroy(GetGameObject());
        return;
    }

    TemplateGraph::Init();
    KOZ::PrototypeTemplate::IGameCoordinator& coordinator = TemplateGraph::GameCoordinator();
    // The subscription has to precede coordinator.Init, or the Ready report made during that call
    // would be missed and no level would load.
    coordinator.OnStatusChanged().Add(this, &GameManager::OnCoordinatorStatusChanged);
    _subscribed = true;

    // The coordinator reports Ready before Init returns, so the first level loads in here.
    const EventKitConfig config = EventKitConfig::GetPrototypeConfig(
        *this, TemplateGraph::DeviceManager(), TemplateGraph::MarketDistributionBehaviour(),
        PrototypeKey, IosStoreId);
    coordinator.Init(config);

    // Made only after the first level has loaded, so HapticManager() returns null during that load
    // and callers must check for it.
    _hapticManager = std::make_unique<HapticManagerImpl>(GetPlatform(), GetTime(),
                                                         TemplateGraph::DeviceManager(), true, true,
                                                         MinDelayBetweenHaptics);

    FindManagers();
}

void GameManager::OnDestroy() {
    // Only the level manager this root hooked is unhooked: a duplicate root that destroys itself
    // must leave the registered root's level running.
    if (auto* level = _hookedLevel.Get(); level != nullptr && level->Flow() == _levelFlow.get())
        level->SetFlow(nullptr);
    _hookedLevel.Reset();
    if (!_subscribed)
        return;
    // Cleared before the removal, so a second call returns above instead of unsubscribing twice.
    _subscribed = false;
    try {
        TemplateGraph::GameCoordinator().OnStatusChanged().Remove(
            this, &GameManager::OnCoordinatorStatusChanged);
    } catch (const std::runtime_error&) {
        // The graph has gone already, and its coordinator with it.
    }
}

void GameManager::OnCoordinatorStatusChanged(GameCoordinatorInitializationStatus status) {
    if (status != GameCoordinatorInitializationStatus::Ready)
        return;
    _flowManager->Init();
}

// Called by the flow during start-up. The lookup must precede ConnectManagers, which does nothing
// while the level manager is unset.
void GameManager::Init() {
    auto& application = engine::Platform::Require(GetPlatform().Application, "Application");
    _dataManager = std::make_unique<DataManagerImpl>(GameDataName, application, GetPlatform().Log);
    FindManagers();
    ConnectManagers();
}

// Fills only references that are still unset, so managers given through the setters win and
// repeated calls are harmless. The flow, events, bullet pool, camera and grass managers are not
// searched for and have to be set.
void GameManager::FindManagers() {
    // Looked up here as well as after the start-up, so that an unset character or interface
    // is found before the first level load needs it.
    if (!_playerController)
        _playerController = GetScene().FindObjectOfType<::PlayerController>();
    // The leading :: names the class, because inside GameManager the plain name means the static
    // accessor.
    if (!_uiManager)
        _uiManager = GetScene().FindObjectOfType<::UIManager>();
    if (!_levelManager)
        _levelManager = GetScene().FindObjectOfType<::LevelManager>();
    if (!_ambianceManager)
        _ambianceManager = GetScene().FindObjectOfType<::AmbianceManager>();
}

void GameManager::ConnectManagers() {
    if (auto* level = _levelManager.Get()) {
        level->SetFlow(_levelFlow.get());
        // Remembers which level manager got the flow, so that OnDestroy unhooks that one even if
        // SetLevelManager has since replaced _levelManager.
        _hookedLevel = *level;
    }
}

void GameManager::LoadLevel() {
    _isGamePlaying = true;
    _firstInputDone = false;
}

// Passes on only the first input after each LoadLevel: three inputs in one level give one
// OnFirstLevelInput call.
void GameManager::OnInput() {
    if (_firstInputDone)
        return;
    // Set before the interface is called, so an input raised from inside that call is ignored.
    _firstInputDone = true;
    UIManager().OnFirstLevelInput();
}

void GameManager::FinishLevel() {
    _isGamePlaying = false;
}

void GameManager::OnEndScreenClosed() {
    // Stands outside the try block, so a store that is missing because Init has not run is not
    // treated as a failed save.
    KOZ::Kit::BaseKit::Utils::Precondition::CheckNotNull(_dataManager.get());
    // A save that fails is logged and the game goes on (the store reports it for the run's
    // summary); whoever closed the end screen still loads the next level.
    try {
        _dataManager->SaveData();
    } catch (const std::exception& e) {
        // The platform's log is optional; without one a failed save passes silently here.
        if (GetPlatform().Log != nullptr)
            GetPlatform().Log->LogError(std::string("The game could not be saved: ") + e.what());
    }
}

void GameManager::SetTweakableData(std::shared_ptr<const ::TweakableData> tweakableData) {
    _tweakableData = std::move(tweakableData);
}

void GameManager::SetFlowManager(::FlowManager& flowManager) {
    _flowManager = flowManager;
}

void GameManager::SetPlayerController(::PlayerController& playerController) {
    _playerController = playerController;
}

void GameManager::SetUIManager(::UIManager& uiManager) {
    _uiManager = uiManager;
}

void GameManager::SetEventsManager(::EventsManager& eventsManager) {
    _eventsManager = eventsManager;
}

void GameManager::SetBulletPoolManager(::BulletPoolManager& bulletPoolManager) {
    _bulletPool = bulletPoolManager;
}

// Stores the reference without hooking the flow, which happens in Init, so the level manager
// should be set before that.
void GameManager::SetLevelManager(::LevelManager& levelManager) {
    _levelManager = levelManager;
}

void GameManager::SetCameraManager(::CameraManager& cameraManager) {
    _cameraManager = cameraManager;
}

void GameManager::SetGrassManager(::GrassManager& grassManager) {
    _grassManager = grassManager;
}

void GameManager::SetAmbianceManager(::AmbianceManager& ambianceManager) {
    _ambianceManager = ambianceManager;
}

// A root marked for destruction counts as absent, so a new root can claim the registration while
// the old one is still being removed.
GameManager* GameManager::Instance() {
    GameManager* root = s_instance.Get();
    if (root == nullptr || root->IsMarkedForDestroy())
        return nullptr;
    return root;
}

// For callers that cannot go on without a root: it throws where Instance returns null. The
// accessors that return references all pass through here.
GameManager& GameManager::Root() {
    if (GameManager* root = Instance())
        return *root;
    throw std::runtime_error("No GameManager is registered");
}

KOZ::PrototypeTemplate::IHapticManager* GameManager::HapticManager() {
    GameManager* root = Instance();
    return root != nullptr ? root->_hapticManager.get() : nullptr;
}

// The reference stays valid only while the data is held: replacing it through SetTweakableData may
// free the object.
const TweakableData& GameManager::TweakableData() {
    GameManager& root = Root();
    if (!root._tweakableData)
        throw std::runtime_error("GameManager has no TweakableData");
    return *root._tweakableData;
}

FlowManager& GameManager::FlowManager() {
    return *Root()._flowManager;
}

// Null without a root and also before Init has created the store, unlike the accessors that return
// references.
KOZ::PrototypeTemplate::IDataManager* GameManager::DataManager() {
    GameManager* root = Instance();
    return root != nullptr ? root->_dataManager.get() : nullptr;
}

PlayerController& GameManager::PlayerController() {
    return *Root()._playerController;
}

UIManager& GameManager::UIManager() {
    return *Root()._uiManager;
}

BulletPoolManager& GameManager::BulletPoolManager() {
    return *Root()._bulletPool;
}

EventsManager& GameManager::EventsManager() {
    return *Root()._eventsManager;
}

LevelManager& GameManager::LevelManger() {
    return *Root()._levelManager;
}

CameraManager& GameManager::CameraManager() {
    return *Root()._cameraManager;
}

GrassManager& GameManager::GrassManager() {
    return *Root()._grassManager;
}

// A null result means that the scene has no ambiance manager; a missing root still throws.
AmbianceManager* GameManager::AmbianceManager() {
    return Root()._ambianceManager.Get();
}

// Answers false rather than throwing when no root is registered, so routines can still ask while
// the scene is being torn down.
bool GameManager::IsGamePlaying() {
    GameManager* root = Instance();
    return root != nullptr && root->_isGamePlaying;
}
