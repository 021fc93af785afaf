// One projectile: flies straight at a constant speed for a set distance, then goes back to the
// pool it came from. It handles no contacts itself; what it touches decides what a hit does.
#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/render/TrailRenderer.h"
#include "template/IPool.h"

namespace engine {
class Transform;
}  // namespace engine

class Bullet final : public engine::Component {
public:
    using Pool = KOZ::PrototypeTemplate::IPool<Bullet>;

    /// Set on a template; a hit on the character kills it at once.
    bool IsOneShotBullet() const { return _isOneShotBullet; }

    /// Starts a flight from `startingPos` along `direction` (only its direction counts), `speed`
    /// units per second for `distance` units, then back to `parentPool`. The first step moves in
    /// this call. The caller has just picked the bullet from `parentPool`, which must outlive the
    /// flight.
    void LaunchBullet(float speed, float distance, const glm::vec3& startingPos,
                      const glm::vec3& direction, Pool& parentPool, engine::Transform& spawner);
    /// Ends the flight early: the flight stops and the bullet goes back to its pool.
    void DestroyBullet();

    float Speed() const { return _speed; }
    float StopDistance() const { return _stopDistance; }
    /// Units flown in the current flight.
    float CurrentDistance() const { return _currentDistance; }
    /// Whoever fired the current (or last) flight, while it exists.
    engine::Transform* Spawner() const { return _spawner.Get(); }

    // --- authored data ---
    void SetOneShotBullet(bool oneShot) { _isOneShotBullet = oneShot; }
    void SetTrail(engine::TrailRenderer* trail) { _trail = trail; }

private:
    engine::Routine MoveRoutine();

    engine::Ref<engine::TrailRenderer> _trail;
    bool _isOneShotBullet = false;
    float _speed = 0.0f;
    Pool* _parentPool = nullptr;
    engine::Ref<engine::Transform> _spawner;
    float _stopDistance = 0.0f;
    float _currentDistance = 0.0f;
    engine::RoutineHandle _moveCrt;
};
