/*
 * Moves a bullet one step per frame along its forward axis until it has flown its distance, then
 * hands it back to the pool it was launched from; an early end stops the flight first.
 */
#include "enemies/Bullet.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/TrailRenderer.h"

void Bullet::LaunchBullet(float speed, float distance, const glm::vec3& startingPos,
                          const glm::vec3& direction, Pool& parentPool,
                          engine::Transform& spawner) {
    _stopDistance = distance;
    _spawner = spawner;
    _speed = speed;
    engine::Transform& transform = GetTransform();
    transform.SetPosition(startingPos);
    transform.SetForward(direction);
    _parentPool = &parentPool;
    // No streak from the last flight's end to the new start.
    if (engine::TrailRenderer* trail = _trail.Get())
        trail->Clear();
    // Runs the first step at once, so speed, distance, position and direction must be set by now.
    _moveCrt = StartRoutine(MoveRoutine());
}

engine::Routine Bullet::MoveRoutine() {
    _currentDistance = 0.0f;
    for (;;) {
        // Tested before the step, so a flight overshoots: with distance 5 and steps of 2.5 it
        // passes at 0, 2.5 and 5 and ends at 7.5.
        if (_currentDistance <= _stopDistance) {
            const float step = _speed * GetTime().deltaTime();
            _currentDistance += step;
            engine::Transform& transform = GetTransform();
            transform.SetPosition(transform.Position() + transform.Forward() * step);
            co_await engine::NextFrame{};
        } else {
            // Going back switches the bullet off, which ends this routine once it returns.
            if (_parentPool != nullptr)
                _parentPool->Return(*this);
            co_return;
        }
    }
}

void Bullet::DestroyBullet() {
    StopRoutine(_moveCrt);
    if (_parentPool != nullptr)
        _parentPool->Return(*this);
}
