// Draws everything that comes from the sprite and glyph atlas: the interface canvases over the
// scene (images with their fills, texts, canvas groups' alpha) in a few batched draw calls, and,
// inside the scene, world-space canvases (enemies' health bars) and SpriteRenderers. The sprite
// table is made in code (named sprites such as "bar", "heart", "button"); glyphs are baked from
// a TrueType font with stb_truetype and stb_rect_pack into the same atlas.
//
//     GlUiRenderer ui(fontPath);                   // needs a current GL context
//     ui.RenderWorld(scene, view, stats);          // inside the 3D pass, depth-tested
//     ui.RenderOverlay(scene, screen, stats);      // last, over everything
#pragma once

#include <filesystem>
#include <memory>

#include "platform/draw/RenderStats.h"
#include "platform/draw/ViewInfo.h"

namespace engine {

class IScreen;
class Scene;

class GlUiRenderer {
public:
    /// Bakes the atlas from the font file and compiles the program; std::runtime_error naming
    /// the file when it cannot be read or is not a font, or when a shader does not build.
    explicit GlUiRenderer(const std::filesystem::path& fontFile);
    ~GlUiRenderer();
    GlUiRenderer(const GlUiRenderer&) = delete;
    GlUiRenderer& operator=(const GlUiRenderer&) = delete;

    /// World-space canvases and sprite renderers, blended, depth-tested, without depth writes.
    void RenderWorld(const Scene& scene, const ViewInfo& view, RenderStats& stats);
    /// The overlay canvases in the current viewport, whose pixels map onto the screen's
    /// (0..Width x 0..Height of `screen`, y up), in draw order.
    void RenderOverlay(const Scene& scene, const IScreen& screen, RenderStats& stats);

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace engine
