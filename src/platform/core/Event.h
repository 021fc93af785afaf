// Synchronous multicast events. Handlers run in subscription order; a handler may add or remove
// handlers (itself included) while the event is raised: those removed before their turn are
// skipped, those added wait for the next raise. Raising does not allocate.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

/// Identifies one subscription; 0 means none.
using EventToken = std::uint64_t;

namespace detail {
/// Raises under way on this thread, of any event.
inline thread_local int tEventRaiseDepth = 0;
}  // namespace detail

/// True while some event's handlers run on this thread (the world defers scene loads then, so a
/// handler cannot free the object whose event is being raised).
inline bool EventRaising() {
    return detail::tEventRaiseDepth > 0;
}

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    /// Copies the live subscriptions (new tokens are not issued: the copy answers to the same).
    Event(const Event& other) { CopyFrom(other); }
    Event& operator=(const Event& other) {
        if (this != &other) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }
    Event(Event&& other) noexcept
        : _entries(std::move(other._entries)),
          _alive(std::exchange(other._alive, 0)),
          _dead(std::exchange(other._dead, 0)),
          _nextToken(other._nextToken) {
        other._entries.clear();
    }
    Event& operator=(Event&& other) noexcept {
        if (this != &other) {
            _entries = std::move(other._entries);
            other._entries.clear();
            _alive = std::exchange(other._alive, 0);
            _dead = std::exchange(other._dead, 0);
            _nextToken = other._nextToken;
        }
        return *this;
    }

    /// Subscribes a callable; the token removes it again.
    EventToken Add(Handler handler) { return AddEntry(std::move(handler), nullptr, {}); }

    /// Subscribes a member function of an object; removable by (object, member).
    template <typename T>
    EventToken Add(T* object, void (T::*member)(Args...)) {
        return AddEntry([object, member](Args... args) { (object->*member)(args...); }, object,
                        MemberKey(member));
    }
    template <typename T>
    EventToken Add(const T* object, void (T::*member)(Args...) const) {
        return AddEntry([object, member](Args... args) { (object->*member)(args...); }, object,
                        MemberKey(member));
    }

    /// Removes the subscription with this token; unknown tokens are ignored.
    void Remove(EventToken token) {
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            if (_entries[i]->Alive && _entries[i]->Token == token) {
                Kill(i);
                return;
            }
        }
    }

    /// Removes the latest subscription of this (object, member) pair, as a delegate removal does.
    template <typename T>
    void Remove(T* object, void (T::*member)(Args...)) {
        RemoveLatest(object, MemberKey(member));
    }
    template <typename T>
    void Remove(const T* object, void (T::*member)(Args...) const) {
        RemoveLatest(object, MemberKey(member));
    }

    /// Removes every subscription of an object.
    void RemoveAll(const void* object) {
        for (std::size_t i = _entries.size(); i-- > 0;) {
            if (_entries[i]->Alive && _entries[i]->Object == object)
                Kill(i);
        }
    }

    void Clear() {
        for (std::size_t i = _entries.size(); i-- > 0;) {
            if (_entries[i]->Alive)
                Kill(i);
        }
    }
    bool Empty() const { return _alive == 0; }
    std::size_t Count() const { return _alive; }

    /// Calls every handler subscribed when the raise began and still subscribed when its turn
    /// comes; with no handlers it does nothing.
    void Invoke(Args... args) {
        if (_alive == 0)
            return;
        const std::size_t count = _entries.size();
        RaiseScope scope(*this);
        for (std::size_t i = 0; i < count; ++i) {
            // Entries are separate nodes and are only freed when no raise is under way, so the
            // handler stays put even if it subscribes others (which may grow the list).
            Entry& e = *_entries[i];
            if (e.Alive)
                e.Fn(args...);
        }
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    using Key = std::array<unsigned char, 2 * sizeof(void*)>;

    struct Entry {
        EventToken Token;
        Handler Fn;
        const void* Object;
        Key Member;
        bool Alive = true;
    };

    struct RaiseScope {
        Event& Owner;
        explicit RaiseScope(Event& owner) : Owner(owner) {
            ++Owner._raising;
            ++detail::tEventRaiseDepth;
        }
        ~RaiseScope() {
            --detail::tEventRaiseDepth;
            if (--Owner._raising == 0 && Owner._dead > 0)
                Owner.Compact();
        }
        RaiseScope(const RaiseScope&) = delete;
        RaiseScope& operator=(const RaiseScope&) = delete;
    };

    template <typename M>
    static Key MemberKey(M member) {
        static_assert(sizeof(M) <= sizeof(Key), "member pointer too large for the key");
        Key key{};
        std::memcpy(key.data(), &member, sizeof(M));
        return key;
    }

    EventToken AddEntry(Handler fn, const void* object, Key member) {
        const EventToken token = ++_nextToken;
        _entries.push_back(
            std::make_unique<Entry>(Entry{token, std::move(fn), object, member, true}));
        ++_alive;
        return token;
    }

    void RemoveLatest(const void* object, const Key& key) {
        for (std::size_t i = _entries.size(); i-- > 0;) {
            if (_entries[i]->Alive && _entries[i]->Object == object && _entries[i]->Member == key) {
                Kill(i);
                return;
            }
        }
    }

    /// Ends a subscription; during a raise the entry stays (dead) until the raise is over.
    void Kill(std::size_t index) {
        --_alive;
        if (_raising > 0) {
            _entries[index]->Alive = false;
            ++_dead;
        } else {
            _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }

    void Compact() {
        std::erase_if(_entries, [](const std::unique_ptr<Entry>& e) { return !e->Alive; });
        _dead = 0;
    }

    void CopyFrom(const Event& other) {
        for (const auto& e : other._entries) {
            if (!e->Alive)
                continue;
            _entries.push_back(std::make_unique<Entry>(*e));
            ++_alive;
        }
        _nextToken = other._nextToken;
    }

    std::vector<std::unique_ptr<Entry>> _entries;
    std::size_t _alive = 0;
    std::size_t _dead = 0;
    int _raising = 0;
    EventToken _nextToken = 0;
};

}  // namespace engine
