/*
 * Turns a trigger contact with an object tagged Player into a punch by the bound bearer, or
 * nothing when no bearer is referenced.
 */
#include "enemies/Shield.h"

#include "enemies/EnemyShield.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace {
constexpr const char* PlayerTag = "Player";
}

void Shield::Init(EnemyShield& enemy) {
    _enemy = enemy;
}

void Shield::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetGameObject().CompareTag(PlayerTag))
        return;
    if (EnemyShield* enemy = _enemy.Get())
        enemy->PunchPlayer();
}
