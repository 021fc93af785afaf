/*
 * Walks the interface elements of a scene and writes them as plain triangles into one vertex list.
 * Each of the two builds starts with Begin, which throws away the previous vertices, so a caller
 * has to use Vertices() before building again on the same batcher. Images, sprites and glyphs all
 * end in Push, which applies the optional world matrix; without one, positions stay in screen
 * pixels. Text layouts live in a cache that survives between builds and is shared by both.
 */
#include "platform/draw/UiBatcher.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/draw/WorldCanvasWalk.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiLayout.h"

namespace engine {

namespace {

using Colour = std::array<std::uint8_t, 4>;

Colour Premultiplied(const glm::vec4& colour, float alpha) {
    // NaN reads as 0, like a fill amount.
    const auto unit = [](float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; };
    const float a = unit(colour.a * alpha);
    const auto byte = [&unit](float v) {
        return static_cast<std::uint8_t>(std::lround(unit(v) * 255.0f));
    };
    return {byte(unit(colour.r) * a), byte(unit(colour.g) * a), byte(unit(colour.b) * a), byte(a)};
}

// Index takes the high half and Generation the low one, so an index used again under a new
// generation gets its own key.
std::uint64_t KeyOf(ObjectId id) {
    return (static_cast<std::uint64_t>(id.Index) << 32) | id.Generation;
}

/// The part of a sprite's uv under a normalised sub-rectangle of the drawn rectangle.
AtlasUv SubUv(const AtlasUv& uv, glm::vec2 from, glm::vec2 to) {
    // Rectangles count y upwards while V0 is the picture's top edge, so y = 0 maps to V1 and y = 1
    // to V0.
    return {uv.U0 + from.x * (uv.U1 - uv.U0), uv.V1 + to.y * (uv.V0 - uv.V1),
            uv.U0 + to.x * (uv.U1 - uv.U0), uv.V1 + from.y * (uv.V0 - uv.V1)};
}

/// Where a ray from `centre` (inside the unit square or on its edge) leaves the square.
glm::vec2 SquareExit(glm::vec2 centre, float degrees) {
    glm::vec2 d(std::cos(glm::radians(degrees)), std::sin(glm::radians(degrees)));
    constexpr float Tiny = 1e-6f;
    // In floats cos(90°) is a tiny negative number, not 0. From the corner (0, 0) the test against
    // the left side would then give t = 0, and the ray would end where it started.
    if (std::abs(d.x) < Tiny)
        d.x = 0.0f;
    if (std::abs(d.y) < Tiny)
        d.y = 0.0f;
    float t = 2.0f;  // longer than the square's diagonal
    // The nearest side ahead wins: from (0.5, 0.5) at 45 degrees both sides give t = 0.707, which
    // is the corner (1, 1).
    if (d.x > 0.0f)
        t = std::min(t, (1.0f - centre.x) / d.x);
    else if (d.x < 0.0f)
        t = std::min(t, -centre.x / d.x);
    if (d.y > 0.0f)
        t = std::min(t, (1.0f - centre.y) / d.y);
    else if (d.y < 0.0f)
        t = std::min(t, -centre.y / d.y);
    return glm::clamp(centre + t * d, glm::vec2(0.0f), glm::vec2(1.0f));
}

/// How far clockwise `degrees` lies from `start`, in [0, 360).
float ClockwiseFrom(float start, float degrees) {
    float d = std::fmod(start - degrees, 360.0f);
    // fmod keeps the sign of its first argument: from 0 to 90 degrees gives -90, which is 270
    // clockwise.
    return d < 0.0f ? d + 360.0f : d;
}

}  // namespace

UiBatcher::UiBatcher(const GlyphAtlas& glyphs, const SpriteAtlas& sprites)
    : _glyphs(glyphs), _sprites(sprites) {}

void UiBatcher::Begin() {
    _vertices.clear();
    _quads = 0;
    DropGoneTexts();
}

void UiBatcher::BuildOverlay(const Scene& scene, const IScreen& screen) {
    Begin();
    VisitUiInDrawOrder(scene, screen, [this, &screen](const UiElement& element) {
        const float alpha = element.Group.Alpha;
        // Images go out before the texts of the same element, so a label lies on top of its
        // picture.
        element.Object.ForEachComponent<Image>([&](const Image& image) {
            if (image.Enabled())
                EmitImage(image, element.ScreenRect, alpha, nullptr);
        });
        element.Object.ForEachComponent<Text>([&](const Text& text) {
            if (!text.Enabled())
                return;
            // The scale is passed as a function because working it out is needed only when the
            // text is laid out anew.
            const CachedText& laid = LaidOut(text, element.ScreenRect, [&] {
                return std::abs(UiFrameOf(element.Object, screen).Scale.y);
            });
            // Tested after the layout, so a text faded to nothing still keeps its cache entry
            // current.
            const Colour colour = Premultiplied(text.Color(), alpha);
            if (colour[3] == 0)
                return;
            for (const GlyphQuad& g : laid.Glyphs)
                EmitQuad(g.Min, g.Max, g.Uv, colour, nullptr);
            _quads += static_cast<int>(laid.Glyphs.size());
        });
    });
}

void UiBatcher::BuildWorld(const Scene& scene, const glm::vec3& cameraPosition) {
    Begin();
    // The items hold bare pointers into the scene, so the list is gathered afresh on each build.
    _worldItems.clear();
    Canvas::ForEachEnabled(scene, [&](const Canvas& canvas) {
        if (canvas.RenderMode() != Canvas::Mode::WorldSpace || !canvas.IsActiveAndEnabled() ||
            !canvas.IsRootCanvas())
            return;
        const glm::vec3 at = canvas.GetGameObject().GetTransform().Position();
        // The list's size before the insertion serves as the item's running number, which settles
        // ties in the sort.
        _worldItems.push_back(
            {glm::length(at - cameraPosition), _worldItems.size(), &canvas, nullptr});
    });
    scene.ForEachObject([&](const GameObject& object) {
        if (!object.ActiveInHierarchy())
            return;
        object.ForEachComponent<SpriteRenderer>([&](const SpriteRenderer& sprite) {
            if (!sprite.IsVisible())
                return;
            const glm::vec3 at = object.GetTransform().Position();
            _worldItems.push_back(
                {glm::length(at - cameraPosition), _worldItems.size(), nullptr, &sprite});
        });
    });
    // Blended without depth writes: the farthest first.
    std::sort(_worldItems.begin(), _worldItems.end(), [](const WorldItem& a, const WorldItem& b) {
        // std::sort does not keep equal items in order, so without the second key items at the
        // same distance could swap places between frames.
        return a.Distance != b.Distance ? a.Distance > b.Distance : a.Order < b.Order;
    });
    for (const WorldItem& item : _worldItems) {
        // Exactly one of the two pointers is set in each item.
        if (item.SpriteItem != nullptr) {
            EmitSprite(*item.SpriteItem);
            continue;
        }
        // Element rectangles are in the canvas's own units; this matrix carries them into the
        // world.
        const glm::mat4& toWorld =
            item.CanvasItem->GetGameObject().GetTransform().LocalToWorldMatrix();
        VisitWorldCanvas(*item.CanvasItem, [&](const WorldUiElement& element) {
            element.Object.ForEachComponent<Image>([&](const Image& image) {
                if (image.Enabled())
                    EmitImage(image, element.LocalRect, element.Group.Alpha, &toWorld);
            });
            element.Object.ForEachComponent<Text>([&](const Text& text) {
                if (!text.Enabled())
                    return;
                const CachedText& laid =
                    LaidOut(text, element.LocalRect, [&] { return element.Scale; });
                const Colour colour = Premultiplied(text.Color(), element.Group.Alpha);
                if (colour[3] == 0)
                    return;
                for (const GlyphQuad& g : laid.Glyphs)
                    EmitQuad(g.Min, g.Max, g.Uv, colour, &toWorld);
                _quads += static_cast<int>(laid.Glyphs.size());
            });
        });
    }
}

void UiBatcher::EmitImage(const Image& image, const Rect& rect, float alpha,
                          const glm::mat4* toWorld) {
    const Colour colour = Premultiplied(image.Color(), alpha);
    // Written as negations so that a NaN size is refused too; the aspect test below divides by the
    // height.
    if (colour[3] == 0 || !(rect.Width > 0.0f) || !(rect.Height > 0.0f))
        return;
    const Sprite& sprite = _sprites.Find(image.SpriteName());
    Rect r = rect;
    // Shrinks the longer side and centres the rest: a square picture in a 200 by 100 rectangle
    // becomes 100 wide and moves 50 to the right.
    if (image.PreserveAspect()) {
        if (r.Width / r.Height > sprite.Aspect) {
            const float width = r.Height * sprite.Aspect;
            r.X += (r.Width - width) * 0.5f;
            r.Width = width;
        } else {
            const float height = r.Width / sprite.Aspect;
            r.Y += (r.Height - height) * 0.5f;
            r.Height = height;
        }
    }
    // Takes fractions of the rectangle from its bottom-left corner and cuts the uv alike, so a
    // partial fill crops the picture instead of squeezing it.
    const auto quad = [&](glm::vec2 from, glm::vec2 to) {
        EmitQuad(r.Min() + from * r.Size(), r.Min() + to * r.Size(), SubUv(sprite.Uv, from, to),
                 colour, toWorld);
    };
    if (image.Type() != Image::ImageType::Filled) {
        quad({0.0f, 0.0f}, {1.0f, 1.0f});
        ++_quads;
        return;
    }
    const float amount = image.FillAmount();
    if (amount <= 0.0f)
        return;
    const int origin = image.FillOrigin();
    switch (image.Method()) {
        case Image::FillMethod::Horizontal:
            // Origin 1 fills from the right, any other value from the left: an amount of 0.25
            // covers x from 0.75 to 1, or from 0 to 0.25.
            if (origin == 1)
                quad({1.0f - amount, 0.0f}, {1.0f, 1.0f});
            else
                quad({0.0f, 0.0f}, {amount, 1.0f});
            break;
        case Image::FillMethod::Vertical:
            if (origin == 1)
                quad({0.0f, 1.0f - amount}, {1.0f, 1.0f});
            else
                quad({0.0f, 0.0f}, {1.0f, amount});
            break;
        case Image::FillMethod::Radial90: {
            // Corners: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
            static constexpr glm::vec2 Corners[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            // The second remainder brings negative origins into range: -1 becomes 3.
            const int o = ((origin % 4) + 4) % 4;
            // The start angle lies along one side of the corner, so the full 90 degrees clockwise
            // end on the other: from bottom-left it sweeps from up to right.
            EmitRadial(r, sprite.Uv, Corners[o], 90.0f - 90.0f * static_cast<float>(o),
                       90.0f * amount, colour, toWorld);
            break;
        }
        case Image::FillMethod::Radial180: {
            // Edge middles: 0 bottom, 1 left, 2 top, 3 right.
            static constexpr glm::vec2 Middles[] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            const int o = ((origin % 4) + 4) % 4;
            // Starts along the edge itself and sweeps across the inside: from the bottom middle it
            // goes left, up, then right.
            EmitRadial(r, sprite.Uv, Middles[o], 180.0f - 90.0f * static_cast<float>(o),
                       180.0f * amount, colour, toWorld);
            break;
        }
        case Image::FillMethod::Radial360: {
            // Starts at 0 bottom, 1 right, 2 top, 3 left.
            const int o = ((origin % 4) + 4) % 4;
            EmitRadial(r, sprite.Uv, {0.5f, 0.5f}, -90.0f + 90.0f * static_cast<float>(o),
                       360.0f * amount, colour, toWorld);
            break;
        }
    }
    // A filled image counts once, however many triangles its fan took.
    ++_quads;
}

void UiBatcher::EmitRadial(const Rect& rect, const AtlasUv& uv, glm::vec2 centre,
                           float startDegrees, float sweepDegrees, const Colour& colour,
                           const glm::mat4* toWorld) {
    // The rim: where the start and end rays leave the square, and the corners swept between
    // them (clockwise), so the fan stays inside the rectangle.
    struct RimPoint {
        float Offset;
        glm::vec2 Point;
    };
    // Room for the start, the four corners and the end.
    std::array<RimPoint, 6> rim{};
    std::size_t count = 0;
    rim[count++] = {0.0f, SquareExit(centre, startDegrees)};
    static constexpr glm::vec2 Corners[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    constexpr float Eps = 1e-4f;
    for (const glm::vec2& corner : Corners) {
        // When the fan's centre is itself a corner, that corner has no direction and is left out.
        const glm::vec2 d = corner - centre;
        if (glm::length(d) < Eps)
            continue;
        const float offset = ClockwiseFrom(startDegrees, glm::degrees(std::atan2(d.y, d.x)));
        // Corners on the start or end ray are dropped, since those rays already add that point.
        // From the middle, with start -90 and sweep 180, the corners lie at offsets 45, 135, 225
        // and 315; the first two stay, giving four rim points and three triangles.
        if (!(offset > Eps && offset < sweepDegrees - Eps))
            continue;
        // At most four corners: insertion keeps them in clockwise order.
        std::size_t at = count++;
        // Stops at 1 so the start point keeps the first place.
        while (at > 1 && rim[at - 1].Offset > offset) {
            rim[at] = rim[at - 1];
            --at;
        }
        rim[at] = {offset, corner};
    }
    rim[count++] = {sweepDegrees, SquareExit(centre, startDegrees - sweepDegrees)};

    const auto corner = [&](glm::vec2 f) {
        Push(rect.Min() + f * rect.Size(), uv.U0 + f.x * (uv.U1 - uv.U0),
             uv.V1 + f.y * (uv.V0 - uv.V1), colour, toWorld);
    };
    // With y up this fan runs clockwise and EmitQuad's triangles counter-clockwise, so the stream
    // holds both windings.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        corner(centre);
        corner(rim[i].Point);
        corner(rim[i + 1].Point);
    }
}

void UiBatcher::EmitSprite(const SpriteRenderer& sprite) {
    const Colour colour = Premultiplied(sprite.Color(), 1.0f);
    if (colour[3] == 0)
        return;
    AtlasUv uv = _sprites.Find(sprite.SpriteName()).Uv;
    // Flipping swaps uv edges only; the corners stay where they are.
    if (sprite.FlipX())
        std::swap(uv.U0, uv.U1);
    if (sprite.FlipY())
        std::swap(uv.V0, uv.V1);
    const glm::mat4& toWorld = sprite.GetGameObject().GetTransform().LocalToWorldMatrix();
    // A unit square about the object's origin, so the transform alone sets size and proportions.
    EmitQuad({-0.5f, -0.5f}, {0.5f, 0.5f}, uv, colour, &toWorld);
    ++_quads;
}

void UiBatcher::EmitQuad(glm::vec2 min, glm::vec2 max, const AtlasUv& uv, const Colour& colour,
                         const glm::mat4* toWorld) {
    // Two triangles split along the diagonal from min to max; the shared corners are repeated
    // because the stream has no indices.
    Push(min, uv.U0, uv.V1, colour, toWorld);
    Push({max.x, min.y}, uv.U1, uv.V1, colour, toWorld);
    Push(max, uv.U1, uv.V0, colour, toWorld);
    Push(min, uv.U0, uv.V1, colour, toWorld);
    Push(max, uv.U1, uv.V0, colour, toWorld);
    Push({min.x, max.y}, uv.U0, uv.V0, colour, toWorld);
}

void UiBatcher::Push(glm::vec2 position, float u, float v, const Colour& colour,
                     const glm::mat4* toWorld) {
    UiVertex vertex;
    // The w of 1 lets the matrix's translation apply.
    vertex.Position = toWorld != nullptr ? glm::vec3(*toWorld * glm::vec4(position, 0.0f, 1.0f))
                                         : glm::vec3(position, 0.0f);
    vertex.U = u;
    vertex.V = v;
    vertex.Color = colour;
    _vertices.push_back(vertex);
}

template <typename UnitPixels>
const UiBatcher::CachedText& UiBatcher::LaidOut(const Text& text, const Rect& rect,
                                                UnitPixels&& unitPixels) {
    const std::uint64_t key = KeyOf(text.Id());
    auto it = _texts.find(key);
    if (it == _texts.end())
        it = _texts.emplace(key, CachedText{}).first;
    CachedText& cached = it->second;
    // The string is compared last, after the cheaper fields.
    if (cached.Owner == text.Id() && cached.FontSize == text.FontSize() &&
        cached.Align == text.Align() && cached.Where == rect && cached.Value == text.GetText())
        return cached;
    cached.Owner = text.Id();
    cached.FontSize = text.FontSize();
    cached.Align = text.Align();
    cached.Where = rect;
    // Assigning and clearing in place reuses the entry's memory when a text changes.
    cached.Value.assign(text.GetText());
    cached.Glyphs.clear();
    // A font size of 24 at 2 pixels per unit gives lines of 48 pixels.
    const float linePixels = static_cast<float>(text.FontSize()) * unitPixels();
    _glyphs.Layout(cached.Value, rect, linePixels, cached.Align, cached.Glyphs);
    ++_layouts;
    return cached;
}

void UiBatcher::DropGoneTexts() {
    // The scan runs only if objects were released since the last one. With no texts the count is
    // left unrecorded, which costs at most one extra scan later.
    if (_texts.empty() || ObjectTable::ReleaseCount() == _releasesSeen)
        return;
    _releasesSeen = ObjectTable::ReleaseCount();
    // The owner decides, not visibility: a disabled text keeps its layout for when it returns.
    std::erase_if(_texts, [](const auto& entry) {
        return ObjectTable::Resolve(entry.second.Owner) == nullptr;
    });
}

}  // namespace engine
