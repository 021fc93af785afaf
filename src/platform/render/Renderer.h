// Base of everything drawn with materials: material slots that hold shared materials, and the
// renderer's own instances made on demand so one object can be recoloured without touching the
// asset every other object shares.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace engine {

class Renderer : public Component {
public:
    /// The material of slot 0 as it stands (shared or this renderer's instance); nullptr when
    /// there is no slot.
    MaterialPtr SharedMaterial() const;
    /// Puts a material into slot 0 (making the slot when there is none).
    void SetSharedMaterial(MaterialPtr material);

    /// This renderer's own copy of slot 0: made from the slot's material on the first call and
    /// put into the slot, then returned as long as the slot still holds it. nullptr without a
    /// material.
    MaterialPtr GetMaterial();
    /// Same as SetSharedMaterial; the next GetMaterial makes an instance of it.
    void SetMaterial(MaterialPtr material) { SetSharedMaterial(std::move(material)); }

    /// Every slot in order.
    const std::vector<MaterialPtr>& SharedMaterials() const { return _slots; }
    /// Replaces every slot (the count changes with it).
    void SetSharedMaterials(std::vector<MaterialPtr> materials);
    /// Own instances for every slot (made where missing), as GetMaterial does for slot 0.
    const std::vector<MaterialPtr>& GetMaterials();
    void SetMaterials(std::vector<MaterialPtr> materials) {
        SetSharedMaterials(std::move(materials));
    }
    std::size_t MaterialCount() const { return _slots.size(); }

    /// Drawn while enabled and active.
    bool IsVisible() const { return IsActiveAndEnabled(); }

private:
    MaterialPtr InstanceFor(std::size_t slot);

    std::vector<MaterialPtr> _slots;
    /// The instance this renderer made for each slot (nullptr: none).
    std::vector<MaterialPtr> _instances;
};

/// Draws the mesh of the MeshFilter on the same object.
class MeshRenderer : public Renderer {};

}  // namespace engine
