// A box volume: a centre offset and a size in the object's local space, scaled by the object's
// world scale and turned with its world rotation.
#pragma once

#include <glm/vec3.hpp>

#include "platform/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
public:
    /// Centre of the box in the object's local space (units before scaling).
    const glm::vec3& Center() const { return _center; }
    void SetCenter(const glm::vec3& center);
    /// Full edge lengths in local space; default (1, 1, 1). Negative lengths count as positive.
    const glm::vec3& Size() const { return _size; }
    void SetSize(const glm::vec3& size);

    /// An oriented box: the centre placed by the full placement, the size scaled per axis.
    Shape ComputeWorldShape(const glm::mat4& localToWorld) const override;

private:
    glm::vec3 _center{0.0f};
    glm::vec3 _size{1.0f};
};

}  // namespace engine
