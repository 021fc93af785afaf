// Turns its object by growing its world Euler angles along an axis at a steady rate.
#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Component.h"

class RotatingBehavior final : public engine::Component {
public:
    /// Weights of the Euler angles that grow (usually a unit axis).
    void SetRotationAxis(const glm::vec3& axis) { _rotationAxis = axis; }
    /// Degrees per second.
    void SetRotationSpeed(float speed) { _rotationSpeed = speed; }
    const glm::vec3& RotationAxis() const { return _rotationAxis; }
    float RotationSpeed() const { return _rotationSpeed; }

    void Update() override;

private:
    glm::vec3 _rotationAxis{0.0f, 1.0f, 0.0f};
    float _rotationSpeed = 0.0f;
};
