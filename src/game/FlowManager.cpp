/*
 * Runs the level cycle by calling the managers in a set order, reaching them through the static
 * accessors of GameManager. Init prepares them and ends in the first LoadLevel; closing either end
 * window leads back into LoadLevel and then to a save.
 */
#include "game/FlowManager.h"

#include "ambiance/AmbianceManager.h"
#include "enemies/BulletPoolManager.h"
#include "enemies/EnemiesManager.h"
#include "game/EventsManager.h"
#include "game/GameManager.h"
#include "level/CameraManager.h"
#include "level/GrassManager.h"
#include "level/LevelManager.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

void FlowManager::Init() {
    // Must come first: it creates the data store that is dereferenced for the level manager below,
    // and hooks that manager to the flow.
    GameManager::Root().Init();
    GameManager::UIManager().Init();
    GameManager::BulletPoolManager().Init();
    GameManager::PlayerController().Init();
    GameManager::LevelManger().Init(*GameManager::DataManager());
    GameManager::GrassManager().Init(GameManager::PlayerController().GetGameObject());
    if (AmbianceManager* ambiance = GameManager::AmbianceManager())
        ambiance->Init();
    LoadLevel();
}

void FlowManager::LoadLevel() {
    // Raises the playing flag before the enemies load, since a sniper's watch that finds it down
    // ends at once.
    GameManager::Root().LoadLevel();
    EnemiesManager::LoadLevel();
    GameManager::LevelManger().LoadLevel();
    GameManager::UIManager().LoadLevel();
    GameManager::PlayerController().LoadLevel();
    GameManager::BulletPoolManager().LoadLevel();
    GameManager::CameraManager().LoadLevel();
    GameManager::GrassManager().LoadLevel();
    if (AmbianceManager* ambiance = GameManager::AmbianceManager())
        ambiance->LoadLevel(GameManager::LevelManger().LevelId());
    OnLoadLevel();
}

void FlowManager::ReachEndLevel(const glm::vec3& endPos) {
    // Play stops first, so the hook's listeners and the character's closing walk start with
    // IsGamePlaying already false.
    GameManager::Root().FinishLevel();
    GameManager::EventsManager().OnEndLevelReached();
    GameManager::PlayerController().ReachedEndLevel(endPos);
}

void FlowManager::Win() {
    GameManager::UIManager().Win();
}

void FlowManager::Lose() {
    GameManager::Root().FinishLevel();
    GameManager::UIManager().Lose();
}

void FlowManager::OnWinWindowClosed() {
    GameManager::LevelManger().LevelUp();
    LoadLevel();
    GameManager::Root().OnEndScreenClosed();
}

void FlowManager::OnLoseWindowClosed() {
    LoadLevel();
    GameManager::Root().OnEndScreenClosed();
}
