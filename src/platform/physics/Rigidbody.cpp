/*
 * Setters reject values that the impulse and damping arithmetic cannot use, and the enable hooks
 * join and leave the world's physics stage, with _physicsSlot telling whether the body is
 * registered.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>
#include <stdexcept>

#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace engine {

void Rigidbody::SetIsKinematic(bool isKinematic) {
    _isKinematic = isKinematic;
    if (isKinematic) {
        _velocity = glm::vec3(0.0f);
        _grounded = false;
    }
}

void Rigidbody::SetMass(float mass) {
    // Negating the comparison also refuses NaN, which compares false with everything.
    if (!(mass > 0.0f) || !std::isfinite(mass))
        throw std::out_of_range("mass must be positive");
    _mass = mass;
}

void Rigidbody::AddForce(const glm::vec3& impulse) {
    if (_isKinematic)
        return;
    _velocity += impulse / _mass;
}

void Rigidbody::SetDrag(float drag) {
    if (!(drag >= 0.0f))
        throw std::out_of_range("drag must not be negative");
    _drag = drag;
}

void Rigidbody::SetFriction(float friction) {
    if (!(friction >= 0.0f))
        throw std::out_of_range("friction must not be negative");
    _friction = friction;
}

void Rigidbody::OnEnable() {
    if (Physics* physics = Physics::Find(GetWorld()))
        physics->Register(*this);
}

void Rigidbody::OnDisable() {
    // A body that never got a slot, such as one enabled without a physics stage, has nothing to
    // leave.
    if (_physicsSlot == kNoSlot)
        return;
    if (Physics* physics = Physics::Find(GetWorld()))
        physics->Unregister(*this);
    // Cleared even when the stage is already gone, so no stale slot survives.
    _physicsSlot = kNoSlot;
}

}  // namespace engine
