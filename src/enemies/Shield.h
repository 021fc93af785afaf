// The shield a shield bearer carries in front: when the character touches it, its bearer
// punches the character.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class EnemyShield;

class Shield final : public engine::Component {
public:
    /// Binds the shield to its bearer (the bearer's Init).
    void Init(EnemyShield& enemy);
    /// "Player": the bearer's PunchPlayer.
    void OnTriggerEnter(engine::Collider& other) override;

    EnemyShield* Enemy() const { return _enemy.Get(); }

private:
    engine::Ref<EnemyShield> _enemy;
};
