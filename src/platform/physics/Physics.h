// The physics of a world, plugged into stage 3 of the frame: dynamic bodies integrate, collider
// volumes follow their objects, trigger contacts that began this step are collected and then sent
// as OnTriggerEnter to both objects. Also answers ray casts at any time of the frame.
//
// Create one per World after the world (it installs itself in the physics slot) and destroy it
// before the world.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/core/FrameStage.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/physics/BroadPhase.h"
#include "platform/physics/Geometry.h"

namespace engine {

class Collider;
class Component;
class GameObject;
class Rigidbody;
class Transform;
class World;

/// The nearest collider a ray met.
struct RaycastHit {
    /// Never null in a returned hit; valid until the end of the frame (destroyed objects are
    /// removed at stage 8), so keep a Ref<Collider> to hold it longer.
    engine::Collider* Collider = nullptr;
    glm::vec3 Point{0.0f};   ///< where the ray entered the volume, world space
    glm::vec3 Normal{0.0f};  ///< outward surface normal there
    float Distance = 0.0f;   ///< from the ray's origin to Point, world units

    GameObject& GetGameObject() const;
    Transform& GetTransform() const;
};

/// Options of a ray cast; the defaults are the engine's default ray settings.
struct RaycastSettings {
    /// Triggers are contact sensors, not sight blockers: rays pass through them unless asked.
    bool HitTriggers = false;
};

class Physics final : public IFrameStage {
public:
    /// Plugs itself into the world's physics slot.
    explicit Physics(World& world);
    /// Empties the slot (if still this stage). Colliders keep no pointer to it.
    ~Physics() override;
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    /// The physics stage of a world, or nullptr when none is installed.
    static Physics* Find(World& world);
    /// Same, but throws std::logic_error when the world has no physics stage.
    static Physics& Of(World& world);
    static Physics& Of(const Component& component);

    /// The nearest volume the ray enters within maxDistance (inclusive). The direction need not
    /// be unit length; a zero direction or a negative distance hits nothing. Volumes that hold
    /// the origin are not hit. Sees the volumes as of the last physics step (or their
    /// registration / SyncTransforms, whichever came later). Allocates nothing.
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      const RaycastSettings& settings = {});

    /// Brings every collider volume to where its object stands now (the physics step does this
    /// itself; call it after teleporting objects when a ray in the same frame must see them).
    void SyncTransforms();

    /// Stage 3: integrate dynamic bodies over dt game seconds, sync volumes, find the trigger
    /// pairs that began to overlap, then send their OnTriggerEnter.
    void Step(World& world, float dt) override;

    /// Acceleration of dynamic bodies, units/s²; default (0, -9.81, 0).
    const glm::vec3& Gravity() const { return _gravity; }
    void SetGravity(const glm::vec3& gravity) { _gravity = gravity; }

    /// Colliders taking part now.
    std::size_t ColliderCount() const { return _broadPhase.Count(); }
    /// Trigger pairs overlapping as of the last step.
    std::size_t ContactCount() const { return _contacts.size(); }

private:
    friend class Collider;
    friend class Rigidbody;

    struct ColliderRecord {
        engine::Collider* Owner = nullptr;  ///< nullptr: free slot
        Rigidbody* Body = nullptr;          ///< attached body
        glm::mat4 Placement{0.0f};          ///< object placement Volume was computed for
        Shape Volume;
        BroadPhase::ProxyId Proxy;
        bool Trigger = false;
        /// Volume, trigger flag or body changed since the last contact search: its pairs are
        /// tested again; the pairs of two unchanged volumes are carried over.
        bool Changed = false;
    };

    /// What a step reads of every collider to tell whether it moved, kept apart from the
    /// records so that the walk over still volumes touches little memory.
    struct SyncEntry {
        const Transform* Where = nullptr;  ///< the owner's transform; nullptr: free slot
        std::uint64_t Version = 0;         ///< world version of Where the volume was made for
    };

    /// A trigger pair, by the colliders' ids (lowest first), so a destroyed collider never
    /// matches a new one.
    struct PairKey {
        ObjectId A;
        ObjectId B;
        static bool Less(ObjectId x, ObjectId y) {
            return x.Index != y.Index ? x.Index < y.Index : x.Generation < y.Generation;
        }
        /// The pair of two colliders in a fixed order.
        static PairKey Of(ObjectId x, ObjectId y) {
            return Less(y, x) ? PairKey{y, x} : PairKey{x, y};
        }
        friend bool operator<(const PairKey& x, const PairKey& y) {
            return x.A != y.A ? Less(x.A, y.A) : Less(x.B, y.B);
        }
        friend bool operator==(const PairKey&, const PairKey&) = default;
    };

    /// An overlapping pair and the record slots of its two colliders (valid while both are
    /// registered: leaving ends the pair).
    struct Contact {
        PairKey Key;
        std::uint32_t SlotA = 0;
        std::uint32_t SlotB = 0;
    };

    struct ContactEvent {
        Ref<engine::Collider> A;
        Ref<engine::Collider> B;
        std::uint32_t Outer = 0;  ///< slot of A: the trigger (of two triggers, the lower slot)
        std::uint32_t Inner = 0;  ///< slot of B
    };

    void Register(engine::Collider& collider);
    void Unregister(engine::Collider& collider);
    void Refresh(engine::Collider& collider);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    bool Owns(const engine::Collider& collider) const;

    void RefreshAttachments();
    void Integrate(float dt);
    /// Brings a record's volume to its object's placement. `moved` false: the collider itself
    /// changed (size, offset, trigger flag), so the volume is recomputed even in place and counts
    /// as reshaped.
    void SyncRecord(std::uint32_t slot, bool moved = true);
    void MarkChanged(std::uint32_t slot);
    void RestOnGround(float dt);
    void FindContacts();
    /// Puts the new contacts in the order a search from every trigger in slot order, each in
    /// its broad-phase order, finds them.
    void OrderEvents();
    bool WasTouching(const PairKey& key) const;
    void DispatchContacts();

    World& _world;
    glm::vec3 _gravity{0.0f, -9.81f, 0.0f};
    BroadPhase _broadPhase;
    std::vector<ColliderRecord> _records;
    std::vector<SyncEntry> _sync;  ///< parallel to _records
    std::vector<std::uint32_t> _freeRecords;
    std::vector<Rigidbody*> _bodies;
    std::vector<float> _bodyLowest;  ///< per body: lowest point of its volumes (scratch)
    bool _attachmentsDirty = false;

    std::vector<Contact> _contacts;       ///< overlapping pairs with a trigger, sorted by key
    std::vector<Contact> _current;        ///< pairs found this step (scratch)
    std::vector<std::uint32_t> _changed;  ///< slots marked Changed since the search (may be stale)
    std::vector<std::uint8_t> _listed;    ///< per slot: in _changed now
    std::vector<std::uint32_t> _search;   ///< changed slots of this search, ascending (scratch)
    std::vector<ContactEvent> _events;    ///< pairs that began this step
    std::vector<ContactEvent> _dispatching;
    std::vector<std::uint32_t> _order;  ///< broad-phase visit order (scratch)
};

}  // namespace engine
