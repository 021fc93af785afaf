/*
 * Paints a small fixed set of shapes into a strip of the shared atlas and remembers where each one
 * landed. The constructor does all the drawing: it walks a table of slots from left to right, asks
 * each slot's shape function for the coverage of every pixel, writes premultiplied RGBA and
 * records the uv rectangle. Lookups afterwards only search that list by name and fall back to its
 * first entry, so the plain white block has to stay first in the table.
 */
#include "platform/draw/SpriteAtlas.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace engine {

namespace {

/// Signed distance to a rounded box centred at `centre`, in pixels (negative inside).
float RoundedBox(glm::vec2 p, glm::vec2 centre, glm::vec2 half, float radius) {
    // The radius is taken off the half size here and given back at the end, so `half` is the full
    // extent, rounding included.
    const glm::vec2 q = glm::abs(p - centre) - (half - glm::vec2(radius));
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

/// Signed distance to a heart whose tip is at the origin and which is about 1.1 units tall.
float Heart(glm::vec2 p) {
    p.x = std::abs(p.x);
    const auto dot2 = [](glm::vec2 v) { return glm::dot(v, v); };
    // Beyond the line x + y = 1 the nearest edge is the lobe, a circle about (0.25, 0.75);
    // otherwise it is the notch at (0, 1) or the straight side along y = x.
    if (p.y + p.x > 1.0f)
        return std::sqrt(dot2(p - glm::vec2(0.25f, 0.75f))) - std::sqrt(2.0f) / 4.0f;
    const float d = std::min(dot2(p - glm::vec2(0.0f, 1.0f)),
                             dot2(p - 0.5f * std::max(p.x + p.y, 0.0f) * glm::vec2(1.0f)));
    // Above the diagonal y = x is inside, hence negative.
    return std::sqrt(d) * (p.x - p.y < 0.0f ? -1.0f : 1.0f);
}

/// Coverage of a pixel whose centre lies `distance` pixels outside the edge.
float Cover(float distance) {
    // The edge is spread over one pixel: 0.5 inside gives 1, on the edge 0.5, and 0.5 outside 0.
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

struct Shade {
    float Coverage = 0.0f;
    float Brightness = 1.0f;
};

using ShapeFn = std::function<Shade(glm::vec2 /* pixel centre, y up */, glm::vec2 /* size */)>;

struct Slot {
    std::string_view Name;
    int Width;
    int Height;
    ShapeFn Shape;
};

/// Padding around every sprite so filtering never reaches a neighbour.
constexpr int Gap = 4;

}  // namespace

SpriteAtlas::SpriteAtlas(AtlasImage& atlas, int regionY) {
    if (atlas.Width < RegionWidth || regionY < 0 || regionY + RegionHeight > atlas.Height)
        throw std::invalid_argument("the sprite region does not fit the atlas");

    // Widths and gaps end at x = 932 of RegionWidth's 1024, and the tallest slot ends at row 132
    // of 136. A new slot has to stay within both, as only the region as a whole is checked.
    const Slot slots[] = {
        {"", 8, 8,
         [](glm::vec2, glm::vec2) {
             return Shade{1.0f, 1.0f};
         }},
        {"bar", 256, 64,
         [](glm::vec2 p, glm::vec2 size) {
             // One pixel less than the half size keeps the soft edge inside the slot.
             return Shade{Cover(RoundedBox(p, size * 0.5f, size * 0.5f - 1.0f, 30.0f)), 1.0f};
         }},
        {"button", 256, 128,
         [](glm::vec2 p, glm::vec2 size) {
             const float d = RoundedBox(p, size * 0.5f, size * 0.5f - 1.0f, 36.0f);
             // A darker rim that blends into the face over a few pixels.
             const float rim = std::clamp((-d - 6.0f) / 6.0f, 0.0f, 1.0f);
             // At 9 px inside the edge `rim` is 0.5, so the brightness is 0.86.
             return Shade{Cover(d), 0.72f + 0.28f * rim};
         }},
        {"heart", 128, 128,
         [](glm::vec2 p, glm::vec2) {
             constexpr float Scale = 102.0f;  // pixels per heart unit
             const glm::vec2 local = (p - glm::vec2(64.0f, 7.0f)) / Scale;
             // Back from heart units to pixels, because Cover's ramp is one pixel wide.
             return Shade{Cover(Heart(local) * Scale), 1.0f};
         }},
        {"hand", 128, 128,
         [](glm::vec2 p, glm::vec2) {
             const float palm = RoundedBox(p, {68.0f, 40.0f}, {32.0f, 30.0f}, 14.0f);
             const float finger = RoundedBox(p, {50.0f, 86.0f}, {11.0f, 38.0f}, 11.0f);
             const float thumb = RoundedBox(p, {30.0f, 52.0f}, {16.0f, 10.0f}, 10.0f);
             // The smallest distance joins the three boxes into one outline.
             return Shade{Cover(std::min({palm, finger, thumb})), 1.0f};
         }},
        {"circle", 128, 128,
         [](glm::vec2 p, glm::vec2) {
             return Shade{Cover(glm::length(p - glm::vec2(64.0f)) - 62.0f), 1.0f};
         }},
    };

    const float w = static_cast<float>(atlas.Width);
    const float h = static_cast<float>(atlas.Height);
    int x = Gap;
    for (const Slot& slot : slots) {
        const glm::vec2 size(static_cast<float>(slot.Width), static_cast<float>(slot.Height));
        for (int row = 0; row < slot.Height; ++row) {
            for (int column = 0; column < slot.Width; ++column) {
                // Row 0 is the picture's top.
                const glm::vec2 p(static_cast<float>(column) + 0.5f,
                                  static_cast<float>(slot.Height - 1 - row) + 0.5f);
                const Shade s = slot.Shape(p, size);
                const auto alpha = static_cast<std::uint8_t>(std::lround(s.Coverage * 255.0f));
                // Premultiplied: on the button's edge, coverage 0.5 and brightness 0.72 give grey
                // 92 beside alpha 128.
                const auto grey =
                    static_cast<std::uint8_t>(std::lround(s.Coverage * s.Brightness * 255.0f));
                std::uint8_t* px = &atlas.Rgba[(static_cast<std::size_t>(regionY + Gap + row) *
                                                    static_cast<std::size_t>(atlas.Width) +
                                                static_cast<std::size_t>(x + column)) *
                                               4];
                px[0] = px[1] = px[2] = grey;
                px[3] = alpha;
            }
        }
        Sprite sprite;
        // The name views a string literal, so it outlives the local table.
        sprite.Name = slot.Name;
        sprite.Aspect = size.x / size.y;
        const float top = static_cast<float>(regionY + Gap);
        if (slot.Name.empty()) {
            // The middle of the white block, so filtering only ever meets white.
            sprite.Uv = {(static_cast<float>(x) + 3.0f) / w, (top + 3.0f) / h,
                         (static_cast<float>(x) + 5.0f) / w, (top + 5.0f) / h};
        } else {
            sprite.Uv = {static_cast<float>(x) / w, top / h, static_cast<float>(x + slot.Width) / w,
                         (top + size.y) / h};
        }
        _sprites.push_back(sprite);
        x += slot.Width + Gap;
    }
}

const Sprite& SpriteAtlas::Find(std::string_view name) const {
    for (const Sprite& s : _sprites) {
        if (s.Name == name)
            return s;
    }
    return White();
}

bool SpriteAtlas::Has(std::string_view name) const {
    // An empty name is refused although the white entry bears it, so true means a named picture.
    return !name.empty() && std::any_of(_sprites.begin(), _sprites.end(),
                                        [name](const Sprite& s) { return s.Name == name; });
}

}  // namespace engine
