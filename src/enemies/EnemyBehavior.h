// The common base of the four enemy kinds: life points, the reaction to the character's bullets,
// the death (a physics knock-back, the "Die" animation, optional loot) and the registration in
// EnemiesManager. Each kind overrides Init, LoadLevel and Die as its own rules say.
//
// Set the authored references and settings before the object awakes (a prefab builder does);
// Awake runs Init and binds the kill range.
#pragma once

#include <glm/vec3.hpp>

#include "enemies/CombatEvents.h"
#include "platform/animation/Feedbacks.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/render/Material.h"

namespace engine {
class Animator;
class Collider;
class Feedbacks;
class Renderer;
class Rigidbody;
class Transform;
}  // namespace engine

class EnemyKillRange;
class HealthBar;

class EnemyBehavior : public engine::Component {
public:
    /// Knock-back at death, world axes: x random in [-1, 1], this y, and z by how it died.
    static constexpr float DeathImpulseY = 2.0f;
    static constexpr float DeathImpulseZSlammed = 15.0f;
    static constexpr float DeathImpulseZ = 5.0f;
    /// Loot appears this far above the enemy.
    static constexpr glm::vec3 LootOffset{0.0f, 1.0f, 0.0f};

    /// Authored values, with the defaults they have before authored data apply.
    struct Settings {
        bool HasLife = false;  ///< the health bar is shown
        bool HasLoot = false;  ///< loot is dropped at death
        int EnemyLife = 3;     ///< life points at the start
        /// Units within which the shield bearer, the shooter and the sniper notice the character.
        float PlayerDetectionDistance = 10.0f;
    };

    /// Authored references; an absent one is skipped where it is used.
    struct References {
        engine::Animator* Animator = nullptr;
        engine::Feedbacks* AlertFeedbacks = nullptr;
        engine::Renderer* Renderer = nullptr;  ///< the body
        engine::Collider* Collider = nullptr;  ///< the body, which the character's bullets touch
        engine::Rigidbody* Rigidbody = nullptr;
        HealthBar* Bar = nullptr;  ///< the floating life bar
        engine::Feedbacks* HurtFeedbacks = nullptr;
        engine::Feedbacks* DieFeedbacks = nullptr;
        EnemyKillRange* KillRange = nullptr;
    };

    EnemyBehavior();
    ~EnemyBehavior() override;

    /// The kind, for reports.
    virtual EnemyKind Kind() const = 0;

    /// Resolves "Die", then Init() and binds the kill range. A kind that overrides Awake resolves
    /// its own parameters first and then calls this.
    void Awake() override;
    /// "BulletPlayer" contacts of a living enemy: ReceiveBullet.
    void OnTriggerEnter(engine::Collider& other) override;
    /// Destroys the loot it dropped, if it still exists.
    void OnDestroy() override;

    /// Records the initial material, rotation and position, then LoadLevel().
    virtual void Init();
    /// Reset: kinematic, collider on, full health bar, animator rebound, alive, initial material
    /// and placement, full life, kill sphere on, registered; every tween and routine stopped.
    virtual void LoadLevel();
    /// Once: stops everything, plays the death, knocks the body away, hides the bar, drops the
    /// loot and unregisters.
    virtual void Die(bool slammed);

    bool IsAlive() const { return _alive; }
    bool IsInit() const { return _isInit; }
    int CurrentLife() const { return _currentLife; }
    const Settings& GetSettings() const { return _settings; }
    /// The loot dropped at death while it exists, or nullptr.
    engine::GameObject* DroppedLoot() const { return _droppedLoot.Get(); }
    /// The last death was the melee dash's (reports).
    bool DiedSlammed() const { return _diedSlammed; }

    // --- authored data ---
    void SetSettings(const Settings& settings) { _settings = settings; }
    void SetReferences(const References& references);
    /// What is dropped at death when HasLoot; an invalid prefab drops nothing. Set before the
    /// enemy awakes: the copy is made then and stays hidden until the death.
    void SetLoot(engine::Prefab loot) { _loot = std::move(loot); }

protected:
    /// A character bullet touched the living enemy: it goes back to its pool, the life drops by
    /// the tuning's bullet damage, death at 0, and the health bar follows.
    virtual void ReceiveBullet(engine::Transform& bullet);

    /// Waits, checking once per frame, until `player` stands within the detection distance; then
    /// plays the alert, raises OnAlerted and waits `attackDelay` seconds (the shield bearer's and
    /// the shooter's notice).
    engine::Routine NoticePlayer(engine::Ref<engine::Transform> player, float attackDelay);
    /// Stops every tween on the enemy's transform and every routine of this component.
    void StopTweensAndRoutines();
    void SetTrigger(int hash);
    void SetBool(int hash, bool value);
    /// Plays / stops an authored sequence when it is set.
    static void Play(const engine::Ref<engine::Feedbacks>& feedbacks);
    static void Stop(const engine::Ref<engine::Feedbacks>& feedbacks);
    /// Id of the tweens on the enemy's transform.
    const void* TransformTweenId() const;

    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::Feedbacks> _alertFeedbacks;
    engine::Ref<engine::Renderer> _rend;
    engine::Ref<engine::Collider> _collider;
    engine::Ref<engine::Rigidbody> _rb;
    engine::Ref<HealthBar> _healthBar;
    engine::Ref<engine::Feedbacks> _hurtFeedbacks;
    engine::Ref<engine::Feedbacks> _dieFeedbacks;
    engine::Ref<EnemyKillRange> _enemyKillRange;
    engine::Prefab _loot;
    Settings _settings;
    bool _alive = false;
    engine::MaterialPtr _initMat;
    glm::vec3 _initRot{0.0f};
    glm::vec3 _initPos{0.0f};
    int _currentLife = 0;
    engine::Ref<engine::GameObject> _droppedLoot;
    /// The loot copy made (switched off) when the enemy is set up, shown at its death, so that
    /// a death in play builds nothing.
    engine::Ref<engine::GameObject> _readyLoot;
    bool _isInit = false;
    int _dieParameter = 0;
    bool _diedSlammed = false;
};
