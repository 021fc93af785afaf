// Put on a flat sprite or an interface graphic that takes one of the ambiance's named custom
// colours (ColorID) when an ambiance is activated.
#pragma once

#include <glm/vec4.hpp>

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class Graphic;
class SpriteRenderer;
}  // namespace engine

namespace KOZ::PrototypeTemplate {

class AmbientMaterial;

class AmbientSprite : public engine::Component {
public:
    /// Name of the custom colour this object takes.
    std::string ColorID;

    /// Finds the sprite renderer and the interface graphic on the same object (either may be
    /// absent).
    void Awake() override;
    /// Takes the ambiance's colour of ColorID (opaque black when it has none).
    void Init(const AmbientMaterial& ambient);
    /// Colours the sprite renderer and the graphic that are present.
    void SetColor(const glm::vec4& color);

private:
    void Initialize();

    bool _init = false;
    /// On the same object; checked, since a component may be destroyed on its own.
    engine::Ref<engine::SpriteRenderer> _spriteRenderer;
    engine::Ref<engine::Graphic> _rawGraphic;
};

}  // namespace KOZ::PrototypeTemplate
