// Glyphs of one TrueType font baked into a region of the interface atlas (printable ASCII, the
// Latin-1 letters, "…", "•" and the replacement character), and the layout of a text's lines
// inside a rectangle in screen pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/draw/AtlasImage.h"
#include "platform/render/Rect.h"
#include "platform/ui/Text.h"

namespace engine {

/// One glyph placed by the layout: a rectangle in screen pixels (y up) and its part of the atlas
/// (V0 at the top edge).
struct GlyphQuad {
    glm::vec2 Min{0.0f};
    glm::vec2 Max{0.0f};
    AtlasUv Uv;
};

/// The next code point of UTF-8 text at `offset` (< text.size()), which moves past it. A byte that
/// does not start a well-formed sequence (stray continuation, overlong form, surrogate, beyond
/// U+10FFFF, cut short) reads as U+FFFD and is skipped alone, so decoding always moves on.
char32_t DecodeUtf8(std::string_view text, std::size_t& offset);

class GlyphAtlas {
public:
    /// Height of a line (ascent to descent) the glyphs are baked at, in atlas pixels.
    static constexpr float BakePixels = 64.0f;

    /// Bakes the font into rows [regionY, regionY + regionHeight) of the atlas. Throws
    /// std::runtime_error naming the file when it cannot be read, is not a font (or is cut
    /// short), or its glyphs do not fit.
    GlyphAtlas(const std::filesystem::path& fontFile, AtlasImage& atlas, int regionY,
               int regionHeight);

    /// Appends to `out` the glyph quads of `text` (lines split at '\n') as drawn inside `rect`:
    /// each line `linePixels` tall, aligned across by `align`, the block centred vertically.
    /// Appending to a vector with room allocates nothing.
    void Layout(std::string_view text, const Rect& rect, float linePixels, Text::Alignment align,
                std::vector<GlyphQuad>& out) const;
    /// Width in pixels of the widest line of `text` at `linePixels`.
    float MeasureWidth(std::string_view text, float linePixels) const;

    /// Number of code points baked (the replacement character included).
    std::size_t GlyphCount() const { return _glyphs.size(); }
    /// True when the code point has its own baked glyph (others draw as the replacement).
    bool Has(char32_t codePoint) const;

private:
    struct Glyph {
        char32_t CodePoint = 0;
        /// Offsets from the pen on the baseline, baked pixels, y down.
        float X0 = 0.0f, Y0 = 0.0f, X1 = 0.0f, Y1 = 0.0f;
        float Advance = 0.0f;
        AtlasUv Uv;
        bool Visible = false;
    };

    const Glyph& Find(char32_t codePoint) const;
    /// Baked pixels added between two code points (ASCII pairs only).
    float Kerning(char32_t left, char32_t right) const;
    float LineWidth(std::string_view line, float scale) const;

    /// Sorted by code point; ASCII is looked up directly.
    std::vector<Glyph> _glyphs;
    std::size_t _replacement = 0;
    /// AsciiCount x AsciiCount, left glyph major.
    std::vector<float> _kerning;
    float _ascent = 0.0f;  ///< baked pixels above the baseline
};

}  // namespace engine
