// The character's automatic rifle: while shooting is on it fires one bullet at once and then one
// per shot interval, each aimed at the closest enemy ahead, or straight ahead when there is none.
// The character's controller decides when shooting starts and stops.
#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/render/ParticleSystem.h"

namespace engine {
class Transform;
}  // namespace engine

class EnemyBehavior;

class PlayerShootingBehavior final : public engine::Component {
public:
    /// An enemy this close (units) or closer gets no bullet at that step.
    static constexpr float MinTargetDistance = 1.0f;

    /// Once, from the character's Init: shot frequency, bullet speed and distance from the tuning.
    void Init();
    /// Shooting on: the first shot now, then one every 1 / frequency seconds. Nothing when on.
    void StartShooting();
    /// When on: the routine stops and shooting is off.
    void StopShooting();
    /// Shooting off without stopping the routine (it ends at its next step).
    void Reset();

    bool IsShooting() const { return _isShooting; }
    const glm::vec3& ShootDirection() const { return _shootDirection; }
    /// The enemy chosen at the last shot, while it exists.
    EnemyBehavior* ClosestEnemy() const;
    float ShootFrequency() const { return _shootFrequency; }

    // --- authored references ---
    void SetBulletStartPos(engine::Transform* muzzle) { _bulletStartPos = muzzle; }
    void SetShootParticles(engine::ParticleSystem* particles) { _shootParticles = particles; }

private:
    engine::Routine ShootRoutine();
    void Shoot();

    float _shootFrequency = 0.0f;
    float _bulletSpeed = 0.0f;
    float _bulletDistance = 0.0f;
    engine::Ref<engine::Transform> _bulletStartPos;
    engine::Ref<engine::ParticleSystem> _shootParticles;
    engine::RoutineHandle _shootCrt;
    bool _isShooting = false;
    glm::vec3 _shootDirection{0.0f, 0.0f, 1.0f};
    engine::Ref<EnemyBehavior> _closestEnemy;
};
