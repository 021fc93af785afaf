// Base of the physics volumes attached to game objects: solid (blocks rays) or a trigger (reports
// contacts). A collider takes part while it is enabled and its object active; it registers with
// the world's Physics stage then, and leaves it when disabled, switched off or destroyed.
#pragma once

#include <cstdint>
#include <limits>

#include <glm/mat4x4.hpp>

#include "platform/core/Component.h"
#include "platform/physics/Geometry.h"

namespace engine {

class Physics;
class Rigidbody;

class Collider : public Component {
public:
    /// A trigger is a contact sensor: it reports OnTriggerEnter and is ignored by default rays.
    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool isTrigger);

    /// The volume in world space for a given placement of the object (scale, rotation, position).
    virtual Shape ComputeWorldShape(const glm::mat4& localToWorld) const = 0;
    /// The volume in world space where the object stands now.
    Shape WorldShape() const;
    /// World bounds of WorldShape().
    Aabb Bounds() const { return BoundsOf(WorldShape()); }

    /// The nearest enabled Rigidbody on this object or an ancestor, or nullptr: the body that
    /// carries this collider.
    Rigidbody* AttachedRigidbody() const;

    /// True while the collider is registered with a physics stage.
    bool IsInPhysics() const { return _physicsSlot != kNoSlot; }

    /// Joins the world's physics stage (if there is one).
    void OnEnable() final;
    /// Leaves it: rays stop seeing the collider and its contacts end.
    void OnDisable() final;

protected:
    /// Subclasses call this when their size or offset changed, so physics sees it at once.
    void ShapeChanged();

private:
    friend class Physics;
    static constexpr std::uint32_t kNoSlot = std::numeric_limits<std::uint32_t>::max();

    bool _isTrigger = false;
    std::uint32_t _physicsSlot = kNoSlot;  ///< record index in the Physics it registered with
};

}  // namespace engine
