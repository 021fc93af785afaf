// The shield bearer: notices the character by distance, charges along its own facing after a
// short delay, and its shield throws the character away and kills it. The character's bullets
// bounce off it unharmed; only the melee dash kills it.
#pragma once

#include "enemies/EnemyBehavior.h"
#include "enemies/Shield.h"
#include "platform/core/Routine.h"

class EnemyShield final : public EnemyBehavior {
public:
    struct ChargeSettings {
        float InitialTimeToAttack = 0.5f;  ///< seconds from the alert to the charge
        float ChargeSpeed = 25.0f;         ///< units per second
    };

    EnemyKind Kind() const override { return EnemyKind::Shield; }

    void Awake() override;
    void Init() override;
    void LoadLevel() override;
    /// Called by its shield when the character touches it: the character is thrown along the
    /// bearer's forward-plus-up axes and dies; the charge stops.
    void PunchPlayer();

    bool IsCharging() const { return _charging; }

    // --- authored data ---
    void SetChargeSettings(const ChargeSettings& settings) { _charge = settings; }
    void SetShield(Shield* shield) { _shield = shield; }
    void SetPunchFeedbacks(engine::Feedbacks* feedbacks) { _punchFeedbacks = feedbacks; }

protected:
    /// Only returns the bullet: no damage, no feedback.
    void ReceiveBullet(engine::Transform& bullet) override;

private:
    engine::Routine WaitRoutine();
    engine::Routine RunRoutine();

    engine::Ref<Shield> _shield;
    engine::Ref<engine::Feedbacks> _punchFeedbacks;
    ChargeSettings _charge;
    int _runParameter = 0;
    engine::Ref<engine::Transform> _player;
    bool _charging = false;
};
