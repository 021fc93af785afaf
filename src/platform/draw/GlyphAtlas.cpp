/*
 * Decodes UTF-8, bakes a fixed set of glyphs from a TrueType font into a band of the shared atlas,
 * and lays text out as textured quads. The constructor does all the font work: it checks the file,
 * packs the glyphs and copies out metrics and kerning, so the font bytes can go when it returns.
 * Measuring and layout then only read the sorted glyph table and the kerning table, both kept at
 * bake size and scaled per call. Malformed bytes and code points that were not baked end up as the
 * replacement glyph.
 */
#include "platform/draw/GlyphAtlas.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace engine {

// Reads the code point at `offset` and moves `offset` past it. The first byte is read unchecked,
// so `offset` must be below the text's size. A malformed sequence gives U+FFFD and consumes a
// single byte, so callers' loops still advance and decoding resumes at the very next byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& offset) {
    constexpr char32_t Replacement = 0xFFFD;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(offset);
    if (lead < 0x80) {
        ++offset;
        return lead;
    }
    int length = 0;
    char32_t value = 0;
    // Smallest value that needs this length; a lower result is an overlong form. C0 AF decodes to
    // 0x2F, below 0x80, and is refused.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++offset;
        return Replacement;
    }
    if (offset + static_cast<std::size_t>(length) > text.size()) {
        ++offset;
        return Replacement;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(offset + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) {
            ++offset;
            return Replacement;
        }
        // Each continuation byte adds six bits: E2 80 A2 goes from 0x2 to 0x80 to 0x2022.
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++offset;
        return Replacement;
    }
    offset += static_cast<std::size_t>(length);
    return value;
}

namespace {

// Most significant byte first, as font files store numbers. There is no bounds check, so the
// caller must have made sure that `count` bytes exist at `at`.
std::uint32_t ReadBig(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

/// stb_truetype trusts the file's table directory; a cut or foreign file must be refused before
/// it reads past the end.
bool TableDirectoryFits(const std::string& bytes) {
    if (bytes.size() < 12)
        return false;
    const std::uint32_t tag = ReadBig(bytes, 0, 4);
    if (tag != 0x00010000u && tag != 0x74727565u /* true */ && tag != 0x4F54544Fu /* OTTO */)
        return false;
    const std::uint64_t tables = ReadBig(bytes, 4, 2);
    // The 12-byte header is followed by 16 bytes per table, so ten tables need at least 172 bytes.
    if (tables == 0 || 12 + 16 * tables > bytes.size())
        return false;
    for (std::uint64_t i = 0; i < tables; ++i) {
        const std::size_t entry = static_cast<std::size_t>(12 + 16 * i);
        // Kept in 64 bits because the sum of two 32-bit values could wrap round and pass the test
        // below.
        const std::uint64_t offset = ReadBig(bytes, entry + 8, 4);
        const std::uint64_t length = ReadBig(bytes, entry + 12, 4);
        if (offset + length > bytes.size())
            return false;
    }
    return true;
}

std::string ReadFont(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read font file " + file.string());
    try {
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.bad())
            return bytes;
    } catch (const std::exception&) {
        // A folder opens but does not read.
    }
    throw std::runtime_error("cannot read font file " + file.string());
}

constexpr int AsciiFirst = 32;
constexpr int AsciiCount = 95;  // ' ' .. '~'
constexpr int LatinFirst = 160;
constexpr int LatinCount = 96;  // U+00A0 .. U+00FF
// U+FFFD must stay in this list: the constructor looks it up for _replacement, which Find returns
// for unknown code points.
constexpr std::array<int, 3> Extras{0x2022, 0x2026, 0xFFFD};

}  // namespace

GlyphAtlas::GlyphAtlas(const std::filesystem::path& fontFile, AtlasImage& atlas, int regionY,
                       int regionHeight) {
    // The stbtt_fontinfo below points into these bytes, so they must live until its last use, in
    // `add`.
    const std::string bytes = ReadFont(fontFile);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    stbtt_fontinfo info;
    if (!TableDirectoryFits(bytes) || stbtt_InitFont(&info, data, 0) == 0)
        throw std::runtime_error("not a TrueType font: " + fontFile.string());
    if (regionY < 0 || regionHeight < 1 || regionY + regionHeight > atlas.Height)
        throw std::runtime_error("glyph region outside the atlas for " + fontFile.string());

    // The packer writes one byte per pixel and the atlas holds four, so glyphs are packed into a
    // scratch bitmap of the band's size first.
    std::vector<unsigned char> coverage(static_cast<std::size_t>(atlas.Width) *
                                        static_cast<std::size_t>(regionHeight));
    std::array<stbtt_packedchar, AsciiCount> ascii{};
    std::array<stbtt_packedchar, LatinCount> latin{};
    std::array<stbtt_packedchar, Extras.size()> extra{};
    // The range takes a pointer to non-const int, hence a copy of the constant.
    std::array<int, Extras.size()> extraPoints = Extras;
    std::array<stbtt_pack_range, 3> ranges{};
    ranges[0] = {BakePixels, AsciiFirst, nullptr, AsciiCount, ascii.data(), 0, 0};
    ranges[1] = {BakePixels, LatinFirst, nullptr, LatinCount, latin.data(), 0, 0};
    ranges[2] = {
        BakePixels, 0, extraPoints.data(), static_cast<int>(extraPoints.size()), extra.data(),
        0,          0};

    stbtt_pack_context pack;
    // Stride 0 means tightly packed rows, which the copy loop below relies on; the 2 pixels of
    // padding keep neighbouring glyphs apart under texture filtering.
    if (stbtt_PackBegin(&pack, coverage.data(), atlas.Width, regionHeight, 0, 2, nullptr) == 0)
        throw std::runtime_error("cannot start packing the glyphs of " + fontFile.string());
    // Has to follow stbtt_PackBegin, which resets it, and precede the packing. Glyphs take twice
    // the pixels each way in the bitmap, while their offsets and advances stay in bake-size
    // pixels.
    stbtt_PackSetOversampling(&pack, 2, 2);
    const int packed =
        stbtt_PackFontRanges(&pack, data, 0, ranges.data(), static_cast<int>(ranges.size()));
    // Ended before the result is tested, so the packer's memory is released on the throwing path
    // too.
    stbtt_PackEnd(&pack);
    if (packed == 0)
        throw std::runtime_error("the glyphs of " + fontFile.string() + " do not fit the atlas");

    for (int y = 0; y < regionHeight; ++y) {
        for (int x = 0; x < atlas.Width; ++x) {
            const unsigned char c =
                coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(atlas.Width) +
                         static_cast<std::size_t>(x)];
            // Pixels without coverage are not written, so whatever the atlas already holds there
            // stays.
            if (c != 0)
                atlas.SetCoverage(x, regionY + y, c);
        }
    }

    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    _ascent = static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&info, BakePixels);

    // Kerning between the ASCII glyphs, read once: a dense table is cheaper than the font's
    // lookups, and the font need not be kept.
    const float unitsToPixels = stbtt_ScaleForPixelHeight(&info, BakePixels);
    _kerning.assign(static_cast<std::size_t>(AsciiCount) * AsciiCount, 0.0f);
    for (int a = 0; a < AsciiCount; ++a) {
        for (int b = 0; b < AsciiCount; ++b) {
            const int units = stbtt_GetCodepointKernAdvance(&info, AsciiFirst + a, AsciiFirst + b);
            // The row is the left character, the column the right: "AV" is at 33 * 95 + 54 = 3189.
            _kerning[static_cast<std::size_t>(a * AsciiCount + b)] =
                static_cast<float>(units) * unitsToPixels;
        }
    }

    const float w = static_cast<float>(atlas.Width);
    const float h = static_cast<float>(atlas.Height);
    const auto add = [&](char32_t codePoint, const stbtt_packedchar& c) {
        Glyph g;
        g.CodePoint = codePoint;
        g.X0 = c.xoff;
        g.Y0 = c.yoff;
        g.X1 = c.xoff2;
        g.Y1 = c.yoff2;
        g.Advance = c.xadvance;
        // Packed rows count from the top of the band, so regionY is added before dividing by the
        // full atlas height: row 0 of a band at 512 in a 1024-high atlas gives V = 0.5.
        g.Uv = {static_cast<float>(c.x0) / w, static_cast<float>(regionY + c.y0) / h,
                static_cast<float>(c.x1) / w, static_cast<float>(regionY + c.y1) / h};
        // Oversampling gives even a space a few pixels of room; only outlines are drawn.
        g.Visible = c.x1 > c.x0 && c.y1 > c.y0 &&
                    stbtt_IsGlyphEmpty(
                        &info, stbtt_FindGlyphIndex(&info, static_cast<int>(codePoint))) == 0;
        _glyphs.push_back(g);
    };
    for (int i = 0; i < AsciiCount; ++i)
        add(static_cast<char32_t>(AsciiFirst + i), ascii[static_cast<std::size_t>(i)]);
    for (int i = 0; i < LatinCount; ++i)
        add(static_cast<char32_t>(LatinFirst + i), latin[static_cast<std::size_t>(i)]);
    for (std::size_t i = 0; i < Extras.size(); ++i)
        add(static_cast<char32_t>(Extras[i]), extra[i]);
    // The binary searches need this order, and Find's shortcut needs the ASCII glyphs first and
    // without gaps: 'A' is at 65 - 32 = 33.
    std::sort(_glyphs.begin(), _glyphs.end(),
              [](const Glyph& a, const Glyph& b) { return a.CodePoint < b.CodePoint; });
    const auto replacement = std::find_if(_glyphs.begin(), _glyphs.end(),
                                          [](const Glyph& g) { return g.CodePoint == 0xFFFD; });
    // An index, unlike a pointer into the vector, still holds after the object is copied.
    _replacement = static_cast<std::size_t>(replacement - _glyphs.begin());
}

// Lets a caller tell a baked code point from one that Find would silently replace.
bool GlyphAtlas::Has(char32_t codePoint) const {
    const auto it = std::lower_bound(_glyphs.begin(), _glyphs.end(), codePoint,
                                     [](const Glyph& g, char32_t c) { return g.CodePoint < c; });
    return it != _glyphs.end() && it->CodePoint == codePoint;
}

const GlyphAtlas::Glyph& GlyphAtlas::Find(char32_t codePoint) const {
    if (codePoint >= AsciiFirst && codePoint < AsciiFirst + AsciiCount)
        return _glyphs[codePoint - AsciiFirst];
    const auto it = std::lower_bound(_glyphs.begin(), _glyphs.end(), codePoint,
                                     [](const Glyph& g, char32_t c) { return g.CodePoint < c; });
    if (it != _glyphs.end() && it->CodePoint == codePoint)
        return *it;
    return _glyphs[_replacement];
}

// The result is in bake-size pixels, for the caller to scale. Code point 0, which callers pass as
// `previous` at the start of a line, is outside the table and gives 0, so the first glyph needs no
// special case.
float GlyphAtlas::Kerning(char32_t left, char32_t right) const {
    const auto ascii = [](char32_t c) { return c >= AsciiFirst && c < AsciiFirst + AsciiCount; };
    if (!ascii(left) || !ascii(right))
        return 0.0f;
    return _kerning[(left - AsciiFirst) * AsciiCount + (right - AsciiFirst)];
}

// Must add up the same advances and kerning as the pen in Layout, or centred and right-aligned
// lines would be misplaced.
float GlyphAtlas::LineWidth(std::string_view line, float scale) const {
    float width = 0.0f;
    char32_t previous = 0;
    for (std::size_t i = 0; i < line.size();) {
        const char32_t c = DecodeUtf8(line, i);
        // Skipped before `previous` changes, so the glyphs on either side of a control character
        // are still kerned as a pair.
        if (c < 32)
            continue;
        width += (Kerning(previous, c) + Find(c).Advance) * scale;
        previous = c;
    }
    return width;
}

float GlyphAtlas::MeasureWidth(std::string_view text, float linePixels) const {
    const float scale = linePixels / BakePixels;
    float widest = 0.0f;
    std::size_t start = 0;
    // `<=` also visits the empty line after a final newline: "a\n" runs with start 0 and then 2,
    // and start 3 ends the loop.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        widest = std::max(widest, LineWidth(text.substr(start, end - start), scale));
        start = end + 1;
    }
    return widest;
}

// Appends a quad for each visible glyph and keeps what `out` already holds. The lines are centred
// vertically as a block whatever the alignment; nothing is wrapped or clipped, so long text runs
// past the rectangle.
void GlyphAtlas::Layout(std::string_view text, const Rect& rect, float linePixels,
                        Text::Alignment align, std::vector<GlyphQuad>& out) const {
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (text.empty() || !(linePixels > 0.0f))
        return;
    const float scale = linePixels / BakePixels;
    const auto lines = static_cast<float>(std::count(text.begin(), text.end(), '\n') + 1);
    // Y grows upwards here. For Y 0, height 100 and two lines of 20, top is 50 + 20 = 70, and the
    // second baseline lies 20 below the first.
    const float top = rect.Y + rect.Height * 0.5f + lines * linePixels * 0.5f;
    float baseline = top - _ascent * scale;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        const float width = LineWidth(line, scale);
        float pen = rect.X;
        if (align == Text::Alignment::Center)
            pen = rect.X + (rect.Width - width) * 0.5f;
        else if (align == Text::Alignment::Right)
            pen = rect.X + rect.Width - width;
        char32_t previous = 0;
        for (std::size_t i = 0; i < line.size();) {
            const char32_t c = DecodeUtf8(line, i);
            if (c < 32)
                continue;  // control characters take no room
            pen += Kerning(previous, c) * scale;
            previous = c;
            const Glyph& g = Find(c);
            if (g.Visible) {
                GlyphQuad q;
                // Glyph offsets grow downwards from the baseline, so Y1, the lower edge, gives
                // Min: baseline 50, Y0 -20 and Y1 4 at scale 1 span 46 to 70. V0 thus belongs to
                // the Max edge.
                q.Min = {pen + g.X0 * scale, baseline - g.Y1 * scale};
                q.Max = {pen + g.X1 * scale, baseline - g.Y0 * scale};
                q.Uv = g.Uv;
                out.push_back(q);
            }
            // Outside the visibility test, so that a space still moves the pen.
            pen += g.Advance * scale;
        }
        baseline -= linePixels;
        start = end + 1;
    }
}

}  // namespace engine
