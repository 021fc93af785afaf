#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// A dynamic body this close above the ground plane counts as resting on it.
constexpr float kGroundTolerance = 1e-4f;

}  // namespace

GameObject& RaycastHit::GetGameObject() const {
    return Collider->GetGameObject();
}

Transform& RaycastHit::GetTransform() const {
    return Collider->GetTransform();
}

Physics::Physics(World& world) : _world(world) {
    world.SetStage(FrameStageSlot::Physics, this);
    // Adopt what was switched on before this stage existed (registration is idempotent, so
    // objects whose OnEnable is still to come are not added twice).
    Scene& scene = world.GetScene();
    for (Rigidbody* body : scene.FindObjectsOfType<Rigidbody>()) {
        if (body->IsActiveAndEnabled())
            Register(*body);
    }
    for (engine::Collider* collider : scene.FindObjectsOfType<engine::Collider>()) {
        if (collider->IsActiveAndEnabled())
            Register(*collider);
    }
}

Physics::~Physics() {
    if (_world.GetStage(FrameStageSlot::Physics) == this) {
        _world.SetStage(FrameStageSlot::Physics, nullptr);
    }
    for (ColliderRecord& r : _records) {
        if (r.Owner != nullptr)
            r.Owner->_physicsSlot = engine::Collider::kNoSlot;
    }
    for (Rigidbody* body : _bodies)
        body->_physicsSlot = Rigidbody::kNoSlot;
}

Physics* Physics::Find(World& world) {
    return world.StageAs<Physics>(FrameStageSlot::Physics);
}

Physics& Physics::Of(World& world) {
    Physics* physics = Find(world);
    if (physics == nullptr)
        throw std::logic_error("physics stage missing");
    return *physics;
}

Physics& Physics::Of(const Component& component) {
    return Of(component.GetWorld());
}

std::optional<RaycastHit> Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                           float maxDistance, const RaycastSettings& settings) {
    const std::optional<Ray> ray = Ray::Make(origin, direction);
    if (!ray || !(maxDistance >= 0.0f))
        return std::nullopt;
    std::uint32_t hitSlot = engine::Collider::kNoSlot;
    glm::vec3 normal(0.0f);
    const float distance =
        _broadPhase.CastRay(*ray, maxDistance, [&](std::uint32_t slot, float best) {
            const ColliderRecord& r = _records[slot];
            if (r.Trigger && !settings.HitTriggers)
                return kInfinity;
            const std::optional<ShapeHit> hit = RaycastShape(*ray, r.Volume, best);
            if (!hit)
                return kInfinity;
            hitSlot = slot;
            normal = hit->Normal;
            return hit->Distance;
        });
    if (hitSlot == engine::Collider::kNoSlot)
        return std::nullopt;
    return RaycastHit{_records[hitSlot].Owner, ray->PointAt(distance), normal, distance};
}

void Physics::SyncTransforms() {
    if (_attachmentsDirty)
        RefreshAttachments();
    for (std::uint32_t slot = 0; slot < _records.size(); ++slot) {
        if (_records[slot].Owner != nullptr)
            SyncRecord(slot);
    }
}

void Physics::Step(World& world, float dt) {
    (void)world;  // always the world this stage was made for
    if (_attachmentsDirty)
        RefreshAttachments();
    Integrate(dt);
    SyncTransforms();
    RestOnGround(dt);
    FindContacts();
    _broadPhase.EndStep();
    DispatchContacts();
}

bool Physics::Owns(const engine::Collider& collider) const {
    const std::uint32_t slot = collider._physicsSlot;
    return slot < _records.size() && _records[slot].Owner == &collider;
}

void Physics::Register(engine::Collider& collider) {
    if (Owns(collider))
        return;
    std::uint32_t slot;
    if (!_freeRecords.empty()) {
        slot = _freeRecords.back();
        _freeRecords.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(_records.size());
        _records.emplace_back();
    }
    ColliderRecord& r = _records[slot];
    r.Owner = &collider;
    r.Body = collider.AttachedRigidbody();
    r.Trigger = collider.IsTrigger();
    r.Placement = collider.GetTransform().LocalToWorldMatrix();
    r.Volume = collider.ComputeWorldShape(r.Placement);
    r.Proxy = _broadPhase.Add(BoundsOf(r.Volume), slot, r.Body != nullptr);
    collider._physicsSlot = slot;
}

void Physics::Unregister(engine::Collider& collider) {
    if (!Owns(collider))
        return;
    const std::uint32_t slot = collider._physicsSlot;
    ColliderRecord& r = _records[slot];
    _broadPhase.Remove(r.Proxy);
    r = ColliderRecord{};
    _freeRecords.push_back(slot);
    collider._physicsSlot = engine::Collider::kNoSlot;
    // Its pairs end here, so switching it on again over the same volume begins a new contact.
    const ObjectId id = collider.Id();
    std::erase_if(_contacts, [id](const PairKey& k) { return k.A == id || k.B == id; });
}

void Physics::Refresh(engine::Collider& collider) {
    if (!Owns(collider))
        return;
    SyncRecord(collider._physicsSlot, false);
}

void Physics::Register(Rigidbody& body) {
    const std::uint32_t slot = body._physicsSlot;
    if (slot < _bodies.size() && _bodies[slot] == &body)
        return;
    body._physicsSlot = static_cast<std::uint32_t>(_bodies.size());
    _bodies.push_back(&body);
    _attachmentsDirty = true;
}

void Physics::Unregister(Rigidbody& body) {
    const std::uint32_t slot = body._physicsSlot;
    if (slot >= _bodies.size() || _bodies[slot] != &body)
        return;
    _bodies[slot] = _bodies.back();
    _bodies[slot]->_physicsSlot = slot;
    _bodies.pop_back();
    body._physicsSlot = Rigidbody::kNoSlot;
    _attachmentsDirty = true;
    // Colliders must not point at it even before the next refresh.
    for (ColliderRecord& r : _records) {
        if (r.Body == &body)
            r.Body = nullptr;
    }
}

void Physics::RefreshAttachments() {
    _attachmentsDirty = false;
    for (ColliderRecord& r : _records) {
        if (r.Owner == nullptr)
            continue;
        Rigidbody* body = r.Owner->AttachedRigidbody();
        const bool wasPinned = r.Body != nullptr;
        r.Body = body;
        if (wasPinned != (body != nullptr))
            _broadPhase.SetPinned(r.Proxy, body != nullptr);
    }
}

void Physics::Integrate(float dt) {
    if (!(dt > 0.0f))
        return;
    for (Rigidbody* body : _bodies) {
        if (body->_isKinematic)
            continue;
        if (body->_useGravity)
            body->_velocity += _gravity * dt;
        if (body->_drag > 0.0f)
            body->_velocity /= 1.0f + body->_drag * dt;
        if (body->_velocity == glm::vec3(0.0f))
            continue;
        Transform& t = body->GetTransform();
        t.SetPosition(t.Position() + body->_velocity * dt);
    }
}

void Physics::SyncRecord(std::uint32_t slot, bool moved) {
    ColliderRecord& r = _records[slot];
    r.Trigger = r.Owner->IsTrigger();
    const glm::mat4 placement = r.Owner->GetTransform().LocalToWorldMatrix();
    // Most volumes stand still: an unchanged placement skips the shape work.
    if (moved && placement == r.Placement)
        return;
    r.Placement = placement;
    const Shape volume = r.Owner->ComputeWorldShape(placement);
    if (volume == r.Volume)
        return;
    r.Volume = volume;
    if (moved) {
        _broadPhase.Update(r.Proxy, BoundsOf(volume));
    } else {
        _broadPhase.Reshape(r.Proxy, BoundsOf(volume));
    }
}

void Physics::RestOnGround(float dt) {
    if (_bodies.empty())
        return;
    _bodyLowest.assign(_bodies.size(), kInfinity);
    for (const ColliderRecord& r : _records) {
        if (r.Owner == nullptr || r.Body == nullptr || r.Body->_isKinematic)
            continue;
        float& lowest = _bodyLowest[r.Body->_physicsSlot];
        lowest = std::min(lowest, _broadPhase.Bounds(r.Proxy).Min.y);
    }
    bool lifted = false;
    for (std::size_t i = 0; i < _bodies.size(); ++i) {
        Rigidbody& body = *_bodies[i];
        if (body._isKinematic)
            continue;
        Transform& t = body.GetTransform();
        // A body without volumes rests on its own position.
        const float lowest = std::isfinite(_bodyLowest[i]) ? _bodyLowest[i] : t.Position().y;
        body._grounded = lowest <= kGroundTolerance;
        if (!body._grounded)
            continue;
        if (lowest < 0.0f) {
            t.SetPosition(t.Position() + glm::vec3(0.0f, -lowest, 0.0f));
            lifted = true;
        }
        glm::vec3& v = body._velocity;
        if (v.y < 0.0f)
            v.y = 0.0f;
        const float speed = std::sqrt(v.x * v.x + v.z * v.z);
        const float slowdown = body._friction * glm::length(_gravity) * dt;
        const float factor = speed > slowdown ? (speed - slowdown) / speed : 0.0f;
        v.x *= factor;
        v.z *= factor;
    }
    if (!lifted)
        return;
    for (std::uint32_t slot = 0; slot < _records.size(); ++slot) {
        const ColliderRecord& r = _records[slot];
        if (r.Owner != nullptr && r.Body != nullptr && !r.Body->_isKinematic)
            SyncRecord(slot);
    }
}

void Physics::FindContacts() {
    _current.clear();
    _events.clear();
    for (std::uint32_t slot = 0; slot < _records.size(); ++slot) {
        const ColliderRecord& r = _records[slot];
        if (r.Owner == nullptr || !r.Trigger)
            continue;
        const GameObject& object = r.Owner->GetGameObject();
        _broadPhase.QueryAabb(_broadPhase.Bounds(r.Proxy), [&](std::uint32_t other) {
            if (other == slot)
                return;
            const ColliderRecord& o = _records[other];
            if (o.Trigger && other < slot)
                return;  // that trigger found this pair already
            if (&o.Owner->GetGameObject() == &object)
                return;
            if (r.Body != nullptr && r.Body == o.Body)
                return;  // parts of one body
            if (!ShapesOverlap(r.Volume, o.Volume))
                return;
            const PairKey key = PairKey::Of(r.Owner->Id(), o.Owner->Id());
            _current.push_back(key);
            if (!std::binary_search(_contacts.begin(), _contacts.end(), key)) {
                _events.push_back({Ref<engine::Collider>(r.Owner), Ref<engine::Collider>(o.Owner)});
            }
        });
    }
    std::sort(_current.begin(), _current.end());
    _contacts.swap(_current);
}

void Physics::DispatchContacts() {
    // Handlers may switch colliders off or on; they do not run a step, so the list is stable.
    _dispatching.swap(_events);
    for (const ContactEvent& e : _dispatching) {
        engine::Collider* a = e.A.Get();
        engine::Collider* b = e.B.Get();
        if (a == nullptr || b == nullptr || !a->IsInPhysics() || !b->IsInPhysics())
            continue;
        a->GetGameObject().SendTriggerEnter(*b);
        // The first object's handlers may have ended the contact.
        a = e.A.Get();
        b = e.B.Get();
        if (a == nullptr || b == nullptr || !a->IsInPhysics() || !b->IsInPhysics())
            continue;
        b->GetGameObject().SendTriggerEnter(*a);
    }
    _dispatching.clear();
}

}  // namespace engine
