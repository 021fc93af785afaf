// A checked reference to an object that may be destroyed: it stores the object's handle, not its
// address, and reads as absent once the object is gone.
#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <type_traits>

#include "platform/core/Object.h"

namespace engine {

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    /// Refers to the object (none when nullptr).
    Ref(T* object)
        : _id(object != nullptr ? static_cast<const Object*>(object)->Id() : ObjectId{}) {}
    Ref(T& object) : _id(static_cast<const Object&>(object).Id()) {}
    /// A reference to a derived type converts to one to its base.
    template <typename U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other)
        : _id(other.Id()) {}

    /// The object, or nullptr when it was destroyed or never set.
    T* Get() const {
        Object* object = ObjectTable::Resolve(_id);
        return object != nullptr ? static_cast<T*>(object) : nullptr;
    }
    /// True while the object lives.
    explicit operator bool() const { return Get() != nullptr; }
    /// The object; throws MissingReferenceError when absent.
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }

    ObjectId Id() const { return _id; }
    void Reset() { _id = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a._id == b._id; }

private:
    T& Checked() const {
        T* object = Get();
        if (object == nullptr) {
            throw MissingReferenceError(_id.IsNone() ? "Reference is not set"
                                                     : "Referenced object has been destroyed");
        }
        return *object;
    }

    ObjectId _id;
};

}  // namespace engine

template <typename T>
struct std::hash<engine::Ref<T>> {
    std::size_t operator()(const engine::Ref<T>& ref) const noexcept {
        return std::hash<engine::ObjectId>{}(ref.Id());
    }
};
