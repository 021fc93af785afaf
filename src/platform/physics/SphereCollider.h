// A sphere volume: a centre offset and a radius in the object's local space; the radius is scaled
// by the largest axis of the object's world scale, so the volume stays a sphere.
#pragma once

#include <glm/vec3.hpp>

#include "platform/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
public:
    /// Centre of the sphere in the object's local space.
    const glm::vec3& Center() const { return _center; }
    void SetCenter(const glm::vec3& center);
    /// Radius in local units; default 0.5. Negative radii count as positive.
    float Radius() const { return _radius; }
    void SetRadius(float radius);

    /// A sphere: the centre placed by the full placement, the radius scaled by the largest axis.
    Shape ComputeWorldShape(const glm::mat4& localToWorld) const override;

private:
    glm::vec3 _center{0.0f};
    float _radius = 0.5f;
};

}  // namespace engine
