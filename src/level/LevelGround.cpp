/*
 * Sets the arrow strip's y tiling from the ground's z scale and leaves its x tiling alone.
 */
#include "level/LevelGround.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

void LevelGround::SetGraphics() {
    engine::Renderer* renderer = _arrowsRenderer.Get();
    engine::MaterialPtr material = renderer != nullptr ? renderer->GetMaterial() : nullptr;
    if (material == nullptr) {
        // The arrows are decoration: a ground without them still plays.
        GetWorld().Log().LogWarning("LevelGround on \"" + Name() +
                                    "\" has no arrow renderer with a material");
        return;
    }
    const glm::vec2 scale = material->MainTextureScale();
    // Computed afresh rather than multiplied onto the old value, so repeated calls agree: factor
    // 0.12 at z scale 50 gives 6.
    material->SetMainTextureScale({scale.x, _tilingFactor * GetTransform().LocalScale().z});
}
