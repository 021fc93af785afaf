// The trigger sphere around an enemy that the character dashes at to kill it in melee; its object
// carries the tag "Enemy".
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/SphereCollider.h"

class EnemyBehavior;

class EnemyKillRange final : public engine::Component {
public:
    /// Binds the range to its enemy and sizes the sphere to the tuning's kill range.
    void Init(EnemyBehavior& enemy);
    /// The end of the character's dash: the enemy dies, slammed.
    void GetKilled();

    EnemyBehavior* Enemy() const { return _enemyBehavior.Get(); }

    // --- authored reference (found on the object when unset) ---
    void SetSphereCollider(engine::SphereCollider* collider) { _sphereCollider = collider; }

private:
    engine::Ref<engine::SphereCollider> _sphereCollider;
    engine::Ref<EnemyBehavior> _enemyBehavior;
};
