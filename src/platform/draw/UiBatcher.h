// Turns the interface model into one stream of triangles over the shared atlas: the overlay
// canvases in draw order (screen pixels), or the world-space canvases and sprite renderers far to
// near (world units). Images with their fills and preserved aspect, texts from the glyph atlas,
// colours times the canvas groups' alpha, premultiplied. Buffers are reused and texts are laid
// out again only when their string, size, alignment or rectangle change, so steady frames
// allocate nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Object.h"
#include "platform/draw/GlyphAtlas.h"
#include "platform/draw/SpriteAtlas.h"
#include "platform/render/Rect.h"
#include "platform/ui/Text.h"

namespace engine {

class Canvas;
class Image;
class IScreen;
class Scene;
class SpriteRenderer;

/// One corner of a triangle: position (screen pixels with z = 0 for the overlay, world units for
/// the world pass), atlas uv and premultiplied colour.
struct UiVertex {
    glm::vec3 Position{0.0f};
    float U = 0.0f;
    float V = 0.0f;
    std::array<std::uint8_t, 4> Color{};
};

class UiBatcher {
public:
    UiBatcher(const GlyphAtlas& glyphs, const SpriteAtlas& sprites);

    /// The overlay canvases of the scene on this screen, back to front.
    void BuildOverlay(const Scene& scene, const IScreen& screen);
    /// The world-space canvases and visible sprite renderers, the farthest from the camera first.
    void BuildWorld(const Scene& scene, const glm::vec3& cameraPosition);

    /// Triangles (three vertices each) of the last build.
    const std::vector<UiVertex>& Vertices() const { return _vertices; }
    /// Images, glyphs and sprites of the last build.
    int Quads() const { return _quads; }
    /// Texts laid out since this batcher was made (a steady frame adds none).
    std::size_t Layouts() const { return _layouts; }
    /// Texts whose layout is kept.
    std::size_t CachedTexts() const { return _texts.size(); }

private:
    struct CachedText {
        ObjectId Owner;
        std::string Value;
        int FontSize = 0;
        Text::Alignment Align = Text::Alignment::Center;
        Rect Where;
        std::vector<GlyphQuad> Glyphs;
    };
    struct WorldItem {
        float Distance;
        std::size_t Order;
        const Canvas* CanvasItem;
        const SpriteRenderer* SpriteItem;
    };

    void Begin();
    void EmitImage(const Image& image, const Rect& rect, float alpha, const glm::mat4* toWorld);
    void EmitSprite(const SpriteRenderer& sprite);
    /// Adds the triangle fan around `centre` (normalised rectangle coordinates).
    void EmitRadial(const Rect& rect, const AtlasUv& uv, glm::vec2 centre, float startDegrees,
                    float sweepDegrees, const std::array<std::uint8_t, 4>& colour,
                    const glm::mat4* toWorld);
    void EmitQuad(glm::vec2 min, glm::vec2 max, const AtlasUv& uv,
                  const std::array<std::uint8_t, 4>& colour, const glm::mat4* toWorld);
    void Push(glm::vec2 position, float u, float v, const std::array<std::uint8_t, 4>& colour,
              const glm::mat4* toWorld);
    /// The text's glyphs inside `rect`, laid out again only when something they depend on
    /// changed; `unitPixels()` gives pixels (or canvas units) per interface unit.
    template <typename UnitPixels>
    const CachedText& LaidOut(const Text& text, const Rect& rect, UnitPixels&& unitPixels);
    void DropGoneTexts();

    const GlyphAtlas& _glyphs;
    const SpriteAtlas& _sprites;
    std::vector<UiVertex> _vertices;
    std::vector<WorldItem> _worldItems;
    std::unordered_map<std::uint64_t, CachedText> _texts;
    int _quads = 0;
    std::size_t _layouts = 0;
    /// Objects released when the cached texts were last checked for owners that are gone.
    std::uint64_t _releasesSeen = 0;
};

}  // namespace engine
