/*
 * Forwards each request to the registered root or to a manager it hands out, looked up anew at
 * every call, so nothing is cached here. With no root registered, IsGamePlaying answers false
 * while the other calls throw.
 */
#include "game/GameLevelFlow.h"

#include "game/FlowManager.h"
#include "game/GameManager.h"
#include "platform/core/Transform.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

bool GameLevelFlow::IsGamePlaying() const {
    return GameManager::IsGamePlaying();
}

float GameLevelFlow::CharacterZ() const {
    return GameManager::PlayerController().GetTransform().Position().z;
}

void GameLevelFlow::InitLevelUI(KOZ::PrototypeTemplate::ILevel& level) {
    GameManager::UIManager().InitLevelUI(level);
}

void GameLevelFlow::ReachEndLevel(const glm::vec3& endPosition) {
    GameManager::FlowManager().ReachEndLevel(endPosition);
}

void GameLevelFlow::OnEndScreenClosed() {
    GameManager::Root().OnEndScreenClosed();
}

void GameLevelFlow::LoadLevel() {
    GameManager::FlowManager().LoadLevel();
}
