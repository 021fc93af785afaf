// The enabled components of one kind, kept by their OnEnable/OnDisable hooks so per-frame code
// (the camera brain, the interface walk) finds them without searching the scene or allocating.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {

template <typename T>
class ActiveSet {
public:
    void Add(T& item) { _items.push_back(Ref<T>(item)); }
    void Remove(const T& item) {
        const ObjectId id = item.Id();
        std::erase_if(_items, [id](const Ref<T>& r) { return r.Id() == id; });
    }
    void Clear() { _items.clear(); }

    /// Calls fn(T&) for each live member in `scene`, in the order they were enabled. Members
    /// destroyed without a hook are dropped on the way.
    template <typename Fn>
    void ForEach(const Scene& scene, Fn&& fn) {
        std::erase_if(_items, [](const Ref<T>& r) { return !r; });
        for (std::size_t i = 0; i < _items.size(); ++i) {
            T* item = _items[i].Get();
            if (item != nullptr && &item->GetScene() == &scene)
                fn(*item);
        }
    }

private:
    std::vector<Ref<T>> _items;
};

}  // namespace engine
