/*
 * Turns a local centre and radius into a world-space sphere; either setter reports the change
 * through ShapeChanged.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include <glm/mat3x3.hpp>
#include <glm/vec4.hpp>

namespace engine {

void SphereCollider::SetCenter(const glm::vec3& center) {
    _center = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

Shape SphereCollider::ComputeWorldShape(const glm::mat4& localToWorld) const {
    glm::mat3 axes;
    glm::vec3 scale;
    SplitAxesAndScale(glm::mat3(localToWorld), axes, scale);
    const glm::vec3 center(localToWorld * glm::vec4(_center, 1.0f));
    // A radius of -0.5 under scale (1, 3, 2) gives 0.5 × 3 = 1.5.
    return Shape::MakeSphere(center, std::abs(_radius) * std::max({scale.x, scale.y, scale.z}));
}

}  // namespace engine
