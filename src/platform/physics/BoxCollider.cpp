/*
 * Turns a box's local centre and size into an oriented world shape, and calls ShapeChanged
 * whenever either is set.
 */
#include "platform/physics/BoxCollider.h"

#include <glm/mat3x3.hpp>
#include <glm/vec4.hpp>

namespace engine {

void BoxCollider::SetCenter(const glm::vec3& center) {
    _center = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const glm::vec3& size) {
    _size = size;
    ShapeChanged();
}

Shape BoxCollider::ComputeWorldShape(const glm::mat4& localToWorld) const {
    glm::mat3 axes;
    glm::vec3 scale;
    SplitAxesAndScale(glm::mat3(localToWorld), axes, scale);
    const glm::vec3 center(localToWorld * glm::vec4(_center, 1.0f));
    // Half edge lengths: size (2, 4, 6) at scale 1 gives (1, 2, 3).
    return Shape::MakeBox(center, axes, glm::abs(_size) * 0.5f * scale);
}

}  // namespace engine
