// The ground of a level: scales the tiling of its arrow strip to the ground's length, so the
// arrows keep their size on grounds of any length.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Renderer.h"

class LevelGround final : public engine::Component {
public:
    /// Tiling along the strip per unit of the ground's local z scale.
    static constexpr float DefaultTilingFactor = 0.12f;

    engine::Renderer* ArrowsRenderer() const { return _arrowsRenderer.Get(); }
    void SetArrowsRenderer(engine::Renderer* renderer) { _arrowsRenderer = renderer; }
    float TilingFactor() const { return _tilingFactor; }
    void SetTilingFactor(float factor) { _tilingFactor = factor; }

    /// The main texture scale of the arrow renderer's own material becomes (its x, the factor
    /// times this object's local z scale). Without a renderer or material a warning is logged.
    void SetGraphics();

private:
    engine::Ref<engine::Renderer> _arrowsRenderer;
    float _tilingFactor = DefaultTilingFactor;
};
