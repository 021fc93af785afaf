// The running character: runs forward along z by itself, steps out into the open left lane while
// the screen is held and back behind the cover walls of the right lane when it is released, stops
// at a wall ahead, keeps its life, dies, and walks past the end of the level to celebrate.
#pragma once

#include <optional>

#include <glm/vec3.hpp>

#include "enemies/CombatEvents.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/tween/Tween.h"
#include "player/PlayerEquipment.h"
#include "player/PlayerShootingBehavior.h"

namespace engine {
class Animator;
class Collider;
class Feedbacks;
class Rigidbody;
class Transform;
}  // namespace engine

/// The character's lane state.
enum class PositionState { Left = 0, Right = 1, TransitioningToLeft = 2, TransitioningToRight = 3 };

class PlayerController final : public engine::Component {
public:
    /// The life after a change.
    using LifeChangeEvent = engine::Event<int>;

    /// Seconds of the forward-speed ramp toward a lane's speed.
    static constexpr float SpeedRampTime = 0.4f;
    /// Length of the sideways wall ray, world units.
    static constexpr float SideRayLength = 10.0f;
    /// Where the end walk ends, from the end marker; and how long it takes (seconds).
    static constexpr glm::vec3 EndWalkOffset{0.0f, 0.0f, 5.0f};
    static constexpr float EndWalkTime = 1.0f;
    /// The turn after the end walk: facing back along the track, over this many seconds.
    static constexpr glm::vec3 EndTurnAngles{0.0f, 180.0f, 0.0f};
    static constexpr float EndTurnTime = 0.5f;
    /// Seconds of celebration before the win window opens.
    static constexpr float CelebrateTime = 0.5f;

    /// The authored feedback sequences; an absent one is skipped.
    struct FeedbackSet {
        engine::Feedbacks* Dash = nullptr;   ///< a move left starts
        engine::Feedbacks* Sneak = nullptr;  ///< a move right starts, and everything stops
        engine::Feedbacks* Kill = nullptr;
        engine::Feedbacks* StopKill = nullptr;
        engine::Feedbacks* Pickup = nullptr;
        engine::Feedbacks* Hurt = nullptr;
        engine::Feedbacks* Heal = nullptr;
        engine::Feedbacks* Celebrate = nullptr;      ///< after the end turn
        engine::Feedbacks* StopCelebrate = nullptr;  ///< every level load
    };

    /// Life announcements (the life widget follows them).
    LifeChangeEvent OnLifeChange;

    /// Resolves the animation parameter names once, and finds the animator and the rigid body
    /// on the character when they were not set.
    void Awake() override;
    /// The movement update: wall checks, then (while playing) input, lane changes, forward run.
    void Update() override;

    /// Once, from the flow: copies the tuning values (sets up first if Awake has not run yet).
    void Init();
    /// Every level start: full life, kinematic body, at (right lane, 0, 0) unrotated, state
    /// Right at the right lane's speed, the starting equipment, the animator reset.
    void LoadLevel();
    /// Sets the life within 0..total (0 or less dies first) and announces it.
    void SetLife(int value);
    /// The character dies: the "Die" animation (after `animDelay` seconds when positive),
    /// OnPlayerKilled, everything stopped, the flow's Lose. Not guarded: a second call repeats.
    void Die(float animDelay);
    /// Die(animDelay) with the cause noted first (reports read it through CombatEvents).
    void DieFrom(HarmSource cause, float animDelay);
    /// A shield bearer's punch: the body is released to physics, pushed by `force` as one impulse,
    /// and the character dies.
    void GetHurtByShield(const glm::vec3& force);
    /// Trigger contacts while a level is played: enemy bullets, enemy kill ranges (the melee
    /// dash), heal pickups and the rifle pickup.
    void OnTriggerEnter(engine::Collider& other) override;
    /// From the flow: everything stops, the character walks to `endLevelPos` + (0, 0, 5), turns
    /// around and celebrates, then the flow's Win.
    void ReachedEndLevel(const glm::vec3& endLevelPos);

    // --- state ---
    PositionState CurrentPositionState() const { return _currentPositionState; }
    /// Units per second.
    float CurrentForwardSpeed() const { return _currentForwardSpeed; }
    int LifeCurrent() const { return _lifeCurrent; }
    int TotalLife() const { return _totalLife; }
    bool IsWallForward() const { return _isWallForward; }
    bool IsWallRight() const { return _isWallRight; }
    bool IsAttacking() const { return _isAttacking; }
    Equipment StartingEquipment() const { return _startingEquipment; }
    PlayerShootingBehavior* ShootingBehavior() const { return _playerShootingBehavior.Get(); }
    /// What the last harm came from (the cause of the last death).
    HarmSource LastHarm() const { return _harmSource; }

    // --- authored references ---
    void SetFeedbacks(const FeedbackSet& feedbacks);
    void SetAnimator(engine::Animator* animator);
    void SetRigidbody(engine::Rigidbody* rigidbody);
    void SetPlayerEquipment(PlayerEquipment* equipment) { _playerEquipment = equipment; }
    void SetStartingEquipment(Equipment equipment) { _startingEquipment = equipment; }
    void SetShootingBehavior(PlayerShootingBehavior* shooting) {
        _playerShootingBehavior = shooting;
    }

private:
    /// A wall ray's result, kept without a pointer that could outlive the hit object.
    struct WallRayHit {
        engine::Ref<engine::Collider> Collider;
        glm::vec3 Point{0.0f};
        float Distance = 0.0f;
    };

    /// Resolves the parameter hashes and finds the unset animator and body; once.
    void SetUp();
    void DoSideTransitionLeft();
    void DoSideTransitionRight();
    void ArriveLeft();
    void ArriveRight();
    void MoveForward();
    bool CheckForWallsForward();
    bool CheckForWallsRight();
    /// Ramps the forward speed toward `speed` over `SpeedRampTime` from where it is now (id: the
    /// character's object). One ramp drives the speed at a time: a ramp toward the same speed
    /// starts the running one again instead of adding another.
    void RampSpeedTo(float speed);
    /// The melee dash at an enemy's kill range, ending in its slammed death.
    void KillEnemy(engine::Transform& enemy);
    void StopAll();
    void Celebrate();
    engine::Routine DieCrt(float delay);
    engine::Routine CelebrateCrt();

    void SetTrigger(int hash);
    void SetBool(int hash, bool value);
    const void* TweenId() const { return &GetGameObject(); }

    engine::Ref<engine::Feedbacks> _dashFeedbacks;
    engine::Ref<engine::Feedbacks> _sneakFeedbacks;
    engine::Ref<engine::Feedbacks> _killFeedbacks;
    engine::Ref<engine::Feedbacks> _stopKillFeedbacks;
    engine::Ref<engine::Feedbacks> _pickupFeedbacks;
    engine::Ref<engine::Feedbacks> _hurtFeedbacks;
    engine::Ref<engine::Feedbacks> _healFeedbacks;
    engine::Ref<engine::Feedbacks> _celebrateFeedbacks;
    engine::Ref<engine::Feedbacks> _stopCelebrateFeedbacks;
    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::Rigidbody> _rb;
    engine::Ref<PlayerEquipment> _playerEquipment;
    engine::Ref<PlayerShootingBehavior> _playerShootingBehavior;
    HarmSource _harmSource = HarmSource::Bullet;
    float _speedRight = 0.0f;
    float _speedLeft = 0.0f;
    float _playerMaxPositionToShoot = 0.0f;
    float _changeLaneTime = 0.0f;
    float _wallStopDistance = 0.0f;
    int _totalLife = 0;
    Equipment _startingEquipment = Equipment::None;
    int _arriveLeftParameter = 0;
    int _arriveRightParameter = 0;
    int _goLeftParameter = 0;
    int _goRightParameter = 0;
    int _isMovingParameter = 0;
    int _hasGunParameter = 0;
    int _dieParameter = 0;
    int _walkParameter = 0;
    PositionState _currentPositionState = PositionState::Right;
    float _currentForwardSpeed = 0.0f;
    engine::Tween _speedRamp;  ///< the one speed ramp, while it runs
    float _speedRampTarget = 0.0f;
    float _playerLeftPos = 0.0f;
    float _playerRightPos = 0.0f;
    std::optional<WallRayHit> _raycastHitForward;
    std::optional<WallRayHit> _raycastHitRight;
    bool _isWallForward = false;
    bool _isWallRight = false;
    bool _isAttacking = false;
    int _lifeCurrent = 0;
    bool _setUp = false;
};
