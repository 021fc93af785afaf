#include "enemies/EnemyShooter.h"

#include <vector>

#include <glm/geometric.hpp>

#include "enemies/BulletPoolManager.h"
#include "game/GameManager.h"
#include "game/TweakableData.h"
#include "platform/animation/Animator.h"
#include "platform/core/Transform.h"
#include "platform/render/Renderer.h"
#include "player/PlayerController.h"

namespace {
/// Aimed at without a character in the open lane: one unit back along the track, the side the
/// character comes from.
constexpr glm::vec3 StraightBackOffset{0.0f, 0.0f, -1.0f};
}  // namespace

void EnemyShooter::Awake() {
    _shootParameter = engine::Animator::StringToHash("IsShooting");
    EnemyBehavior::Awake();
}

void EnemyShooter::Init() {
    _player = GameManager::PlayerController().GetTransform();
    _minShootDistance = GameManager::TweakableData().MinEnemyShooterDistanceToBeShot();
    if (const engine::Renderer* body = _rend.Get())
        _deadSlots.assign(body->MaterialCount(), _deadMat);
    EnemyBehavior::Init();
}

void EnemyShooter::LoadLevel() {
    EnemyBehavior::LoadLevel();
    _isShooting = false;
    StartRoutine(WatchRoutine());
}

void EnemyShooter::Die(bool slammed) {
    if (!IsAlive())
        return;
    EnemyBehavior::Die(slammed);
    _isShooting = false;
    Stop(_hurtFeedbacks);
    if (engine::Renderer* body = _rend.Get()) {
        // Made again only if the body's slots or the dead material changed since initialization.
        if (_deadSlots.size() != body->MaterialCount() ||
            (!_deadSlots.empty() && _deadSlots.front() != _deadMat)) {
            _deadSlots.assign(body->MaterialCount(), _deadMat);
        }
        body->SetSharedMaterials(std::move(_deadSlots));
    }
}

engine::Routine EnemyShooter::WatchRoutine() {
    co_await NoticePlayer(_player, _burst.InitialTimeToAttack);
    StartRoutine(ShootRoutine());
}

engine::Routine EnemyShooter::ShootRoutine() {
    const float shotWait = 1.0f / _burst.ShootFrequency;
    for (;;) {
        // Checked only between bursts: a burst that has begun is fired to its end.
        const engine::Transform* player = _player.Get();
        if (!GameManager::IsGamePlaying() || !IsAlive() || player == nullptr ||
            player->Position().z >= GetTransform().Position().z) {
            co_return;
        }
        SetBool(_shootParameter, true);
        _isShooting = true;
        for (int count = 0; count < _burst.NbBulletsInPattern; ++count) {
            co_await engine::WaitForSeconds{shotWait};
            Shoot();
        }
        SetBool(_shootParameter, false);
        _isShooting = false;
        co_await engine::WaitForSeconds{_burst.TimeBetweenPatterns};
    }
}

void EnemyShooter::Shoot() {
    const engine::Transform* player = _player.Get();
    if (player == nullptr)
        return;
    const glm::vec3 position = GetTransform().Position();
    const glm::vec3 playerPosition = player->Position();
    if (glm::distance(playerPosition, position) < _minShootDistance)
        return;
    if (engine::ParticleSystem* flash = _shootParticles.Get())
        flash->Play();

    const bool atCharacter = playerPosition.x < 0.0f;
    _aimTarget = atCharacter ? playerPosition : position + StraightBackOffset;
    glm::vec3 direction = _aimTarget - position;
    // Only a character standing exactly on the shooter gives no direction (with a minimum
    // distance of 0); a NaN flight would poison the physics, so it goes straight back.
    const float length = glm::length(direction);
    direction = length > 0.0f ? direction / length : StraightBackOffset;

    Bullet::Pool& pool = GameManager::BulletPoolManager().EnemyBulletPool();
    const engine::Transform* muzzle = _bulletStartPos.Get();
    const glm::vec3 start = muzzle != nullptr ? muzzle->Position() : position;
    pool.Pick().LaunchBullet(_burst.BulletSpeed, _burst.BulletStopDistance, start, direction, pool,
                             GetTransform());
    ShotTarget target;
    target.HasTarget = atCharacter;
    target.AtCharacter = atCharacter;
    CombatEvents::OnShot()(Shooter::ShooterEnemy, target, start);
}
