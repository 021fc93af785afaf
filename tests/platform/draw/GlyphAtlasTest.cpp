// The glyph atlas bakes a real Debian font, refuses files that are not one, and lays text out
// inside its rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/draw/GlyphAtlas.h"
#include "support/TempDir.h"

namespace {

using engine::GlyphAtlas;
using engine::GlyphQuad;
using engine::Rect;
using engine::Text;

// Most tests share one 2048 by 2048 image and the one GlyphAtlas baked into it for the whole
// suite; tests that expect the constructor to throw build smaller images of their own. Layout is
// judged by the quads it returns: Lay collects them, ExtentOf reduces them to a bounding box, and
// MeasureWidth has to agree with them. DecodeUtf8 is tested alone on byte strings and then through
// Layout, where each byte it refuses must show up as a drawn quad. The font comes from a fixed
// system path, so it has to be installed where the tests run.
const char* const FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class GlyphAtlasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        atlas = std::make_unique<engine::AtlasImage>(2048, 2048);
        // The bake may use rows 0 to 1899 of the 2048, which leaves 148 rows that the region test
        // expects to find empty.
        glyphs = std::make_unique<GlyphAtlas>(FontFile, *atlas, 0, 1900);
    }
    static void TearDownTestSuite() {
        // The glyphs were built on the image by reference, so they go first, while it still
        // exists.
        glyphs.reset();
        atlas.reset();
    }

    // Each call fills a vector of its own, so the results of several layouts can be held and
    // compared side by side.
    static std::vector<GlyphQuad> Lay(const std::string& text, const Rect& rect, float line,
                                      Text::Alignment align) {
        std::vector<GlyphQuad> quads;
        glyphs->Layout(text, rect, line, align, quads);
        return quads;
    }
    struct Extent {
        // The box starts inside out, so the first quad replaces all four values. With no quads it
        // stays that way, and its width and height come out negative.
        float MinX = 1e9f, MinY = 1e9f, MaxX = -1e9f, MaxY = -1e9f;
    };
    static Extent ExtentOf(const std::vector<GlyphQuad>& quads) {
        Extent e;
        for (const GlyphQuad& q : quads) {
            e.MinX = std::min(e.MinX, q.Min.x);
            e.MinY = std::min(e.MinY, q.Min.y);
            e.MaxX = std::max(e.MaxX, q.Max.x);
            e.MaxY = std::max(e.MaxY, q.Max.y);
        }
        return e;
    }

    static std::unique_ptr<engine::AtlasImage> atlas;
    static std::unique_ptr<GlyphAtlas> glyphs;
};

std::unique_ptr<engine::AtlasImage> GlyphAtlasTest::atlas;
std::unique_ptr<GlyphAtlas> GlyphAtlasTest::glyphs;

TEST_F(GlyphAtlasTest, BakesAsciiLatinAndPunctuationIntoItsRegionOnly) {
    for (char32_t c : {U'A', U'z', U'~', U'\u00e9', U'\u00df', U'\u2026', U'\u2022', U'\ufffd'})
        EXPECT_TRUE(glyphs->Has(c)) << static_cast<unsigned>(c);
    // The same code point is laid out in the last test, where it has to fall back to the
    // replacement glyph.
    EXPECT_FALSE(glyphs->Has(U'\u4e2d'));
    // 95 matches printable ASCII, U+0020 to U+007E; 96 matches U+00A0 to U+00FF; the last 3 are
    // the ellipsis, the bullet and the replacement character.
    EXPECT_EQ(glyphs->GlyphCount(), 95u + 96u + 3u);
    std::size_t inside = 0;
    std::size_t outside = 0;
    for (int y = 0; y < atlas->Height; ++y) {
        for (int x = 0; x < atlas->Width; ++x) {
            // Four bytes a pixel, alpha last: pixel (1, 0) has its alpha at byte 7. The cast comes
            // before the multiplication, so the index is worked out in std::size_t.
            const std::uint8_t a = atlas->Rgba[(static_cast<std::size_t>(y) * 2048 + x) * 4 + 3];
            (y < 1900 ? inside : outside) += a != 0 ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 100000u);  // 64 px glyphs at 2x2 oversampling cover a lot
    EXPECT_EQ(outside, 0u);
    // Premultiplied white: colour equals coverage.
    const auto it = std::find_if(atlas->Rgba.begin(), atlas->Rgba.end(),
                                 [](std::uint8_t v) { return v > 0 && v < 255; });
    // Only a partly covered pixel can tell: at 0 or 255 plain white and premultiplied white may
    // look alike.
    ASSERT_NE(it, atlas->Rgba.end());
    // Rounds down to the red byte of the pixel, so byte 4103 gives 4100. Had colour stayed at 255,
    // the first byte in between would be an alpha, and red would differ from it.
    const std::size_t pixel = static_cast<std::size_t>(it - atlas->Rgba.begin()) / 4 * 4;
    EXPECT_EQ(atlas->Rgba[pixel], atlas->Rgba[pixel + 3]);
}

TEST_F(GlyphAtlasTest, AFileThatIsNotAFontIsRefusedNamingIt) {
    testsupport::TempDir dir;
    std::ifstream in(FontFile, std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A font that could not be opened reads as an empty string and stops the test here. The size
    // also ensures that the first 4096 bytes are a cut file and not a whole one.
    ASSERT_GT(font.size(), 100000u);
    struct Case {
        const char* Name;
        std::string Bytes;  // empty name of bytes: the file is not created
        bool Create;
    };
    const Case cases[] = {
        {"missing.ttf", "", false},
        {"notes.ttf", "just some words, not a font at all\n", true},
        {"empty.ttf", "", true},
        // The table directory promises tables beyond the end.
        {"cut.ttf", font.substr(0, 4096), true},
        {"folder.ttf", "", false},
    };
    for (const Case& c : cases) {
        const auto path = dir / c.Name;
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before the atlas opens it.
        if (c.Create)
            std::ofstream(path, std::ios::binary) << c.Bytes;
        if (std::string(c.Name) == "folder.ttf")
            std::filesystem::create_directory(path);
        // Each case bakes into a fresh image, which keeps the shared atlas out of reach of a bake
        // that fails.
        engine::AtlasImage small(512, 512);
        try {
            GlyphAtlas bad(path, small, 0, 512);
            ADD_FAILURE() << c.Name << " was accepted";
        } catch (const std::runtime_error& e) {
            // Only a std::runtime_error is caught, and its text must hold the full path; another
            // exception type would fail the test.
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos)
                << c.Name << ": " << e.what();
        }
    }
}

TEST_F(GlyphAtlasTest, GlyphsThatDoNotFitTheRegionAreAnErrorNotACutAtlas) {
    // 65,536 pixels for 194 glyphs is about 337 each, or 18 by 18, far too little for glyphs baked
    // at 64 px.
    engine::AtlasImage tiny(256, 256);
    EXPECT_THROW(GlyphAtlas(FontFile, tiny, 0, 256), std::runtime_error);
}

TEST_F(GlyphAtlasTest, WidthGrowsWithTheStringAndScalesWithTheLine) {
    const float one = glyphs->MeasureWidth("W", 40.0f);
    const float three = glyphs->MeasureWidth("WWW", 40.0f);
    EXPECT_GT(one, 10.0f);
    // Three times the width is exact only because W is not kerned against itself.
    EXPECT_NEAR(three, 3.0f * one, 0.01f);
    EXPECT_NEAR(glyphs->MeasureWidth("WWW", 80.0f), 2.0f * three, 0.01f);
    EXPECT_LT(glyphs->MeasureWidth("iii", 40.0f), three);
    // Kerned pairs sit closer than their glyphs' advances, and layout keeps to the measure.
    EXPECT_LT(glyphs->MeasureWidth("AV", 40.0f),
              glyphs->MeasureWidth("A", 40.0f) + glyphs->MeasureWidth("V", 40.0f) - 1.0f);
    const auto av = Lay("AV", {0.0f, 0.0f, 400.0f, 100.0f}, 40.0f, Text::Alignment::Left);
    const auto a = Lay("A", {0.0f, 0.0f, 400.0f, 100.0f}, 40.0f, Text::Alignment::Left);
    const auto v = Lay("V", {0.0f, 0.0f, 400.0f, 100.0f}, 40.0f, Text::Alignment::Left);
    ASSERT_EQ(av.size(), 2u);
    // A quad's left edge is the pen position plus the glyph's own offset. Width of AV less width
    // of V is how far the pen moves past A, kerning included; the difference between V and A laid
    // out alone supplies the two offsets.
    EXPECT_NEAR(av[1].Min.x - av[0].Min.x,
                glyphs->MeasureWidth("AV", 40.0f) - glyphs->MeasureWidth("V", 40.0f) +
                    (v[0].Min.x - a[0].Min.x),
                0.01f);
    // The widest line counts.
    EXPECT_NEAR(glyphs->MeasureWidth("W\nWWW\nWW", 40.0f), three, 0.01f);
}

TEST_F(GlyphAtlasTest, AlignmentPlacesTheLineInsideTheRectangleAndCentresItVertically) {
    const Rect rect{100.0f, 200.0f, 600.0f, 100.0f};
    const Extent left = ExtentOf(Lay("Level 12", rect, 50.0f, Text::Alignment::Left));
    const Extent centre = ExtentOf(Lay("Level 12", rect, 50.0f, Text::Alignment::Center));
    const Extent right = ExtentOf(Lay("Level 12", rect, 50.0f, Text::Alignment::Right));
    // The tolerance leaves room for the gap between the pen position and a glyph's ink; the quads
    // need not touch the edge.
    EXPECT_NEAR(left.MinX, rect.X, 6.0f);
    EXPECT_NEAR(right.MaxX, rect.X + rect.Width, 6.0f);
    EXPECT_NEAR((centre.MinX + centre.MaxX) * 0.5f, rect.X + rect.Width * 0.5f, 4.0f);
    // Alignment may only shift the line, never stretch it.
    EXPECT_NEAR(centre.MaxX - centre.MinX, left.MaxX - left.MinX, 0.01f);
    for (const Extent& e : {left, centre, right}) {
        // A 50 px line in a 100 px rectangle leaves 25 above and below, so the ink has to stay
        // between 225 and 275, give or take half a pixel.
        EXPECT_GE(e.MinY, rect.Y + 25.0f - 0.5f);  // the 50 px line sits in the middle
        EXPECT_LE(e.MaxY, rect.Y + 75.0f + 0.5f);
        EXPECT_GT(e.MaxY - e.MinY, 25.0f);  // capitals and digits are most of a line
    }
}

TEST_F(GlyphAtlasTest, LinesBreakAtNewlinesOneLineHeightApart) {
    const Rect rect{0.0f, 0.0f, 400.0f, 400.0f};
    const auto one = Lay("H", rect, 40.0f, Text::Alignment::Left);
    const auto two = Lay("H\nH", rect, 40.0f, Text::Alignment::Left);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 2u);
    // The first line has the larger y, so y grows upwards here. The two lines lie 20 above and 20
    // below the place of a single one.
    EXPECT_NEAR(two[0].Min.y - two[1].Min.y, 40.0f, 0.01f);
    EXPECT_NEAR(two[0].Min.x, two[1].Min.x, 0.01f);
    // The block of two lines is centred as one.
    EXPECT_NEAR((two[0].Min.y + two[1].Min.y) * 0.5f, one[0].Min.y, 0.01f);
}

TEST(Utf8Test, MalformedBytesReadAsOneReplacementEachAndDecodingMovesOn) {
    struct Case {
        const char* Name;
        std::string Bytes;
        std::vector<char32_t> Expected;
    };
    // The refused sequences would stand for U+002F in two bytes, U+D800 and U+110000. Each of
    // their bytes counts alone, so a decoder that folded the cut E2 82 into one replacement would
    // fail.
    const Case cases[] = {
        {"ascii", "Ab", {U'A', U'b'}},
        {"two bytes", "\xC3\xA9", {U'\u00e9'}},
        {"three bytes", "\xE2\x80\xA6", {U'\u2026'}},
        {"four bytes", "\xF0\x9F\x98\x80", {U'\U0001F600'}},
        {"stray continuation", "\x80x", {0xFFFD, U'x'}},
        {"overlong slash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"cut at the end", "a\xE2\x82", {U'a', 0xFFFD, 0xFFFD}},
        {"lead then ascii", "\xE2x", {0xFFFD, U'x'}},
        {"invalid lead", "\xFF\xFE", {0xFFFD, 0xFFFD}},
    };
    for (const Case& c : cases) {
        std::vector<char32_t> got;
        // The loop has no step of its own: DecodeUtf8 moves i past what it read, and must do so on
        // bad bytes too or this would never end.
        for (std::size_t i = 0; i < c.Bytes.size();)
            got.push_back(engine::DecodeUtf8(c.Bytes, i));
        EXPECT_EQ(got, c.Expected) << c.Name;
    }
}

TEST_F(GlyphAtlasTest, InvalidUtf8DrawsReplacementGlyphsInsteadOfFailing) {
    const Rect rect{0.0f, 0.0f, 800.0f, 100.0f};
    // The literal is in two pieces because a hex escape takes every hex digit that follows, and
    // \xC0 would swallow the b.
    const auto quads =
        Lay("a\xFF\xC0"
            "b\xE2\x82",
            rect, 40.0f, Text::Alignment::Left);
    // a, two replacements, b, two replacements (the cut sequence is two lone bytes).
    ASSERT_EQ(quads.size(), 6u);
    const auto replacement = Lay("\xEF\xBF\xBD", rect, 40.0f, Text::Alignment::Left);
    ASSERT_EQ(replacement.size(), 1u);
    // Equal texture coordinates mean the same baked glyph. Two different quads are checked, one
    // for U and one for V.
    EXPECT_EQ(quads[1].Uv.U0, replacement[0].Uv.U0);
    EXPECT_EQ(quads[5].Uv.V0, replacement[0].Uv.V0);
    // A code point that was not baked draws the replacement too.
    const auto missing = Lay("\xE4\xB8\xAD", rect, 40.0f, Text::Alignment::Left);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].Uv.U0, replacement[0].Uv.U0);
}

}  // namespace
