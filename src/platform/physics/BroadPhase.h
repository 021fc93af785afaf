// The physics broad phase for a track that is long along z: still volumes sorted by min z and found
// by binary search (a sweep window widened by the longest z extent), very long volumes and moving
// volumes kept apart in short lists. Buffers are reused, so steady-state queries allocate nothing.
#pragma once

#include "platform/physics/Geometry.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {

class BroadPhase {
public:
    /// Index of a volume in the broad phase; kNoProxy means none.
    using ProxyId = std::uint32_t;
    static constexpr ProxyId kNoProxy = std::numeric_limits<ProxyId>::max();

    /// Steps a moving volume must stay still before it rejoins the sorted set.
    static constexpr int kSettleSteps = 60;
    /// A still volume longer along z than this many times the median length (and at least
    /// kMinLongExtent units) is kept in the long list, so it does not widen every sweep window.
    static constexpr float kLongExtentFactor = 4.0f;
    static constexpr float kMinLongExtent = 8.0f;

    /// Adds a volume with the caller's value `user` (given back by queries). A pinned volume is
    /// always treated as moving (a rigid body); others start still.
    ProxyId Add(const Aabb& bounds, std::uint32_t user, bool pinned);
    /// Removes a volume; its id may be handed out again.
    void Remove(ProxyId proxy);
    /// New bounds for a volume that moved. A still volume becomes moving until it settles again.
    void Update(ProxyId proxy, const Aabb& bounds);
    /// New bounds for a volume that was resized or re-centred rather than moved: it stays in its
    /// set (a still one is re-sorted before the next query).
    void Reshape(ProxyId proxy, const Aabb& bounds);
    /// Pins a volume to the moving set, or lets it settle.
    void SetPinned(ProxyId proxy, bool pinned);
    /// Ends a physics step: moving volumes that have not changed for kSettleSteps rejoin the
    /// sorted set.
    void EndStep();

    const Aabb& Bounds(ProxyId proxy) const { return _proxies[proxy].Bounds; }
    bool IsMoving(ProxyId proxy) const { return _proxies[proxy].Set == SetKind::Moving; }
    /// Number of live volumes.
    std::size_t Count() const { return _still.size() + _moving.size(); }

    /// Casts a ray through the volumes whose bounds it crosses within maxDistance, nearest
    /// regions first along z where it can. narrow(user, best) tests the real shape within `best`
    /// and returns its hit distance (which then shortens the ray), or infinity for no hit.
    /// Returns the nearest distance found, or infinity.
    template <typename Narrow>
    float CastRay(const Ray& ray, float maxDistance, Narrow&& narrow);

    /// Calls visit(user) for every volume whose bounds overlap `box`.
    template <typename Visit>
    void QueryAabb(const Aabb& box, Visit&& visit);

private:
    enum class SetKind : std::uint8_t { Free, Still, Moving };

    struct Entry {
        Aabb Bounds;
        std::uint32_t User = 0;
    };

    struct ProxyData {
        Aabb Bounds;
        std::uint32_t User = 0;
        std::uint32_t Slot = 0;  // index in _still or _moving
        SetKind Set = SetKind::Free;
        bool Pinned = false;
        int StillSteps = 0;
    };

    void Insert(ProxyId proxy, SetKind set);
    void Detach(ProxyId proxy);
    void Rebuild();
    void EnsureBuilt() {
        if (_dirty)
            Rebuild();
    }

    std::vector<ProxyData> _proxies;
    std::vector<ProxyId> _freeIds;
    std::vector<ProxyId> _still;        // members of the sorted set, unordered
    std::vector<ProxyId> _moving;       // members of the moving set
    std::vector<Entry> _movingEntries;  // dense copy of their bounds, parallel to _moving

    // Built from _still when it changes.
    bool _dirty = false;
    std::vector<float> _sortedMinZ;
    std::vector<Entry> _sorted;
    std::vector<Entry> _long;
    std::vector<float> _scratch;
    float _maxExtentZ = 0.0f;
};

template <typename Narrow>
float BroadPhase::CastRay(const Ray& ray, float maxDistance, Narrow&& narrow) {
    constexpr float kNoHit = std::numeric_limits<float>::infinity();
    if (!(maxDistance >= 0.0f))
        return kNoHit;
    EnsureBuilt();
    float best = maxDistance;
    bool found = false;
    auto test = [&](const Entry& e) {
        if (!RayEntersAabb(ray, e.Bounds, best))
            return;
        const float d = narrow(e.User, best);
        if (d <= best) {
            best = d;
            found = true;
        }
    };
    for (const Entry& e : _long)
        test(e);
    for (const Entry& e : _movingEntries)
        test(e);

    const std::size_t n = _sorted.size();
    if (n != 0) {
        const float oz = ray.Origin.z;
        const float dz = ray.Direction.z;
        // Where along z the ray is after `best` (a ray square to z never leaves its z, and
        // 0 * infinity must not turn into NaN).
        auto endZ = [&] { return dz == 0.0f ? oz : oz + dz * best; };
        if (dz >= 0.0f) {
            // Walk up from the first volume that can reach the ray's start; a hit shortens the
            // far end of the window.
            const float zLow = oz;
            float zHigh = endZ();
            std::size_t i = static_cast<std::size_t>(
                std::lower_bound(_sortedMinZ.begin(), _sortedMinZ.end(), zLow - _maxExtentZ) -
                _sortedMinZ.begin());
            for (; i < n && _sortedMinZ[i] <= zHigh; ++i) {
                const Entry& e = _sorted[i];
                if (e.Bounds.Max.z < zLow)
                    continue;
                test(e);
                zHigh = endZ();
            }
        } else {
            // Walk down from the last volume that starts before the ray's start.
            float zLow = endZ();
            const float zHigh = oz;
            std::size_t i = static_cast<std::size_t>(
                std::upper_bound(_sortedMinZ.begin(), _sortedMinZ.end(), zHigh) -
                _sortedMinZ.begin());
            while (i > 0) {
                --i;
                if (_sortedMinZ[i] < zLow - _maxExtentZ)
                    break;
                const Entry& e = _sorted[i];
                if (e.Bounds.Max.z < zLow)
                    continue;
                test(e);
                zLow = endZ();
            }
        }
    }
    return found ? best : kNoHit;
}

template <typename Visit>
void BroadPhase::QueryAabb(const Aabb& box, Visit&& visit) {
    EnsureBuilt();
    for (const Entry& e : _long) {
        if (e.Bounds.Overlaps(box))
            visit(e.User);
    }
    for (const Entry& e : _movingEntries) {
        if (e.Bounds.Overlaps(box))
            visit(e.User);
    }
    const std::size_t n = _sorted.size();
    std::size_t i = static_cast<std::size_t>(
        std::lower_bound(_sortedMinZ.begin(), _sortedMinZ.end(), box.Min.z - _maxExtentZ) -
        _sortedMinZ.begin());
    for (; i < n && _sortedMinZ[i] <= box.Max.z; ++i) {
        if (_sorted[i].Bounds.Overlaps(box))
            visit(_sorted[i].User);
    }
}

}  // namespace engine
