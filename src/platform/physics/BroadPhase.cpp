/*
 * Tracks volume bounds in two sets, still and moving, each with a sweep sorted by min z for fast
 * queries. The proxy record is the master copy, the set lists hold proxy indices, and the sweeps
 * hold copies that go stale. Changes only mark a sweep dirty; EnsureBuilt rebuilds it when a query
 * next needs it. Updating a still volume puts it in the moving set, and EndStep brings it back
 * after enough quiet steps.
 */
#include "platform/physics/BroadPhase.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {

// At least doubles when it grows, so adding volumes one by one seldom reallocates: capacity 8
// asked for 9 becomes 16.
template <typename T>
void Grow(std::vector<T>& v, std::size_t count) {
    if (v.capacity() < count)
        v.reserve(std::max(count, 2 * v.capacity()));
}

}  // namespace

BroadPhase::ProxyId BroadPhase::Add(const Aabb& bounds, std::uint32_t user, bool pinned,
                                    bool sensor) {
    const ProxyId id = _ids.Acquire();
    if (_proxies.size() < _ids.Capacity())
        _proxies.resize(_ids.Capacity());
    ProxyData& p = _proxies[id.Index];
    p.Bounds = bounds;
    p.User = user;
    p.Pinned = pinned;
    p.Sensor = sensor;
    p.StillSteps = 0;
    Insert(id.Index, pinned ? SetKind::Moving : SetKind::Still);
    ReserveFor(Count());
    return id;
}

void BroadPhase::ReserveFor(std::size_t count) {
    Grow(_still, count);
    Grow(_moving, count);
    Grow(_movingEntries, count);
    Grow(_gather, count);
    Grow(_scratch, count);
    Grow(_flags, count);
    for (Sweep* sweep : {&_stillSweep, &_movingSweep}) {
        Grow(sweep->MinZ, count);
        Grow(sweep->Sorted, count);
        Grow(sweep->Long, count);
    }
}

const BroadPhase::ProxyData& BroadPhase::Data(ProxyId proxy) const {
    if (!_ids.IsLive(proxy))
        throw std::out_of_range("broad phase proxy is not in use");
    return _proxies[proxy.Index];
}

void BroadPhase::Remove(ProxyId proxy) {
    ProxyData& p = Data(proxy);
    Detach(proxy.Index);
    p.Set = SetKind::Free;
    _ids.Release(proxy);
}

void BroadPhase::Update(ProxyId proxy, const Aabb& bounds) {
    ProxyData& p = Data(proxy);
    // Unchanged bounds leave the still count running, so a caller may update every step and the
    // volume can still settle.
    if (p.Bounds.Min == bounds.Min && p.Bounds.Max == bounds.Max)
        return;
    p.Bounds = bounds;
    p.StillSteps = 0;
    if (p.Set == SetKind::Moving) {
        _movingEntries[p.Slot].Bounds = bounds;
        _movingSweep.Dirty = true;
        return;
    }
    // The proxy's bounds are already the new ones here, and Insert copies them into the moving
    // entry.
    Detach(proxy.Index);
    Insert(proxy.Index, SetKind::Moving);
}

void BroadPhase::Reshape(ProxyId proxy, const Aabb& bounds) {
    ProxyData& p = Data(proxy);
    p.Bounds = bounds;
    if (p.Set == SetKind::Moving) {
        _movingEntries[p.Slot].Bounds = bounds;
        _movingSweep.Dirty = true;
    } else {
        // Still bounds are kept in the proxy, so marking the sweep is enough; the next build
        // gathers them again.
        _stillSweep.Dirty = true;
    }
}

// Unpinning leaves the volume in the moving set; the count restarts at 0 and EndStep settles it
// later.
void BroadPhase::SetPinned(ProxyId proxy, bool pinned) {
    ProxyData& p = Data(proxy);
    p.Pinned = pinned;
    p.StillSteps = 0;
    if (pinned && p.Set == SetKind::Still) {
        Detach(proxy.Index);
        Insert(proxy.Index, SetKind::Moving);
    }
}

void BroadPhase::SetSensor(ProxyId proxy, bool sensor) {
    ProxyData& p = Data(proxy);
    if (p.Sensor == sensor)
        return;
    p.Sensor = sensor;
    if (p.Set == SetKind::Moving) {
        _movingEntries[p.Slot].Sensor = sensor;
        _movingSweep.Dirty = true;
    } else {
        _stillSweep.Dirty = true;
    }
}

void BroadPhase::EndStep() {
    // Backwards, because settling swaps the last moving volume into the freed slot.
    for (std::size_t i = _moving.size(); i-- > 0;) {
        const std::uint32_t index = _moving[i];
        ProxyData& p = _proxies[index];
        if (p.Pinned)
            continue;
        // A change resets the count to 0, so with kSettleSteps at 60 the volume settles in the
        // 60th EndStep that follows it.
        if (++p.StillSteps < kSettleSteps)
            continue;
        Detach(index);
        Insert(index, SetKind::Still);
    }
}

void BroadPhase::Insert(std::uint32_t index, SetKind set) {
    ProxyData& p = _proxies[index];
    p.Set = set;
    if (set == SetKind::Still) {
        p.Slot = static_cast<std::uint32_t>(_still.size());
        _still.push_back(index);
        _stillSweep.Dirty = true;
        _stillSweep.Reordered = true;
    } else {
        p.Slot = static_cast<std::uint32_t>(_moving.size());
        _moving.push_back(index);
        _movingEntries.push_back({p.Bounds, p.User, 0, p.Sensor});
        _movingSweep.Dirty = true;
        _movingSweep.Reordered = true;
    }
}

// Removes in constant time by moving the last member into the gap: taking slot 0 from [4, 7, 9]
// leaves [9, 7], and proxy 9 now has slot 0. Set must still name the current list, so callers
// change it afterwards.
void BroadPhase::Detach(std::uint32_t index) {
    ProxyData& p = _proxies[index];
    std::vector<std::uint32_t>& list = p.Set == SetKind::Still ? _still : _moving;
    const std::uint32_t slot = p.Slot;
    const std::uint32_t last = list.back();
    list[slot] = last;
    _proxies[last].Slot = slot;
    list.pop_back();
    if (p.Set == SetKind::Moving) {
        _movingEntries[slot] = _movingEntries.back();
        _movingEntries.pop_back();
        _movingSweep.Dirty = true;
        _movingSweep.Reordered = true;
    } else {
        _stillSweep.Dirty = true;
        _stillSweep.Reordered = true;
    }
}

void BroadPhase::EnsureBuilt() {
    if (_stillSweep.Dirty) {
        _gather.clear();
        for (std::uint32_t index : _still)
            _gather.push_back(
                {_proxies[index].Bounds, _proxies[index].User, 0, _proxies[index].Sensor});
        _stillSweep.Build(_gather, _scratch);
    }
    if (_movingSweep.Dirty)
        _movingSweep.Build(_movingEntries, _scratch);
}

bool BroadPhase::Sweep::Before(const Entry& a, const Entry& b) {
    if (a.Bounds.Min.z != b.Bounds.Min.z)
        return a.Bounds.Min.z < b.Bounds.Min.z;
    return a.User < b.User;
}

void BroadPhase::Sweep::Build(const std::vector<Entry>& from, std::vector<float>& scratch) {
    Dirty = false;
    // Sorted entries find their new bounds through From, an index that holds only while the source
    // list keeps its layout.
    const bool sameMembers = !Reordered && Sorted.size() + Long.size() == from.size();
    Reordered = false;
    if (from.empty()) {
        Sorted.clear();
        Long.clear();
        MinZ.clear();
        MaxExtentZ = 0.0f;
        return;
    }

    scratch.clear();
    for (const Entry& e : from)
        scratch.push_back(e.Bounds.Max.z - e.Bounds.Min.z);
    const auto mid = scratch.begin() + static_cast<std::ptrdiff_t>(scratch.size() / 2);
    std::nth_element(scratch.begin(), mid, scratch.end());
    // Extents 2, 3 and 50 have median 3, so the limit is 12 and only 50 is long; with median 1 the
    // limit is 8, not 4.
    const float longExtent = std::max(kMinLongExtent, kLongExtentFactor * *mid);
    auto isLong = [longExtent](const Entry& e) {
        return e.Bounds.Max.z - e.Bounds.Min.z > longExtent;
    };

    // A failed Refresh may have changed some entries, but the full build below clears both lists
    // first.
    if (sameMembers && Refresh(from, isLong))
        return;

    Sorted.clear();
    Long.clear();
    MinZ.clear();
    MaxExtentZ = 0.0f;
    for (std::size_t k = 0; k < from.size(); ++k) {
        Entry e = from[k];
        e.From = static_cast<std::uint32_t>(k);
        if (isLong(e)) {
            Long.push_back(e);
        } else {
            Sorted.push_back(e);
            // Long volumes are left out, since queries widen their window by this value.
            MaxExtentZ = std::max(MaxExtentZ, e.Bounds.Max.z - e.Bounds.Min.z);
        }
    }
    std::sort(Sorted.begin(), Sorted.end(), Before);
    for (const Entry& e : Sorted)
        MinZ.push_back(e.Bounds.Min.z);
}

template <typename IsLong>
bool BroadPhase::Sweep::Refresh(const std::vector<Entry>& from, IsLong&& isLong) {
    // The new bounds into the last order; a volume that became long or short needs a new split.
    for (Entry& e : Sorted) {
        e.Bounds = from[e.From].Bounds;
        e.Sensor = from[e.From].Sensor;
        if (isLong(e))
            return false;
    }
    for (Entry& e : Long) {
        e.Bounds = from[e.From].Bounds;
        e.Sensor = from[e.From].Sensor;
        if (!isLong(e))
            return false;
    }
    // An insertion sort costs one comparison per volume when little moved; past a few shifts per
    // volume (a level teleported its things), a full sort is cheaper.
    const std::size_t n = Sorted.size();
    // Shifts allowed for the whole pass, not for each volume: 100 volumes share 800.
    std::size_t budget = 8 * n;
    bool sorted = true;
    for (std::size_t i = 1; i < n && sorted; ++i) {
        if (!Before(Sorted[i], Sorted[i - 1]))
            continue;
        const Entry moving = Sorted[i];
        std::size_t j = i;
        for (; j > 0 && Before(moving, Sorted[j - 1]); --j) {
            Sorted[j] = Sorted[j - 1];
            if (--budget == 0) {
                sorted = false;
                // The entry at j - 1 was just copied up, and break skips the loop's own step down
                // to that free place.
                --j;
                break;
            }
        }
        // Runs even when the budget is spent; without it the lifted entry would be lost and its
        // neighbour doubled.
        Sorted[j] = moving;
    }
    if (!sorted)
        std::sort(Sorted.begin(), Sorted.end(), Before);
    // Recomputed from zero so that it can shrink again. MinZ already has n elements, as members
    // and split are unchanged.
    MaxExtentZ = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        MinZ[i] = Sorted[i].Bounds.Min.z;
        MaxExtentZ = std::max(MaxExtentZ, Sorted[i].Bounds.Max.z - Sorted[i].Bounds.Min.z);
    }
    return true;
}

}  // namespace engine
