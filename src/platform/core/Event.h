// Synchronous multicast events. Handlers run in subscription order on a snapshot of the list,
// so a handler may add or remove handlers (itself included) while the event is raised.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

/// Identifies one subscription; 0 means none.
using EventToken = std::uint64_t;

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    /// Subscribes a callable; the token removes it again.
    EventToken Add(Handler handler) { return AddEntry(std::move(handler), nullptr, {}); }

    /// Subscribes a member function of an object; removable by (object, member).
    template <typename T>
    EventToken Add(T* object, void (T::*member)(Args...)) {
        return AddEntry([object, member](Args... args) { (object->*member)(args...); }, object,
                        MemberKey(member));
    }

    /// Removes the subscription with this token; unknown tokens are ignored.
    void Remove(EventToken token) {
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            if (it->Token == token) {
                it->Alive = false;
                _entries.erase(it);
                return;
            }
        }
    }

    /// Removes the latest subscription of this (object, member) pair, as a delegate removal does.
    template <typename T>
    void Remove(T* object, void (T::*member)(Args...)) {
        const auto key = MemberKey(member);
        for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
            if (it->Object == object && it->Member == key) {
                it->Alive = false;
                _entries.erase(std::next(it).base());
                return;
            }
        }
    }

    /// Removes every subscription of an object.
    void RemoveAll(const void* object) {
        std::erase_if(_entries, [object](const Entry& e) { return e.Object == object; });
    }

    void Clear() { _entries.clear(); }
    bool Empty() const { return _entries.empty(); }
    std::size_t Count() const { return _entries.size(); }

    /// Calls every handler subscribed when the raise began and still subscribed when its turn
    /// comes; with no handlers it does nothing.
    void Invoke(Args... args) {
        if (_entries.empty())
            return;
        std::vector<std::pair<EventToken, Handler>> snapshot;
        snapshot.reserve(_entries.size());
        for (const auto& e : _entries)
            snapshot.emplace_back(e.Token, e.Fn);
        for (auto& [token, fn] : snapshot) {
            if (!Contains(token))
                continue;
            fn(args...);
        }
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    struct Entry {
        EventToken Token;
        Handler Fn;
        const void* Object;
        std::vector<unsigned char> Member;
        bool Alive = true;
    };

    template <typename M>
    static std::vector<unsigned char> MemberKey(M member) {
        std::vector<unsigned char> key(sizeof(M));
        std::memcpy(key.data(), &member, sizeof(M));
        return key;
    }

    EventToken AddEntry(Handler fn, const void* object, std::vector<unsigned char> member) {
        const EventToken token = ++_nextToken;
        _entries.push_back({token, std::move(fn), object, std::move(member), true});
        return token;
    }

    bool Contains(EventToken token) const {
        for (const auto& e : _entries) {
            if (e.Token == token)
                return true;
        }
        return false;
    }

    std::vector<Entry> _entries;
    EventToken _nextToken = 0;
};

}  // namespace engine
