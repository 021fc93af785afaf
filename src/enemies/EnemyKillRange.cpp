/*
 * Sizes an enemy's melee sphere from the tuning and passes a dash hit on as a slammed death; until
 * Init binds an enemy, GetKilled does nothing.
 */
#include "enemies/EnemyKillRange.h"

#include "enemies/EnemyBehavior.h"
#include "game/GameManager.h"
#include "game/TweakableData.h"
#include "platform/core/GameObject.h"
#include "platform/physics/SphereCollider.h"

void EnemyKillRange::Init(EnemyBehavior& enemy) {
    _enemyBehavior = enemy;
    if (!_sphereCollider)
        _sphereCollider = GetGameObject().GetComponent<engine::SphereCollider>();
    // With no sphere found, only the sizing is skipped: the enemy is already bound, so GetKilled
    // still reaches it.
    if (engine::SphereCollider* sphere = _sphereCollider.Get())
        sphere->SetRadius(GameManager::TweakableData().EnemyKillRange());
}

void EnemyKillRange::GetKilled() {
    if (EnemyBehavior* enemy = _enemyBehavior.Get())
        enemy->Die(true);
}
