/*
 * Writes an ambiance's capture into the material instance of one renderer. Initialize stores the
 * renderer and its shared material, and ApplyAmbient uses that shared material to find the
 * matching capture.
 */
#include "template/AmbientRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"
#include "template/AmbientMaterial.h"

namespace KOZ::PrototypeTemplate {

void AmbientRenderer::Awake() {
    Initialize();
}

void AmbientRenderer::Initialize() {
    engine::Renderer* renderer = GetGameObject().GetComponent<engine::Renderer>();
    _renderer = renderer;
    // Must be taken before GetMaterial is called: the shared material is the key to the capture.
    _originMaterial = renderer != nullptr ? renderer->SharedMaterial() : nullptr;
    _init = true;
}

void AmbientRenderer::Init(const AmbientMaterial& ambient) {
    if (!_init)
        Initialize();
    ApplyAmbient(ambient);
}

void AmbientRenderer::ApplyAmbient(const AmbientMaterial& ambient) {
    // Covers calls that arrive before Awake has run.
    if (!_init)
        Initialize();
    engine::Renderer* renderer = _renderer.Get();
    if (_originMaterial == nullptr || renderer == nullptr)
        return;
    GetWorld().Log().Log(_originMaterial->Name());
    const int index = ambient.GetMaterialIndex(*_originMaterial);
    // The ambiance has no capture of this material, so no instance is requested.
    if (index == -1)
        return;
    if (engine::MaterialPtr instance = renderer->GetMaterial())
        ambient.Item(index).ApplyTo(*instance);
}

}  // namespace KOZ::PrototypeTemplate
