/*
 * Forwards a collider's enabling, disabling and shape changes to the Physics stage of its world,
 * with _physicsSlot as the shared mark of registration, and derives its world volume and carrying
 * body from the transform hierarchy.
 */
#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

void Collider::SetIsTrigger(bool isTrigger) {
    if (_isTrigger == isTrigger)
        return;
    _isTrigger = isTrigger;
    ShapeChanged();
}

Shape Collider::WorldShape() const {
    return ComputeWorldShape(GetTransform().LocalToWorldMatrix());
}

Rigidbody* Collider::AttachedRigidbody() const {
    // Starts at the collider's own object, so a body there wins over one on a parent; a disabled
    // body is passed over and the climb goes on.
    for (const Transform* t = &GetTransform(); t != nullptr; t = t->Parent()) {
        Rigidbody* body = t->GetGameObject().GetComponent<Rigidbody>();
        if (body != nullptr && body->IsActiveAndEnabled())
            return body;
    }
    return nullptr;
}

void Collider::OnEnable() {
    if (Physics* physics = Physics::Find(GetWorld()))
        physics->Register(*this);
}

void Collider::OnDisable() {
    if (!IsInPhysics())
        return;
    if (Physics* physics = Physics::Find(GetWorld()); physics != nullptr && physics->Owns(*this)) {
        physics->Unregister(*this);
    }
    // Also covers the case where no stage owns the collider, so IsInPhysics() is false afterwards
    // either way.
    _physicsSlot = kNoSlot;
}

void Collider::ShapeChanged() {
    if (!IsInPhysics())
        return;
    if (Physics* physics = Physics::Find(GetWorld()); physics != nullptr && physics->Owns(*this)) {
        physics->Refresh(*this);
    }
}

}  // namespace engine
