// Put on a rendered object whose renderer uses its own material instance: activating an
// ambiance with `instanced` writes the ambiance's capture of the original shared material into
// that instance, never into the shared asset.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"

namespace engine {
class Renderer;
}

namespace KOZ::PrototypeTemplate {

class AmbientMaterial;

class AmbientRenderer : public engine::Component {
public:
    /// Takes the object's renderer and remembers its shared material.
    void Awake() override;
    /// Initializes if needed, then ApplyAmbient.
    void Init(const AmbientMaterial& ambient);
    /// Logs the original material's name and applies the ambiance's capture of it to the
    /// renderer's own instance; nothing when the ambiance does not drive that material or the
    /// object has no renderer.
    void ApplyAmbient(const AmbientMaterial& ambient);

    /// The shared material found at start (nullptr without a renderer or material).
    const engine::MaterialPtr& OriginMaterial() const { return _originMaterial; }

private:
    void Initialize();

    bool _init = false;
    /// On the same object; checked, since a component may be destroyed on its own.
    engine::Ref<engine::Renderer> _renderer;
    engine::MaterialPtr _originMaterial;
};

}  // namespace KOZ::PrototypeTemplate
