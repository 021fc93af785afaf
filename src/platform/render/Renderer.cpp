/*
 * Pairs each material slot with the instance made for it, at the same index in two vectors. A slot
 * whose pointer differs from its instance holds a shared material.
 */
#include "platform/render/Renderer.h"

#include <utility>

namespace engine {

MaterialPtr Renderer::SharedMaterial() const {
    return _slots.empty() ? nullptr : _slots.front();
}

void Renderer::SetSharedMaterial(MaterialPtr material) {
    if (_slots.empty()) {
        _slots.push_back(std::move(material));
        _instances.resize(1);
    } else {
        _slots.front() = std::move(material);
    }
}

// Needs slot < _slots.size(). With A in the slot, the first call stores and returns a copy A1, and
// later calls return A1. After B is set, the pointers differ, so a new copy is made.
MaterialPtr Renderer::InstanceFor(std::size_t slot) {
    _instances.resize(_slots.size());
    MaterialPtr& current = _slots[slot];
    if (current == nullptr)
        return nullptr;
    if (current != _instances[slot]) {
        _instances[slot] = current->Instantiate();
        current = _instances[slot];
    }
    return current;
}

MaterialPtr Renderer::GetMaterial() {
    if (_slots.empty())
        return nullptr;
    return InstanceFor(0);
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> materials) {
    _slots = std::move(materials);
    _instances.resize(_slots.size());
}

const std::vector<MaterialPtr>& Renderer::GetMaterials() {
    for (std::size_t i = 0; i < _slots.size(); ++i)
        InstanceFor(i);
    return _slots;
}

}  // namespace engine
