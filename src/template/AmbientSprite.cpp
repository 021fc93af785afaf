/*
 * Passes one named colour of an ambiance to the sprite renderer and the graphic on the same
 * object. Init looks the colour up and SetColor applies it; both find the components first if
 * Awake has not run yet.
 */
#include "template/AmbientSprite.h"

#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Graphic.h"
#include "template/AmbientMaterial.h"

namespace KOZ::PrototypeTemplate {

void AmbientSprite::Awake() {
    Initialize();
}

void AmbientSprite::Initialize() {
    _spriteRenderer = GetGameObject().GetComponent<engine::SpriteRenderer>();
    _rawGraphic = GetGameObject().GetComponent<engine::Graphic>();
    _init = true;
}

void AmbientSprite::Init(const AmbientMaterial& ambient) {
    if (!_init)
        Initialize();
    SetColor(ambient.GetColor(ColorID));
}

void AmbientSprite::SetColor(const glm::vec4& color) {
    if (!_init)
        Initialize();
    // The two targets are independent: when both are present, both are coloured.
    if (engine::SpriteRenderer* sprite = _spriteRenderer.Get())
        sprite->SetColor(color);
    if (engine::Graphic* graphic = _rawGraphic.Get())
        graphic->SetColor(color);
}

}  // namespace KOZ::PrototypeTemplate
