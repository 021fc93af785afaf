// The physics broad phase for a track that is long along z: volumes sorted by min z and found by
// binary search (a sweep window widened by the longest z extent). Still volumes and the few moving
// ones (rigid bodies, things that moved) are kept in two such sorted sets, so a moving volume costs
// a re-sort of the small set only; very long volumes (ground strips) sit in short lists beside.
// Buffers are reused, so steady-state queries allocate nothing.
#pragma once

#include "platform/core/Handle.h"
#include "platform/physics/Geometry.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {

class BroadPhase {
public:
    struct ProxyTag {};
    /// A volume in the broad phase (index and generation; the default value means none). Once
    /// the volume is removed its id no longer matches, even after the slot is reused.
    using ProxyId = Handle<ProxyTag>;

    /// Steps a moving volume must stay still before it rejoins the still set.
    static constexpr int kSettleSteps = 60;
    /// A volume longer along z than this many times the median length of its set (and at least
    /// kMinLongExtent units) is kept in the long list, so it does not widen every sweep window.
    static constexpr float kLongExtentFactor = 4.0f;
    static constexpr float kMinLongExtent = 8.0f;

    /// Adds a volume with the caller's value `user` (given back by queries). A pinned volume is
    /// always treated as moving (a rigid body); others start still. A sensor is a volume that
    /// rays may be told to pass by (a trigger).
    ProxyId Add(const Aabb& bounds, std::uint32_t user, bool pinned, bool sensor = false);
    /// Removes a volume; its slot may be reused under a new generation. Every operation below
    /// throws std::out_of_range for an id that is not in use (never given, removed, or none).
    void Remove(ProxyId proxy);
    /// New bounds for a volume that moved. A still volume becomes moving until it settles again.
    void Update(ProxyId proxy, const Aabb& bounds);
    /// New bounds for a volume that was resized or re-centred rather than moved: it stays in its
    /// set.
    void Reshape(ProxyId proxy, const Aabb& bounds);
    /// Pins a volume to the moving set, or lets it settle.
    void SetPinned(ProxyId proxy, bool pinned);
    /// Makes a volume a sensor or not (see Add).
    void SetSensor(ProxyId proxy, bool sensor);
    /// Whether the id names a volume in the broad phase now.
    bool Contains(ProxyId proxy) const { return _ids.IsLive(proxy); }
    /// Ends a physics step: moving volumes that have not changed for kSettleSteps rejoin the
    /// still set.
    void EndStep();

    const Aabb& Bounds(ProxyId proxy) const { return Data(proxy).Bounds; }
    bool IsMoving(ProxyId proxy) const { return Data(proxy).Set == SetKind::Moving; }
    /// Number of live volumes.
    std::size_t Count() const { return _still.size() + _moving.size(); }

    /// Casts a ray through the volumes whose bounds it crosses within maxDistance.
    /// narrow(user, best) tests the real shape within `best` and returns its hit distance (which
    /// then shortens the ray), or infinity for no hit. Returns the nearest distance found, or
    /// infinity.
    /// With passSensors, sensors are passed by before any test: the narrow test never sees them.
    template <typename Narrow>
    float CastRay(const Ray& ray, float maxDistance, Narrow&& narrow, bool passSensors = false);

    /// Calls visit(user) for every volume whose bounds overlap `box`.
    template <typename Visit>
    void QueryAabb(const Aabb& box, Visit&& visit);

    /// Calls visit(a, b) once for every pair of volumes whose bounds overlap and of which at
    /// least one is moving and flagged (flagged(user) true), in no particular order. One sweep
    /// over the sorted moving set finds them, rather than one query per flagged volume; pairs of
    /// two still volumes are left to QueryAabb.
    template <typename Flagged, typename Visit>
    void QueryMovingPairs(Flagged&& flagged, Visit&& visit);

private:
    enum class SetKind : std::uint8_t { Free, Still, Moving };

    struct Entry {
        Aabb Bounds;
        std::uint32_t User = 0;
        std::uint32_t From = 0;  ///< in a sweep: its index in the list the sweep was built from
        bool Sensor = false;
    };

    struct ProxyData {
        Aabb Bounds;
        std::uint32_t User = 0;
        std::uint32_t Slot = 0;  // index in _still or _moving
        SetKind Set = SetKind::Free;
        bool Pinned = false;
        bool Sensor = false;
        int StillSteps = 0;
    };

    /// One set of volumes sorted by min z, with its long volumes apart. While the set keeps its
    /// members (only their bounds change), a rebuild starts from the last order, which the few
    /// volumes that moved barely disturb.
    struct Sweep {
        bool Dirty = false;
        /// Members came or went since the last build: the list built from has a new layout.
        bool Reordered = true;
        std::vector<float> MinZ;
        std::vector<Entry> Sorted;
        std::vector<Entry> Long;
        float MaxExtentZ = 0.0f;

        /// The sweep's order: by min z, then by the caller's value.
        static bool Before(const Entry& a, const Entry& b);
        void Build(const std::vector<Entry>& from, std::vector<float>& scratch);
        /// Same members: the new bounds in the last order, sorted again. False when a volume
        /// changed between long and short (a full build is needed).
        template <typename IsLong>
        bool Refresh(const std::vector<Entry>& from, IsLong&& isLong);
        template <typename Test>
        void CastRay(const Ray& ray, float& best, Test&& test) const;
        template <typename Visit>
        void Query(const Aabb& box, Visit&& visit) const;
    };

    const ProxyData& Data(ProxyId proxy) const;
    ProxyData& Data(ProxyId proxy) {
        return const_cast<ProxyData&>(static_cast<const BroadPhase&>(*this).Data(proxy));
    }
    /// Room in every buffer for `count` volumes in either set, so that volumes changing sets
    /// and sweeps being rebuilt never allocate: growth happens when volumes are added.
    void ReserveFor(std::size_t count);
    void Insert(std::uint32_t index, SetKind set);
    void Detach(std::uint32_t index);
    void EnsureBuilt();

    HandleSlots<ProxyTag> _ids;
    std::vector<ProxyData> _proxies;     // by handle index (index 0 unused)
    std::vector<std::uint32_t> _still;   // indices of the still set's members, unordered
    std::vector<std::uint32_t> _moving;  // indices of the moving set's members, unordered
    std::vector<Entry> _movingEntries;   // their bounds, parallel to _moving
    std::vector<Entry> _gather;          // scratch for building the still sweep
    std::vector<float> _scratch;
    std::vector<std::uint8_t> _flags;  ///< scratch of QueryMovingPairs, parallel to a sweep
    Sweep _stillSweep;
    Sweep _movingSweep;
};

template <typename Test>
void BroadPhase::Sweep::CastRay(const Ray& ray, float& best, Test&& test) const {
    for (const Entry& e : Long)
        test(e);
    const std::size_t n = Sorted.size();
    if (n == 0)
        return;
    const float oz = ray.Origin.z;
    const float dz = ray.Direction.z;
    // Where along z the ray is after `best` (a ray square to z never leaves its z, and
    // 0 * infinity must not turn into NaN).
    auto endZ = [&] { return dz == 0.0f ? oz : oz + dz * best; };
    if (dz >= 0.0f) {
        // Walk up from the first volume that can reach the ray's start; a hit shortens the far
        // end of the window.
        const float zLow = oz;
        float zHigh = endZ();
        std::size_t i = static_cast<std::size_t>(
            std::lower_bound(MinZ.begin(), MinZ.end(), zLow - MaxExtentZ) - MinZ.begin());
        for (; i < n && MinZ[i] <= zHigh; ++i) {
            const Entry& e = Sorted[i];
            if (e.Bounds.Max.z < zLow)
                continue;
            test(e);
            zHigh = endZ();
        }
    } else {
        // Walk down from the last volume that starts before the ray's start.
        float zLow = endZ();
        const float zHigh = oz;
        std::size_t i = static_cast<std::size_t>(std::upper_bound(MinZ.begin(), MinZ.end(), zHigh) -
                                                 MinZ.begin());
        while (i > 0) {
            --i;
            if (MinZ[i] < zLow - MaxExtentZ)
                break;
            const Entry& e = Sorted[i];
            if (e.Bounds.Max.z < zLow)
                continue;
            test(e);
            zLow = endZ();
        }
    }
}

template <typename Visit>
void BroadPhase::Sweep::Query(const Aabb& box, Visit&& visit) const {
    for (const Entry& e : Long) {
        if (e.Bounds.Overlaps(box))
            visit(e.User);
    }
    const std::size_t n = Sorted.size();
    std::size_t i = static_cast<std::size_t>(
        std::lower_bound(MinZ.begin(), MinZ.end(), box.Min.z - MaxExtentZ) - MinZ.begin());
    for (; i < n && MinZ[i] <= box.Max.z; ++i) {
        if (Sorted[i].Bounds.Overlaps(box))
            visit(Sorted[i].User);
    }
}

template <typename Narrow>
float BroadPhase::CastRay(const Ray& ray, float maxDistance, Narrow&& narrow, bool passSensors) {
    constexpr float kNoHit = std::numeric_limits<float>::infinity();
    if (!(maxDistance >= 0.0f))
        return kNoHit;
    EnsureBuilt();
    float best = maxDistance;
    bool found = false;
    // Bounds of the ray's segment: a cheap first test that most candidates fail.
    Aabb segment;
    for (int i = 0; i < 3; ++i) {
        const float o = ray.Origin[i];
        const float end = ray.Direction[i] == 0.0f ? o : o + ray.Direction[i] * maxDistance;
        segment.Min[i] = std::min(o, end);
        segment.Max[i] = std::max(o, end);
    }
    auto test = [&](const Entry& e) {
        if ((passSensors && e.Sensor) || !segment.Overlaps(e.Bounds) ||
            !RayEntersAabb(ray, e.Bounds, best))
            return;
        const float d = narrow(e.User, best);
        if (d <= best) {
            best = d;
            found = true;
        }
    };
    _stillSweep.CastRay(ray, best, test);
    _movingSweep.CastRay(ray, best, test);
    return found ? best : kNoHit;
}

template <typename Visit>
void BroadPhase::QueryAabb(const Aabb& box, Visit&& visit) {
    EnsureBuilt();
    _stillSweep.Query(box, visit);
    _movingSweep.Query(box, visit);
}

template <typename Flagged, typename Visit>
void BroadPhase::QueryMovingPairs(Flagged&& flagged, Visit&& visit) {
    EnsureBuilt();
    const Sweep& moving = _movingSweep;
    const Sweep& still = _stillSweep;
    const std::size_t n = moving.Sorted.size();
    const std::size_t longCount = moving.Long.size();
    // Flags read once per volume: the sorted ones first, then the long ones.
    _flags.clear();
    for (const Entry& e : moving.Sorted)
        _flags.push_back(flagged(e.User) ? 1 : 0);
    for (const Entry& e : moving.Long)
        _flags.push_back(flagged(e.User) ? 1 : 0);
    const std::uint8_t* sortedFlags = _flags.data();
    const std::uint8_t* longFlags = _flags.data() + n;

    // Moving with moving: a sweep along z, each volume against those that start within it.
    for (std::size_t i = 0; i < n; ++i) {
        const Entry& a = moving.Sorted[i];
        const bool fa = sortedFlags[i] != 0;
        const float maxZ = a.Bounds.Max.z;
        for (std::size_t j = i + 1; j < n && moving.MinZ[j] <= maxZ; ++j) {
            if ((fa || sortedFlags[j] != 0) && a.Bounds.Overlaps(moving.Sorted[j].Bounds))
                visit(a.User, moving.Sorted[j].User);
        }
    }
    for (std::size_t l = 0; l < longCount; ++l) {
        const Entry& a = moving.Long[l];
        const bool fa = longFlags[l] != 0;
        for (std::size_t j = 0; j < n; ++j) {
            if ((fa || sortedFlags[j] != 0) && a.Bounds.Overlaps(moving.Sorted[j].Bounds))
                visit(a.User, moving.Sorted[j].User);
        }
        for (std::size_t m = l + 1; m < longCount; ++m) {
            if ((fa || longFlags[m] != 0) && a.Bounds.Overlaps(moving.Long[m].Bounds))
                visit(a.User, moving.Long[m].User);
        }
    }

    // Flagged moving with still: the moving volumes come in order of min z, so the start of
    // the still window only moves forward.
    const std::size_t stillCount = still.Sorted.size();
    std::size_t low = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (sortedFlags[i] == 0)
            continue;
        const Entry& a = moving.Sorted[i];
        const float from = a.Bounds.Min.z - still.MaxExtentZ;
        while (low < stillCount && still.MinZ[low] < from)
            ++low;
        for (std::size_t k = low; k < stillCount && still.MinZ[k] <= a.Bounds.Max.z; ++k) {
            if (a.Bounds.Overlaps(still.Sorted[k].Bounds))
                visit(a.User, still.Sorted[k].User);
        }
        for (const Entry& e : still.Long) {
            if (a.Bounds.Overlaps(e.Bounds))
                visit(a.User, e.User);
        }
    }
    for (std::size_t l = 0; l < longCount; ++l) {
        if (longFlags[l] == 0)
            continue;
        const std::uint32_t user = moving.Long[l].User;
        still.Query(moving.Long[l].Bounds, [&](std::uint32_t other) { visit(user, other); });
    }
}

}  // namespace engine
