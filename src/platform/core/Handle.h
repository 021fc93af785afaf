// The engine's one handle scheme (objects, routines, tweens, physics proxies): a slot index and
// a generation, zero meaning none, checked on every use, so a stale handle reads as absent.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

/// A handle into one kind of slot table; `Tag` keeps the kinds apart at compile time.
template <typename Tag>
struct Handle {
    std::uint32_t Index = 0;       ///< slot; 0 means none
    std::uint32_t Generation = 0;  ///< bumped each time the slot is released

    bool IsNone() const { return Index == 0; }
    explicit operator bool() const { return Index != 0; }
    friend bool operator==(Handle, Handle) = default;
};

/// Hands out and checks handles of one kind. Slot 0 is never used; a released slot's
/// generation moves on, so every handle to its earlier occupant stops matching.
template <typename Tag>
class HandleSlots {
public:
    using Id = Handle<Tag>;

    /// A fresh handle (reuses a released slot when there is one).
    Id Acquire() {
        std::uint32_t index;
        if (!_free.empty()) {
            index = _free.back();
            _free.pop_back();
        } else {
            index = static_cast<std::uint32_t>(_generations.size());
            _generations.push_back(1);
            // The free list can never hold more than every slot: its room grows here, so a
            // release (often in a frame that starts nothing) never allocates.
            if (_free.capacity() < _generations.capacity())
                _free.reserve(_generations.capacity());
        }
        ++_live;
        return {index, _generations[index]};
    }
    /// Ends the handle; stale or none handles are ignored. True when it was live.
    bool Release(Id id) {
        if (!IsLive(id))
            return false;
        if (++_generations[id.Index] == 0)
            _generations[id.Index] = 1;  // generation 0 never matches a live handle
        _free.push_back(id.Index);
        --_live;
        return true;
    }
    /// True while the handle's slot still holds the occupant it was given to.
    bool IsLive(Id id) const {
        return id.Index != 0 && id.Index < _generations.size() &&
               _generations[id.Index] == id.Generation;
    }
    /// Keeps room for `count` slots, so that acquiring and releasing up to that many does not
    /// allocate.
    void Reserve(std::size_t count) {
        _generations.reserve(count + 1);
        _free.reserve(count + 1);
    }
    /// Number of slots ever made, slot 0 included: the bound for side tables indexed by slot.
    std::uint32_t Capacity() const { return static_cast<std::uint32_t>(_generations.size()); }
    /// Handles acquired and not yet released.
    std::size_t LiveCount() const { return _live; }

private:
    std::vector<std::uint32_t> _generations = std::vector<std::uint32_t>(1, 0);
    std::vector<std::uint32_t> _free;
    std::size_t _live = 0;
};

}  // namespace engine

template <typename Tag>
struct std::hash<engine::Handle<Tag>> {
    std::size_t operator()(engine::Handle<Tag> h) const noexcept {
        return (static_cast<std::size_t>(h.Generation) << 32) ^ h.Index;
    }
};
