/*
 * Moves the character through a level and decides how it ends. Update casts the wall rays, reads
 * the held button, starts lane changes and then advances z, while tweens change x and ramp the
 * forward speed. The lane state, the wall flags and the attacking flag tie these together: Update
 * sets or tests them, and the tween callbacks read or change them between updates. Trigger
 * contacts lead to a change of life, a dash at an enemy or a pickup; death ends in the flow's
 * Lose, and the end walk in its Win. Init has to run before LoadLevel, which uses the tuning
 * values it copies.
 */
#include "player/PlayerController.h"

#include <glm/gtc/quaternion.hpp>

#include "enemies/Bullet.h"
#include "enemies/CombatEvents.h"
#include "enemies/EnemyBehavior.h"
#include "enemies/EnemyKillRange.h"
#include "game/EventsManager.h"
#include "game/FlowManager.h"
#include "game/GameManager.h"
#include "game/TweakableData.h"
#include "platform/animation/Animator.h"
#include "platform/animation/Feedbacks.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerShootingBehavior.h"
#include "template/IHapticManager.h"

namespace {

// The wall tag is compared against ray hits; the other tags sort the contacts in OnTriggerEnter.
constexpr const char* WallTag = "Wall";
constexpr const char* BulletTag = "Bullet";
constexpr const char* EnemyTag = "Enemy";
constexpr const char* HealTag = "Heal";
constexpr const char* PickupTag = "Pickup";

void Play(const engine::Ref<engine::Feedbacks>& feedbacks) {
    if (engine::Feedbacks* f = feedbacks.Get())
        f->PlayFeedbacks();
}

void Stop(const engine::Ref<engine::Feedbacks>& feedbacks) {
    if (engine::Feedbacks* f = feedbacks.Get())
        f->StopFeedbacks();
}

/// Unarmed when the character has no equipment component.
Equipment EquipmentOf(const engine::Ref<PlayerEquipment>& equipment) {
    const PlayerEquipment* e = equipment.Get();
    return e != nullptr ? e->CurrentEquipment() : Equipment::None;
}

}  // namespace

void PlayerController::SetFeedbacks(const FeedbackSet& feedbacks) {
    _dashFeedbacks = feedbacks.Dash;
    _sneakFeedbacks = feedbacks.Sneak;
    _killFeedbacks = feedbacks.Kill;
    _stopKillFeedbacks = feedbacks.StopKill;
    _pickupFeedbacks = feedbacks.Pickup;
    _hurtFeedbacks = feedbacks.Hurt;
    _healFeedbacks = feedbacks.Heal;
    _celebrateFeedbacks = feedbacks.Celebrate;
    _stopCelebrateFeedbacks = feedbacks.StopCelebrate;
}

void PlayerController::SetAnimator(engine::Animator* animator) {
    _animator = animator;
}

void PlayerController::SetRigidbody(engine::Rigidbody* rigidbody) {
    _rb = rigidbody;
}

void PlayerController::Awake() {
    SetUp();
}

// Both Awake and Init call this, so either may run first; the flag makes the later call do
// nothing. References set beforehand are kept. The equipment is not looked up here: without
// SetPlayerEquipment the character counts as unarmed.
void PlayerController::SetUp() {
    if (_setUp)
        return;
    _setUp = true;
    _arriveLeftParameter = engine::Animator::StringToHash("ArriveLeft");
    _arriveRightParameter = engine::Animator::StringToHash("ArriveRight");
    _goLeftParameter = engine::Animator::StringToHash("GoLeft");
    _goRightParameter = engine::Animator::StringToHash("GoRight");
    _isMovingParameter = engine::Animator::StringToHash("IsMoving");
    _hasGunParameter = engine::Animator::StringToHash("HasGun");
    _dieParameter = engine::Animator::StringToHash("Die");
    _walkParameter = engine::Animator::StringToHash("Walk");
    if (!_animator)
        _animator = GetGameObject().GetComponentInChildren<engine::Animator>(true);
    if (!_rb)
        _rb = GetGameObject().GetComponent<engine::Rigidbody>();
    if (!_playerShootingBehavior)
        _playerShootingBehavior =
            GetGameObject().GetComponentInChildren<PlayerShootingBehavior>(true);
}

// The values are copies, so a later change in the tuning data has no effect until Init runs again.
void PlayerController::Init() {
    SetUp();
    const TweakableData& tuning = GameManager::TweakableData();
    _speedRight = tuning.PlayerSpeedRight();
    _speedLeft = tuning.PlayerSpeedLeft();
    _changeLaneTime = tuning.ChangeLaneTime();
    _wallStopDistance = tuning.WallStopDistance();
    _totalLife = tuning.PlayerLife();
    _playerLeftPos = tuning.PlayerLeftPos();
    _playerRightPos = tuning.PlayerRightPos();
    _playerMaxPositionToShoot = tuning.PlayerMaxPositionToShoot();
    if (PlayerShootingBehavior* shooting = _playerShootingBehavior.Get())
        shooting->Init();
}

void PlayerController::LoadLevel() {
    // Needs the total life from Init: with a total still at 0, this call would take the death path
    // and lose the level at once.
    SetLife(_totalLife);
    Play(_stopCelebrateFeedbacks);
    // Takes back what GetHurtByShield did; a body left to physics would go on being moved by it in
    // the new level.
    if (engine::Rigidbody* rb = _rb.Get())
        rb->SetIsKinematic(true);
    // glm::quat takes w first, so (1, 0, 0, 0) is no rotation.
    GetTransform().SetPositionAndRotation({_playerRightPos, 0.0f, 0.0f},
                                          glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    _currentPositionState = PositionState::Right;
    _currentForwardSpeed = _speedRight;
    // The routine is left to end at its next step, which finds the flag clear.
    if (PlayerShootingBehavior* shooting = _playerShootingBehavior.Get())
        shooting->Reset();
    if (PlayerEquipment* equipment = _playerEquipment.Get())
        equipment->LoadLevel(_startingEquipment);
    // The rebind puts every parameter back to its default, so "HasGun" is set after it.
    if (engine::Animator* animator = _animator.Get())
        animator->Rebind();
    SetBool(_hasGunParameter, _startingEquipment == Equipment::Riffle);
}

void PlayerController::Update() {
    // The forward ray is skipped in the left lane and the sideways ray in the right one; a skipped
    // flag keeps its last value. The checks come before MoveForward, so a wall found now stops the
    // character in this same update.
    if (_currentPositionState != PositionState::Left)
        _isWallForward = CheckForWallsForward();
    if (_currentPositionState != PositionState::Right)
        _isWallRight = CheckForWallsRight();

    // During a melee dash the tween in KillEnemy moves the character, so input and the forward run
    // wait until it completes.
    if (!GameManager::IsGamePlaying() || _isAttacking)
        return;

    // A change of mind halfway is allowed: TransitioningToRight can turn left again, and the
    // branch below can turn a left move back. Holding on while already left or on the way there
    // starts nothing new.
    if (GetInput().PrimaryButtonHeld()) {
        GameManager::Root().OnInput();
        if (_currentPositionState == PositionState::Right ||
            _currentPositionState == PositionState::TransitioningToRight) {
            DoSideTransitionLeft();
        }
    } else if ((_currentPositionState == PositionState::Left ||
                _currentPositionState == PositionState::TransitioningToLeft) &&
               !_isWallRight) {
        // Reached only when the sideways ray found no wall; until then a released button leaves
        // the character out on the left.
        DoSideTransitionRight();
    }
    MoveForward();
}

// The exact float comparison works because the callers pass the same stored _speedLeft or
// _speedRight each time. When Restart reports false, a new ramp is made from the current speed.
void PlayerController::RampSpeedTo(float speed) {
    // Every step of a lane change asks for a ramp; stacking one tween per step would leave
    // dozens writing the one field.
    if (_speedRampTarget == speed && _speedRamp.Restart())
        return;
    // A ramp toward the other lane's speed must go first, or two tweens would write
    // _currentForwardSpeed.
    _speedRamp.Kill();
    _speedRampTarget = speed;
    _speedRamp = engine::Tweens::Of(GetWorld())
                     .To(*this, _currentForwardSpeed, speed, SpeedRampTime)
                     .SetId(TweenId());
}

void PlayerController::DoSideTransitionLeft() {
    engine::Tweens& tweens = engine::Tweens::Of(GetWorld());
    // Stops an opposite lane change, which would pull x the other way, and the speed ramp too,
    // since both carry this id.
    tweens.Kill(TweenId());
    // Raised before the state changes, so a listener that reads CurrentPositionState still sees
    // the old lane state.
    GameManager::EventsManager().OnPlayerStartTransitionLeft();
    SetTrigger(_goLeftParameter);
    if (!_isWallForward)
        RampSpeedTo(_speedLeft);
    Play(_dashFeedbacks);
    _currentPositionState = PositionState::TransitioningToLeft;

    const engine::Ref<PlayerController> self(this);
    // Only x is tweened, so MoveForward goes on advancing z during the change.
    tweens.MoveX(GetTransform(), _playerLeftPos, _changeLaneTime)
        .SetId(TweenId())
        .OnUpdate([self] {
            PlayerController* player = self.Get();
            if (player == nullptr)
                return;
            // A character stopped at a wall gets no ramp when the move starts. Tested at each
            // step, this picks up speed once the forward ray has cleared the wall.
            if (!player->_isWallForward)
                player->RampSpeedTo(player->_speedLeft);
            PlayerShootingBehavior* shooting = player->_playerShootingBehavior.Get();
            // Fire opens on the way, not on arrival: moving from x = 0 to -2 with a limit of -1,
            // it starts at the first step at or below -1. The playing test is needed because the
            // tween steps do not pass through the check in Update.
            if (shooting != nullptr && GameManager::IsGamePlaying() && !shooting->IsShooting() &&
                player->GetTransform().Position().x <= player->_playerMaxPositionToShoot &&
                EquipmentOf(player->_playerEquipment) != Equipment::None) {
                shooting->StartShooting();
            }
        })
        .OnComplete([self] {
            if (PlayerController* player = self.Get())
                player->ArriveLeft();
        });
}

void PlayerController::DoSideTransitionRight() {
    engine::Tweens& tweens = engine::Tweens::Of(GetWorld());
    tweens.Kill(TweenId());
    GameManager::EventsManager().OnPlayerStartTransitionRight();
    SetTrigger(_goRightParameter);
    Stop(_dashFeedbacks);
    Play(_sneakFeedbacks);
    if (!_isWallForward)
        RampSpeedTo(_speedRight);
    _currentPositionState = PositionState::TransitioningToRight;

    const engine::Ref<PlayerController> self(this);
    tweens.MoveX(GetTransform(), _playerRightPos, _changeLaneTime)
        .SetId(TweenId())
        .OnUpdate([self] {
            PlayerController* player = self.Get();
            if (player == nullptr)
                return;
            PlayerShootingBehavior* shooting = player->_playerShootingBehavior.Get();
            // Mirrors the left move: fire ends at the first step beyond the limit. There is no
            // playing test here, so shooting is also stopped when play ended during the move.
            if (shooting != nullptr && shooting->IsShooting() &&
                player->GetTransform().Position().x > player->_playerMaxPositionToShoot &&
                EquipmentOf(player->_playerEquipment) != Equipment::None) {
                shooting->StopShooting();
            }
            if (!player->_isWallForward)
                player->RampSpeedTo(player->_speedRight);
        })
        .OnComplete([self] {
            if (PlayerController* player = self.Get())
                player->ArriveRight();
        });
}

// The event goes out while the state is still TransitioningToLeft; ArriveRight keeps the same
// order.
void PlayerController::ArriveLeft() {
    GameManager::EventsManager().OnPlayerArrivedLeft();
    _currentPositionState = PositionState::Left;
    SetTrigger(_arriveLeftParameter);
}

void PlayerController::ArriveRight() {
    GameManager::EventsManager().OnPlayerArrivedRight();
    _currentPositionState = PositionState::Right;
    SetTrigger(_arriveRightParameter);
}

void PlayerController::MoveForward() {
    engine::Transform& transform = GetTransform();
    glm::vec3 position = transform.Position();
    // Scaled by frame time to be independent of the frame rate: a speed of 5 over 0.02 s adds 0.1
    // units.
    position.z += _currentForwardSpeed * GetTime().deltaTime();
    transform.SetPosition(position);
}

// Has side effects beyond its result: it stops the run and sets IsMoving. The ray starts 0.5 to
// the character's right, so in a step left it clears a wall edge late: with the edge at x = -1,
// only once the character is past -1.5.
bool PlayerController::CheckForWallsForward() {
    const glm::vec3 p = GetTransform().Position();
    const auto hit = engine::Physics::Of(*this).Raycast({p.x + 0.5f, p.y + 1.0f, p.z},
                                                        {0.0f, 0.0f, 1.0f}, _wallStopDistance);
    _raycastHitForward.reset();
    if (hit)
        _raycastHitForward = WallRayHit{hit->Collider, hit->Point, hit->Distance};
    if (hit && hit->GetGameObject().CompareTag(WallTag)) {
        // Set again on each check that hits, because a ramp still running may have written a new
        // speed since the last one.
        _currentForwardSpeed = 0.0f;
        SetBool(_isMovingParameter, false);
        return true;
    }
    // A hit on something without the wall tag counts as clear. The speed stays as it is; bringing
    // it back after a stop is left to RampSpeedTo.
    SetBool(_isMovingParameter, true);
    return false;
}

// Looks to the right from a point _wallStopDistance ahead: at z = 10 with a distance of 1.5 the
// ray runs at z = 11.5. Unlike the forward check it changes neither speed nor animation.
bool PlayerController::CheckForWallsRight() {
    const glm::vec3 p = GetTransform().Position();
    const auto hit = engine::Physics::Of(*this).Raycast({p.x, p.y + 1.0f, p.z + _wallStopDistance},
                                                        {1.0f, 0.0f, 0.0f}, SideRayLength);
    _raycastHitRight.reset();
    if (hit)
        _raycastHitRight = WallRayHit{hit->Collider, hit->Point, hit->Distance};
    return hit && hit->GetGameObject().CompareTag(WallTag);
}

// With a total of 3, a value of 4 is stored and announced as 3, and -1 kills and is announced as
// 0.
void PlayerController::SetLife(int value) {
    _lifeCurrent = value;
    if (value <= 0) {
        // The loss starts before the life is announced.
        _lifeCurrent = 0;
        Die(0.0f);
        value = 0;
    }
    if (value > _totalLife) {
        _lifeCurrent = _totalLife;
        value = _totalLife;
    }
    OnLifeChange(value);
}

void PlayerController::Die(float animDelay) {
    // Only the animation waits for the delay; the events, StopAll and the flow's Lose follow at
    // once.
    if (animDelay > 0.0f)
        StartRoutine(DieCrt(animDelay));
    else
        SetTrigger(_dieParameter);
    GameManager::EventsManager().OnPlayerKilled();
    // Reports whatever cause was noted last, so a caller with a cause of its own has to store it
    // first, as DieFrom does.
    CombatEvents::OnPlayerKilled()(_harmSource);
    StopAll();
    GameManager::FlowManager().Lose();
}

void PlayerController::DieFrom(HarmSource cause, float animDelay) {
    _harmSource = cause;
    Die(animDelay);
}

void PlayerController::GetHurtByShield(const glm::vec3& force) {
    // The body must stop being kinematic before the push, as forces do not move a kinematic body.
    // Without a body the character still dies, just unpushed.
    if (engine::Rigidbody* rb = _rb.Get()) {
        rb->SetIsKinematic(false);
        rb->AddForce(force);
    }
    DieFrom(HarmSource::Shield, 0.0f);
}

void PlayerController::OnTriggerEnter(engine::Collider& other) {
    if (!GameManager::IsGamePlaying())
        return;
    engine::GameObject& object = other.GetGameObject();

    // Bullets are ignored during a melee dash.
    if (object.CompareTag(BulletTag) && !_isAttacking) {
        Play(_hurtFeedbacks);
        const Bullet* bullet = object.GetComponent<Bullet>();
        // A tagged object without a Bullet component takes the other branch and costs one life.
        if (bullet != nullptr && bullet->IsOneShotBullet()) {
            DieFrom(HarmSource::OneShotBullet, 0.0f);
        } else {
            // Noted first: SetLife dies on the last point, and the death reports its cause.
            _harmSource = HarmSource::Bullet;
            SetLife(_lifeCurrent - 1);
            // Raised for a survived hit only; a deadly one has already been reported by Die.
            if (_lifeCurrent > 0)
                CombatEvents::OnPlayerHit()(HarmSource::Bullet, _lifeCurrent);
        }
    }

    if (object.CompareTag(EnemyTag))
        KillEnemy(object.GetTransform());

    if (object.CompareTag(HealTag)) {
        // At full life SetLife clamps the value, yet the pickup is still used up and announced.
        SetLife(_lifeCurrent + 1);
        GetScene().Destroy(object);
        Play(_healFeedbacks);
        CombatEvents::OnPickup()(PickupKind::Heal);
    }

    // The reference is tested on its own because EquipmentOf also answers None for a missing
    // component, and GainEquipment needs a real one. An armed character passes over the pickup.
    if (object.CompareTag(PickupTag) && _playerEquipment &&
        EquipmentOf(_playerEquipment) == Equipment::None) {
        SetBool(_hasGunParameter, true);
        _playerEquipment->GainEquipment();
        Play(_pickupFeedbacks);
        CombatEvents::OnPickup()(PickupKind::Rifle);
        PlayerShootingBehavior* shooting = _playerShootingBehavior.Get();
        // Otherwise fire starts from the steps of a left move, so a rifle gained after arriving on
        // the left would stay silent until the next one. A character on its way right is left out,
        // since that move ends the shooting.
        if (shooting != nullptr && GetTransform().Position().x <= _playerMaxPositionToShoot &&
            (_currentPositionState == PositionState::Left ||
             _currentPositionState == PositionState::TransitioningToLeft)) {
            shooting->StartShooting();
        }
    }
}

void PlayerController::KillEnemy(engine::Transform& enemy) {
    if (KOZ::PrototypeTemplate::IHapticManager* haptics = GameManager::HapticManager())
        haptics->Haptic(engine::HapticType::MediumImpact);
    // Holds off the forward run, new lane changes and bullet hits until the dash completes.
    _isAttacking = true;
    Play(_killFeedbacks);

    const engine::Feedbacks* kill = _killFeedbacks.Get();
    // The dash lasts as long as the kill feedbacks; without them the duration is 0.
    const float duration = kill != nullptr ? kill->TotalDuration() : 0.0f;
    const engine::Ref<PlayerController> self(this);
    const engine::Ref<EnemyKillRange> killRange(
        enemy.GetGameObject().GetComponent<EnemyKillRange>());
    // No id, not even the default one (the transform): nothing that stops the character's
    // tweens may cut the dash short (no lane change can start while it runs).
    engine::Tweens::Of(GetWorld())
        .Move(GetTransform(), enemy.Position(), duration)
        .SetId(nullptr)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self, killRange] {
            PlayerController* player = self.Get();
            if (player == nullptr)
                return;
            Play(player->_stopKillFeedbacks);
            const PositionState state = player->_currentPositionState;
            // The dash ended at the enemy's x, so a character settled in a lane is put back on it.
            // During a lane change x is left to that change's tween.
            if (state == PositionState::Left || state == PositionState::Right) {
                engine::Transform& transform = player->GetTransform();
                glm::vec3 position = transform.Position();
                position.x =
                    state == PositionState::Left ? player->_playerLeftPos : player->_playerRightPos;
                transform.SetPosition(position);
            }
            // Cleared whether or not the enemy still exists; otherwise Update would keep returning
            // early.
            player->_isAttacking = false;
            // The enemy may have gone with its level while the dash ran.
            if (EnemyKillRange* range = killRange.Get())
                range->GetKilled();
        });
}

engine::Routine PlayerController::DieCrt(float delay) {
    co_await engine::WaitForSeconds{delay};
    SetTrigger(_dieParameter);
}

// Ends feedbacks and shooting but no tween, and leaves the speed alone; the forward run is held
// back by the playing check in Update.
void PlayerController::StopAll() {
    Stop(_dashFeedbacks);
    Play(_sneakFeedbacks);
    PlayerShootingBehavior* shooting = _playerShootingBehavior.Get();
    if (shooting != nullptr && EquipmentOf(_playerEquipment) != Equipment::None &&
        shooting->IsShooting())
        shooting->StopShooting();
}

// The stages are chained through OnComplete: 1 s of walking, 0.5 s of turning and 0.5 s of
// celebration make about 2 s before Win. An end marker at z = 100 puts the end of the walk at z =
// 105.
void PlayerController::ReachedEndLevel(const glm::vec3& endLevelPos) {
    StopAll();
    SetTrigger(_walkParameter);
    const engine::Ref<PlayerController> self(this);
    // No id is set, so both tweens keep the default one, the transform, and a kill by TweenId()
    // does not reach them.
    engine::Tweens::Of(GetWorld())
        .Move(GetTransform(), endLevelPos + EndWalkOffset, EndWalkTime)
        .OnComplete([self] {
            PlayerController* player = self.Get();
            if (player == nullptr)
                return;
            engine::Tweens::Of(player->GetWorld())
                .Rotate(player->GetTransform(), EndTurnAngles, EndTurnTime)
                .OnComplete([self] {
                    PlayerController* p = self.Get();
                    if (p == nullptr)
                        return;
                    Play(p->_celebrateFeedbacks);
                    p->StartRoutine(p->CelebrateCrt());
                });
        });
}

engine::Routine PlayerController::CelebrateCrt() {
    co_await engine::WaitForSeconds{CelebrateTime};
    Celebrate();
}

void PlayerController::Celebrate() {
    GameManager::FlowManager().Win();
}

// Does nothing without an animator, so the callers need no check. The hashes are 0 until SetUp has
// run.
void PlayerController::SetTrigger(int hash) {
    if (engine::Animator* animator = _animator.Get())
        animator->SetTrigger(hash);
}

void PlayerController::SetBool(int hash, bool value) {
    if (engine::Animator* animator = _animator.Get())
        animator->SetBool(hash, value);
}
