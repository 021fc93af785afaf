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
    const float distance = _broadPhase.CastRay(
        *ray, maxDistance,
        [&](std::uint32_t slot, float best) {
            const ColliderRecord& r = _records[slot];
            const std::optional<ShapeHit> hit = RaycastShape(*ray, r.Volume, best);
            if (!hit)
                return kInfinity;
            hitSlot = slot;
            normal = hit->Normal;
            return hit->Distance;
        },
        // Triggers are passed by in the broad phase, before their records are read.
        !settings.HitTriggers);
    if (hitSlot == engine::Collider::kNoSlot)
        return std::nullopt;
    return RaycastHit{_records[hitSlot].Owner, ray->PointAt(distance), normal, distance};
}

void Physics::SyncTransforms() {
    if (_attachmentsDirty)
        RefreshAttachments();
    for (std::uint32_t slot = 0; slot < _sync.size(); ++slot) {
        const SyncEntry& e = _sync[slot];
        if (e.Where != nullptr && e.Where->WorldVersion() != e.Version)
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
        _sync.emplace_back();
        _listed.push_back(0);
    }
    ColliderRecord& r = _records[slot];
    r.Owner = &collider;
    r.Body = collider.AttachedRigidbody();
    r.Trigger = collider.IsTrigger();
    SyncEntry& e = _sync[slot];
    e.Where = &collider.GetTransform();
    r.Placement = e.Where->LocalToWorldMatrix();
    e.Version = e.Where->WorldVersion();
    r.Volume = collider.ComputeWorldShape(r.Placement);
    r.Proxy = _broadPhase.Add(BoundsOf(r.Volume), slot, r.Body != nullptr, r.Trigger);
    collider._physicsSlot = slot;
    // Every volume may change in one step, leave in one, or touch another: the lists of a step
    // grow here, when colliders come, not in the middle of play as contacts pile up or bullets
    // go back to their pool.
    const std::size_t count = _records.size();
    auto roomFor = [count](auto& list) {
        if (list.capacity() < count)
            list.reserve(2 * count);
    };
    roomFor(_changed);
    roomFor(_search);
    roomFor(_freeRecords);
    roomFor(_contacts);
    roomFor(_current);
    roomFor(_events);
    roomFor(_dispatching);
    MarkChanged(slot);
}

void Physics::MarkChanged(std::uint32_t slot) {
    ColliderRecord& r = _records[slot];
    if (r.Changed)
        return;
    r.Changed = true;
    // A slot left and taken again before the search (a bullet back in its pool and out again)
    // is listed once, so the list never holds more than there are slots.
    if (_listed[slot] != 0)
        return;
    _listed[slot] = 1;
    _changed.push_back(slot);
}

void Physics::Unregister(engine::Collider& collider) {
    if (!Owns(collider))
        return;
    const std::uint32_t slot = collider._physicsSlot;
    ColliderRecord& r = _records[slot];
    _broadPhase.Remove(r.Proxy);
    r = ColliderRecord{};
    _sync[slot] = SyncEntry{};
    _freeRecords.push_back(slot);
    collider._physicsSlot = engine::Collider::kNoSlot;
    // Its pairs end here, so switching it on again over the same volume begins a new contact.
    const ObjectId id = collider.Id();
    std::erase_if(_contacts, [id](const Contact& c) { return c.Key.A == id || c.Key.B == id; });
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
    for (std::uint32_t slot = 0; slot < _records.size(); ++slot) {
        if (_records[slot].Body == &body) {
            // Unpinned here: the refresh sees no change of body for it and would leave the
            // volume among the moving ones for good.
            _records[slot].Body = nullptr;
            _broadPhase.SetPinned(_records[slot].Proxy, false);
            MarkChanged(slot);
        }
    }
}

void Physics::RefreshAttachments() {
    _attachmentsDirty = false;
    for (std::uint32_t slot = 0; slot < _records.size(); ++slot) {
        ColliderRecord& r = _records[slot];
        if (r.Owner == nullptr)
            continue;
        Rigidbody* body = r.Owner->AttachedRigidbody();
        if (body == r.Body)
            continue;
        const bool wasPinned = r.Body != nullptr;
        r.Body = body;
        MarkChanged(slot);  // which pairs count depends on the body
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
    // Most volumes stand still: an unchanged world version skips even the matrix.
    SyncEntry& e = _sync[slot];
    if (moved && e.Where->WorldVersion() == e.Version)
        return;
    const glm::mat4& placement = e.Where->LocalToWorldMatrix();
    e.Version = e.Where->WorldVersion();
    if (!moved) {
        r.Trigger = r.Owner->IsTrigger();
        _broadPhase.SetSensor(r.Proxy, r.Trigger);
        MarkChanged(slot);
    }
    if (moved && placement == r.Placement)
        return;
    r.Placement = placement;
    const Shape volume = r.Owner->ComputeWorldShape(placement);
    if (volume == r.Volume)
        return;
    r.Volume = volume;
    MarkChanged(slot);
    if (moved) {
        _broadPhase.Update(r.Proxy, BoundsOf(volume));
    } else {
        _broadPhase.Reshape(r.Proxy, BoundsOf(volume));
    }
}

void Physics::RestOnGround(float dt) {
    const bool anyDynamic = std::any_of(_bodies.begin(), _bodies.end(),
                                        [](const Rigidbody* b) { return !b->_isKinematic; });
    if (!anyDynamic)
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

bool Physics::WasTouching(const PairKey& key) const {
    const auto it = std::lower_bound(_contacts.begin(), _contacts.end(), key,
                                     [](const Contact& c, const PairKey& k) { return c.Key < k; });
    return it != _contacts.end() && it->Key == key;
}

void Physics::FindContacts() {
    _current.clear();
    _events.clear();
    // The volumes that changed since the last search, each once, in slot order.
    _search.clear();
    for (const std::uint32_t slot : _changed) {
        _listed[slot] = 0;
        if (_records[slot].Changed && _records[slot].Owner != nullptr)
            _search.push_back(slot);
    }
    _changed.clear();
    std::sort(_search.begin(), _search.end());
    _search.erase(std::unique(_search.begin(), _search.end()), _search.end());

    // Two volumes that did not change still overlap exactly as they did.
    for (const Contact& c : _contacts) {
        if (!_records[c.SlotA].Changed && !_records[c.SlotB].Changed)
            _current.push_back(c);
    }
    // Every other pair has a changed member. Test of one pair found by the broad phase.
    auto consider = [&](std::uint32_t slot, std::uint32_t other) {
        const ColliderRecord& r = _records[slot];
        const ColliderRecord& o = _records[other];
        if (!r.Trigger && !o.Trigger)
            return;
        if (r.Body != nullptr && r.Body == o.Body)
            return;  // parts of one body
        if (&o.Owner->GetGameObject() == &r.Owner->GetGameObject())
            return;
        if (!ShapesOverlap(r.Volume, o.Volume))
            return;
        const PairKey key = PairKey::Of(r.Owner->Id(), o.Owner->Id());
        const bool keyFirst = key.A == r.Owner->Id();
        _current.push_back({key, keyFirst ? slot : other, keyFirst ? other : slot});
        if (WasTouching(key))
            return;
        // The trigger tells its pair first; of two triggers, the lower slot.
        const bool selfFirst = r.Trigger && (!o.Trigger || slot < other);
        const std::uint32_t outer = selfFirst ? slot : other;
        const std::uint32_t inner = selfFirst ? other : slot;
        _events.push_back({Ref<engine::Collider>(_records[outer].Owner),
                           Ref<engine::Collider>(_records[inner].Owner), outer, inner});
    };
    // The pairs of a changed moving volume (bullets, bodies, things that moved): one sweep.
    _broadPhase.QueryMovingPairs([&](std::uint32_t slot) { return _records[slot].Changed; },
                                 consider);
    // A changed still volume (resized, its trigger flag or body changed) finds the rest of its
    // pairs itself: those with an unchanged volume, or a changed still one of a higher slot.
    for (const std::uint32_t slot : _search) {
        const ColliderRecord& r = _records[slot];
        if (_broadPhase.IsMoving(r.Proxy))
            continue;
        _broadPhase.QueryAabb(_broadPhase.Bounds(r.Proxy), [&](std::uint32_t other) {
            if (other == slot)
                return;
            const ColliderRecord& o = _records[other];
            if (o.Changed && (other < slot || _broadPhase.IsMoving(o.Proxy)))
                return;  // found from that side already
            consider(slot, other);
        });
    }
    for (const std::uint32_t slot : _search)
        _records[slot].Changed = false;
    std::sort(_current.begin(), _current.end(),
              [](const Contact& x, const Contact& y) { return x.Key < y.Key; });
    _contacts.swap(_current);
    OrderEvents();
}

void Physics::OrderEvents() {
    if (_events.size() < 2)
        return;
    std::sort(_events.begin(), _events.end(), [](const ContactEvent& x, const ContactEvent& y) {
        return x.Outer != y.Outer ? x.Outer < y.Outer : x.Inner < y.Inner;
    });
    // Within one trigger, the order its own broad-phase query visits the others.
    for (std::size_t begin = 0; begin < _events.size();) {
        std::size_t end = begin + 1;
        while (end < _events.size() && _events[end].Outer == _events[begin].Outer)
            ++end;
        if (end - begin > 1) {
            _order.clear();
            const ColliderRecord& r = _records[_events[begin].Outer];
            _broadPhase.QueryAabb(_broadPhase.Bounds(r.Proxy),
                                  [&](std::uint32_t other) { _order.push_back(other); });
            auto rank = [&](std::uint32_t inner) {
                return std::find(_order.begin(), _order.end(), inner) - _order.begin();
            };
            std::sort(_events.begin() + static_cast<std::ptrdiff_t>(begin),
                      _events.begin() + static_cast<std::ptrdiff_t>(end),
                      [&](const ContactEvent& x, const ContactEvent& y) {
                          return rank(x.Inner) < rank(y.Inner);
                      });
        }
        begin = end;
    }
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
