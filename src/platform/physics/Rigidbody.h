// A body moved by physics: dynamic bodies fall under gravity, take impulses and rest on the
// ground plane y = 0; kinematic bodies are moved by code only. Colliders on the object and its
// children move with it (physics keeps them apart from the still volumes).
#pragma once

#include <cstdint>
#include <limits>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"

namespace engine {

class Physics;

class Rigidbody final : public Component {
public:
    /// Kinematic: moved by code, untouched by gravity and impulses. Making a body kinematic
    /// clears its velocity, so a later release starts from rest.
    bool IsKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool isKinematic);

    /// Mass in kilograms; impulses change the velocity by impulse / mass. Throws
    /// std::out_of_range unless positive and finite. Default 1.
    float Mass() const { return _mass; }
    void SetMass(float mass);

    /// Whether gravity pulls the dynamic body. Default true.
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool useGravity) { _useGravity = useGravity; }

    /// Velocity in world units per second.
    const glm::vec3& Velocity() const { return _velocity; }
    void SetVelocity(const glm::vec3& velocity) { _velocity = velocity; }

    /// Applies an impulse (world axes, kg·units/s) at once: velocity += impulse / mass. Ignored
    /// by a kinematic body.
    void AddForce(const glm::vec3& impulse);

    /// Linear damping per second of flight (0: none). Throws std::out_of_range when negative.
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    /// Sliding friction on the ground: horizontal speed falls by Friction × |gravity| per second
    /// while resting. Default 0.6. Throws std::out_of_range when negative.
    float Friction() const { return _friction; }
    void SetFriction(float friction);

    /// The dynamic body touched the ground plane in the last physics step.
    bool IsGrounded() const { return _grounded; }

    /// Joins the world's physics stage (if there is one); the colliders below attach to it.
    void OnEnable() final;
    /// Leaves it; its colliders stand on their own again.
    void OnDisable() final;

private:
    friend class Physics;
    static constexpr std::uint32_t kNoSlot = std::numeric_limits<std::uint32_t>::max();

    bool _isKinematic = false;
    bool _useGravity = true;
    bool _grounded = false;
    float _mass = 1.0f;
    float _drag = 0.0f;
    float _friction = 0.6f;
    glm::vec3 _velocity{0.0f};
    std::uint32_t _physicsSlot = kNoSlot;
};

}  // namespace engine
