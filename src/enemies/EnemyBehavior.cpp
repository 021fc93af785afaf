/*
 * Runs the life of an enemy: waking records its start state, a reset restores that state and
 * registers it, bullets take life, and death throws the body, drops loot and reports the kill.
 * Awake calls Init, which calls LoadLevel, so the first life starts through the same reset as a
 * later one. The _alive flag gates hits and death, and the registry lists the enemy from its reset
 * until it dies.
 */
#include "enemies/EnemyBehavior.h"

#include <glm/geometric.hpp>

#include "enemies/BulletPoolManager.h"
#include "enemies/EnemiesManager.h"
#include "enemies/EnemyKillRange.h"
#include "game/GameManager.h"
#include "game/TweakableData.h"
#include "platform/animation/Animator.h"
#include "platform/animation/Feedbacks.h"
#include "platform/core/GameObject.h"
#include "platform/core/Platform.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/tween/Tweens.h"
#include "ui/HealthBar.h"

namespace {
constexpr const char* PlayerBulletTag = "BulletPlayer";
}

EnemyBehavior::EnemyBehavior() = default;
EnemyBehavior::~EnemyBehavior() = default;

// To be called before Awake, which already uses these. Each use checks for null, so an enemy may
// lack some of the parts.
void EnemyBehavior::SetReferences(const References& references) {
    _animator = references.Animator;
    _alertFeedbacks = references.AlertFeedbacks;
    _rend = references.Renderer;
    _collider = references.Collider;
    _rb = references.Rigidbody;
    _healthBar = references.Bar;
    _hurtFeedbacks = references.HurtFeedbacks;
    _dieFeedbacks = references.DieFeedbacks;
    _enemyKillRange = references.KillRange;
}

void EnemyBehavior::Awake() {
    _dieParameter = engine::Animator::StringToHash("Die");
    try {
        Init();
    } catch (...) {
        // A refused enemy leaves no kill sphere that a dash could aim at.
        if (EnemyKillRange* range = _enemyKillRange.Get())
            range->GetGameObject().SetActive(false);
        throw;
    }
    // Linked only after Init has succeeded, so the kill range does not get an enemy that was
    // refused.
    if (EnemyKillRange* range = _enemyKillRange.Get())
        range->Init(*this);
}

void EnemyBehavior::Init() {
    _isInit = true;
    // The loot is made ahead and kept switched off, so a death only has to place it and switch it
    // on. The _readyLoot test keeps a repeated Init from making a second one.
    if (_settings.HasLoot && _loot.IsValid() && !_readyLoot) {
        engine::GameObject& loot = GetScene().Instantiate(_loot, GetTransform().Position(),
                                                          glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        loot.SetActive(false);
        _readyLoot = loot;
    }
    if (engine::Renderer* renderer = _rend.Get())
        _initMat = renderer->SharedMaterial();
    // Recorded before LoadLevel, which writes both back to the transform.
    _initRot = GetTransform().EulerAngles();
    _initPos = GetTransform().Position();
    LoadLevel();
}

void EnemyBehavior::LoadLevel() {
    // Undoes Die, which hands the body over to physics.
    if (engine::Rigidbody* rb = _rb.Get())
        rb->SetIsKinematic(true);
    if (engine::Collider* collider = _collider.Get())
        collider->SetEnabled(true);
    if (_settings.HasLife) {
        if (HealthBar* bar = _healthBar.Get()) {
            bar->GetGameObject().SetActive(true);
            bar->UpdateValue(1.0f, false);
        }
    }
    if (engine::Animator* animator = _animator.Get())
        animator->Rebind();
    _alive = true;
    _diedSlammed = false;
    if (engine::Renderer* renderer = _rend.Get())
        renderer->SetSharedMaterial(_initMat);
    GetTransform().SetEulerAngles(_initRot);
    GetTransform().SetPosition(_initPos);
    _currentLife = _settings.EnemyLife;
    if (EnemyKillRange* range = _enemyKillRange.Get())
        range->GetGameObject().SetActive(true);
    // AddEnemy appends without looking for duplicates, so the enemy must not be listed at this
    // point: either the registry was emptied or its death removed it.
    EnemiesManager::AddEnemy(*this);
    // Stops routines started earlier in the reset too, so behaviour for the new life has to start
    // after this call.
    StopTweensAndRoutines();
}

void EnemyBehavior::Die(bool slammed) {
    // A second death in the same life would throw the body, drop loot and report the kill again.
    if (!_alive)
        return;
    StopTweensAndRoutines();
    Play(_dieFeedbacks);
    if (engine::Rigidbody* rb = _rb.Get()) {
        // Made non-kinematic before the push, since a kinematic body does not respond to forces.
        // The sideways part is random, and a slam changes only the z part.
        rb->SetIsKinematic(false);
        engine::Random& random = engine::Platform::Require(GetPlatform().Rng, "Rng");
        rb->AddForce({random.Range(-1.0f, 1.0f), DeathImpulseY,
                      slammed ? DeathImpulseZSlammed : DeathImpulseZ});
    }
    if (_settings.HasLife) {
        if (HealthBar* bar = _healthBar.Get())
            bar->GetGameObject().SetActive(false);
    }
    SetTrigger(_dieParameter);
    _alive = false;
    _diedSlammed = slammed;
    if (EnemyKillRange* range = _enemyKillRange.Get())
        range->GetGameObject().SetActive(false);
    bool dropped = false;
    if (_settings.HasLoot && _loot.IsValid()) {
        const glm::vec3 where = GetTransform().Position() + LootOffset;
        const glm::quat unrotated(1.0f, 0.0f, 0.0f, 0.0f);
        engine::GameObject* loot = _readyLoot.Get();
        if (loot != nullptr) {
            loot->GetTransform().SetPositionAndRotation(where, unrotated);
            loot->SetActive(true);
        } else {
            loot = &GetScene().Instantiate(_loot, where, unrotated);
        }
        // The object moves from ready to dropped, so OnDestroy meets it under one reference only.
        // Without ready loot, a death instantiates it on the spot.
        _readyLoot.Reset();
        _droppedLoot = *loot;
        dropped = true;
    }
    EnemiesManager::RemoveEnemy(*this);
    // Raised last, so listeners find the enemy dead and already off the registry.
    CombatEvents::OnEnemyKilled()(Kind(), slammed, dropped);
}

void EnemyBehavior::OnTriggerEnter(engine::Collider& other) {
    // A dead enemy leaves the bullet alone, so it flies on.
    if (!_alive || !other.GetGameObject().CompareTag(PlayerBulletTag))
        return;
    ReceiveBullet(other.GetTransform());
}

void EnemyBehavior::ReceiveBullet(engine::Transform& bullet) {
    GameManager::BulletPoolManager().ReturnBullet(bullet);
    _currentLife -= GameManager::TweakableData().PlayerBulletDamage();
    // With life 3 and damage 2, the first hit leaves 1, plays the hurt feedback and sets the bar
    // to 1/3; the second gives -1, which is clamped to 0 and kills.
    if (_currentLife <= 0) {
        _currentLife = 0;
        Die(false);
    } else {
        Play(_hurtFeedbacks);
        CombatEvents::OnEnemyHit()(Kind(), _currentLife);
    }
    // Also for the lethal hit, and whether or not the bar is shown.
    if (HealthBar* bar = _healthBar.Get()) {
        const float full = static_cast<float>(_settings.EnemyLife);
        // An authored life of 0 would divide by zero, so the bar then shows empty.
        bar->UpdateValue(full > 0.0f ? static_cast<float>(_currentLife) / full : 0.0f, true);
    }
}

void EnemyBehavior::OnDestroy() {
    // Loot goes with its enemy, whether it was dropped or still waiting; a reference to loot that
    // is already gone yields null.
    if (engine::GameObject* loot = _droppedLoot.Get())
        GetScene().Destroy(*loot);
    if (engine::GameObject* loot = _readyLoot.Get())
        GetScene().Destroy(*loot);
}

// Checks at once and then every frame, in full 3D distance with the limit included. A missing
// player counts as out of range, so the wait goes on. The reference is taken by value because the
// routine outlives the call that started it. The player is not checked again after the delay.
engine::Routine EnemyBehavior::NoticePlayer(engine::Ref<engine::Transform> player,
                                            float attackDelay) {
    for (;;) {
        const engine::Transform* target = player.Get();
        if (target != nullptr && glm::distance(GetTransform().Position(), target->Position()) <=
                                     _settings.PlayerDetectionDistance) {
            break;
        }
        co_await engine::NextFrame{};
    }
    Play(_alertFeedbacks);
    CombatEvents::OnAlerted()(Kind());
    co_await engine::WaitForSeconds{attackDelay};
}

void EnemyBehavior::StopTweensAndRoutines() {
    // Reaches only tweens that were given TransformTweenId as their id; one started without it
    // would keep moving the enemy after its death or reset.
    engine::Tweens::Of(GetWorld()).Kill(TransformTweenId());
    StopAllRoutines();
}

const void* EnemyBehavior::TransformTweenId() const {
    return &GetTransform();
}

void EnemyBehavior::SetTrigger(int hash) {
    if (engine::Animator* animator = _animator.Get())
        animator->SetTrigger(hash);
}

void EnemyBehavior::SetBool(int hash, bool value) {
    if (engine::Animator* animator = _animator.Get())
        animator->SetBool(hash, value);
}

void EnemyBehavior::Play(const engine::Ref<engine::Feedbacks>& feedbacks) {
    if (engine::Feedbacks* f = feedbacks.Get())
        f->PlayFeedbacks();
}

void EnemyBehavior::Stop(const engine::Ref<engine::Feedbacks>& feedbacks) {
    if (engine::Feedbacks* f = feedbacks.Get())
        f->StopFeedbacks();
}
