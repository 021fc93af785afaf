// The shooter: notices the character by distance and, after a short delay, fires bursts from the
// enemy bullet pool while the level is played and the character is still in front of it; it aims
// at the character only in the open lane (x below 0), otherwise straight back along the track.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "enemies/EnemyBehavior.h"
#include "platform/core/Routine.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"

class EnemyShooter final : public EnemyBehavior {
public:
    struct BurstSettings {
        float InitialTimeToAttack = 0.5f;  ///< seconds from the alert to the first burst
        float ShootFrequency = 4.0f;       ///< shots per second within a burst (positive)
        int NbBulletsInPattern = 3;        ///< shots per burst
        float TimeBetweenPatterns = 1.0f;  ///< pause after each burst, seconds
        float BulletSpeed = 12.0f;         ///< units per second
        float BulletStopDistance = 15.0f;  ///< flight distance, units
    };

    EnemyKind Kind() const override { return EnemyKind::Shooter; }

    void Awake() override;
    void Init() override;
    void LoadLevel() override;
    void Die(bool slammed) override;

    const glm::vec3& AimTarget() const { return _aimTarget; }
    bool IsShooting() const { return _isShooting; }
    const BurstSettings& GetBurstSettings() const { return _burst; }

    // --- authored data ---
    void SetBurstSettings(const BurstSettings& settings) { _burst = settings; }
    void SetBulletStartPos(engine::Transform* muzzle) { _bulletStartPos = muzzle; }
    void SetShootParticles(engine::ParticleSystem* particles) { _shootParticles = particles; }
    /// Put on every material slot of the body at death.
    void SetDeadMaterial(engine::MaterialPtr material) { _deadMat = std::move(material); }

private:
    engine::Routine WatchRoutine();
    engine::Routine ShootRoutine();
    void Shoot();

    engine::Ref<engine::Transform> _bulletStartPos;
    engine::Ref<engine::ParticleSystem> _shootParticles;
    engine::MaterialPtr _deadMat;
    BurstSettings _burst;
    glm::vec3 _aimTarget{0.0f};
    engine::Ref<engine::Transform> _player;
    float _minShootDistance = 0.0f;
    int _shootParameter = 0;
    bool _isShooting = false;
    /// The body's slots at death, made ready at initialization so a death allocates nothing.
    std::vector<engine::MaterialPtr> _deadSlots;
};
