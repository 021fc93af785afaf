#include "player/PlayerShootingBehavior.h"

#include <glm/geometric.hpp>

#include "enemies/Bullet.h"
#include "enemies/BulletPoolManager.h"
#include "enemies/CombatEvents.h"
#include "enemies/EnemiesManager.h"
#include "enemies/EnemyBehavior.h"
#include "game/GameManager.h"
#include "game/TweakableData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/ParticleSystem.h"

void PlayerShootingBehavior::Init() {
    const TweakableData& tuning = GameManager::TweakableData();
    _shootFrequency = tuning.PlayerShootFrequency();
    _bulletSpeed = tuning.PlayerBulletSpeed();
    _bulletDistance = tuning.BulletStopDistance();
}

void PlayerShootingBehavior::StartShooting() {
    if (_isShooting)
        return;
    _isShooting = true;
    // A routine left waiting by Reset would wake up to a set flag and fire beside the new one,
    // doubling the rate; only the newest routine may shoot.
    StopRoutine(_shootCrt);
    _shootCrt = StartRoutine(ShootRoutine());
}

void PlayerShootingBehavior::StopShooting() {
    if (!_isShooting)
        return;
    StopRoutine(_shootCrt);
    _shootCrt = {};
    _isShooting = false;
}

void PlayerShootingBehavior::Reset() {
    _isShooting = false;
}

engine::Routine PlayerShootingBehavior::ShootRoutine() {
    while (_isShooting) {
        Shoot();
        co_await engine::WaitForSeconds{1.0f / _shootFrequency};
    }
}

void PlayerShootingBehavior::Shoot() {
    if (engine::ParticleSystem* flash = _shootParticles.Get())
        flash->Play();

    const glm::vec3 position = GetTransform().Position();
    EnemyBehavior* enemy = EnemiesManager::GetClosestEnemy(position.z);
    _closestEnemy = enemy;

    ShotTarget target;
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    if (enemy != nullptr) {
        const glm::vec3 enemyPosition = enemy->GetTransform().Position();
        // Too close to aim at: the flash alone, and the rhythm goes on.
        if (glm::distance(enemyPosition, position) <= MinTargetDistance)
            return;
        // Not normalized: the bullet only takes it as its facing.
        direction = enemyPosition - position;
        target.HasTarget = true;
        target.Enemy = enemy->Kind();
    }
    _shootDirection = direction;

    const engine::Transform* muzzle = _bulletStartPos.Get();
    const glm::vec3 start = muzzle != nullptr ? muzzle->Position() : position;
    Bullet::Pool& pool = GameManager::BulletPoolManager().PlayerBulletPool();
    pool.Pick().LaunchBullet(_bulletSpeed, _bulletDistance, start, direction, pool, GetTransform());
    CombatEvents::OnShot()(Shooter::Character, target, start);
}

EnemyBehavior* PlayerShootingBehavior::ClosestEnemy() const {
    return _closestEnemy.Get();
}
