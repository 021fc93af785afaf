// What the interface batcher emits for real scenes: fills, canvas-group alpha, what is switched
// off, draw order, text layout caching, world-space canvases and sprites, and no allocation in
// steady frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/draw/GlyphAtlas.h"
#include "platform/draw/SpriteAtlas.h"
#include "platform/draw/UiBatcher.h"
#include "platform/render/FixedScreen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/CountingNew.h"
#include "support/TestWorld.h"

namespace {

using engine::GameObject;
using engine::Image;
using engine::Rect;
using engine::UiVertex;

// Glyphs come from this font, so the suite needs it installed at this path.
const char* const FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The image, glyphs and sprites are shared by the whole suite, while each test gets its own world
// and batcher. Layout counts and cached texts therefore start from zero in every test, but glyphs
// already drawn into the shared atlas may remain from earlier ones.
class UiBatcherTest : public ::testing::Test {
protected:
    // GoogleTest runs this once per suite. UiFillTest inherits it and is a suite of its own, so
    // the same statics are filled and released for each of the two.
    static void SetUpTestSuite() {
        // Width and height are repeated as 2048 in the sprite test's pixel lookup; change them
        // together.
        atlas = std::make_unique<engine::AtlasImage>(2048, 2048);
        glyphs = std::make_unique<engine::GlyphAtlas>(FontFile, *atlas, 0, 1900);
        sprites = std::make_unique<engine::SpriteAtlas>(*atlas, 1900);
    }
    static void TearDownTestSuite() {
        // Glyphs and sprites were built on a reference to the image, so the image is released
        // last.
        sprites.reset();
        glyphs.reset();
        atlas.reset();
    }

    engine::testing::World world;
    engine::FixedScreen screen{1000, 2000};
    engine::UiBatcher batcher{*glyphs, *sprites};

    // The render mode is left at its default, which BuildOverlay draws; world-space canvases are
    // set up by hand.
    GameObject& MakeCanvas(const char* name, int sortingOrder = 0) {
        GameObject& object = world.GetScene().CreateGameObject(name);
        object.AddComponent<engine::Canvas>().SetSortingOrder(sortingOrder);
        object.AddComponent<engine::RectTransform>();
        return object;
    }
    /// A rectangle with its lower-left corner at `at` in its parent.
    GameObject& MakeRect(GameObject& parent, const char* name, glm::vec2 at, glm::vec2 size) {
        GameObject& object = world.GetScene().CreateGameObject(name, &parent.GetTransform());
        auto& rt = object.AddComponent<engine::RectTransform>();
        // With both anchors on the same corner, the size delta is the size itself. With a zero
        // pivot as well, the anchored position is the place of the lower-left corner.
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({0, 0});
        rt.SetPivot({0, 0});
        rt.SetAnchoredPosition(at);
        rt.SetSizeDelta(size);
        return object;
    }
    Image& MakeImage(GameObject& parent, const char* name, glm::vec2 at, glm::vec2 size,
                     glm::vec4 colour = glm::vec4(1.0f)) {
        auto& image = MakeRect(parent, name, at, size).AddComponent<Image>();
        image.SetColor(colour);
        return image;
    }
    // Returns the batcher's own vector, which the next build refills. Read what you need from it
    // before calling this again.
    const std::vector<UiVertex>& Overlay() {
        batcher.BuildOverlay(world.GetScene(), screen);
        return batcher.Vertices();
    }

    static std::unique_ptr<engine::AtlasImage> atlas;
    static std::unique_ptr<engine::GlyphAtlas> glyphs;
    static std::unique_ptr<engine::SpriteAtlas> sprites;
};

std::unique_ptr<engine::AtlasImage> UiBatcherTest::atlas;
std::unique_ptr<engine::GlyphAtlas> UiBatcherTest::glyphs;
std::unique_ptr<engine::SpriteAtlas> UiBatcherTest::sprites;

struct Coverage {
    float Area = 0.0f;  ///< share of the rectangle
    glm::vec2 Centroid{0.0f};
    // Stays true when there are no triangles, so it says nothing without a check of Area.
    bool Inside = true;
};

/// Area and centroid of the triangles, in units of the rectangle.
Coverage CoverageOf(const std::vector<UiVertex>& vertices, const Rect& rect) {
    Coverage c;
    glm::vec2 weighted(0.0f);
    // Every three vertices form a triangle, without an index buffer. The i + 2 bound stops before
    // an incomplete triangle and copes with an empty list.
    for (std::size_t i = 0; i + 2 < vertices.size(); i += 3) {
        glm::vec2 p[3];
        for (int k = 0; k < 3; ++k) {
            const glm::vec3& v = vertices[i + static_cast<std::size_t>(k)].Position;
            // Maps the rectangle to 0..1 on both axes. In a 400 x 200 rectangle at (100, 300), the
            // point (300, 400) becomes (0.5, 0.5).
            p[k] = (glm::vec2(v) - rect.Min()) / rect.Size();
            // The small margin absorbs rounding, and one corner outside is enough to keep the flag
            // false.
            c.Inside = c.Inside && p[k].x >= -1e-4f && p[k].y >= -1e-4f && p[k].x <= 1.0001f &&
                       p[k].y <= 1.0001f;
        }
        const glm::vec2 a = p[1] - p[0];
        const glm::vec2 b = p[2] - p[0];
        // Half the cross product of two edges is the area; the absolute value makes the winding
        // irrelevant. Overlapping triangles count twice, so they show up as too large a share.
        const float area = std::abs(a.x * b.y - a.y * b.x) * 0.5f;
        c.Area += area;
        // A triangle's centroid is the mean of its corners. Weighting by area lets a shape cut
        // into uneven pieces still give its true centre.
        weighted += area * (p[0] + p[1] + p[2]) / 3.0f;
    }
    // No area means no centroid, and dividing would give NaN.
    if (c.Area > 0.0f)
        c.Centroid = weighted / c.Area;
    return c;
}

struct FillCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* Name;
    Image::FillMethod Method;
    // The meaning depends on Method: in the cases below 0 and 1 are left and right for Horizontal,
    // bottom and top for Vertical, while for Radial360 0, 1 and 2 are bottom, right and top.
    int Origin;
    float Amount;
    float Area;
    // In units of the rectangle with y upwards; not looked at when Area is 0.
    glm::vec2 Centroid;
};

class UiFillTest : public UiBatcherTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(UiFillTest, CoversTheShareOfTheRectangleOnTheSideOfItsOrigin) {
    const FillCase& c = GetParam();
    GameObject& canvas = MakeCanvas("Canvas");
    // Off the origin and not square, so that a lost offset or swapped axes would show.
    const Rect rect{100.0f, 300.0f, 400.0f, 200.0f};
    Image& image = MakeImage(canvas, "Fill", rect.Min(), rect.Size());
    image.SetType(Image::ImageType::Filled);
    image.SetFillMethod(c.Method);
    image.SetFillOrigin(c.Origin);
    image.SetFillAmount(c.Amount);
    const Coverage got = CoverageOf(Overlay(), rect);
    EXPECT_NEAR(got.Area, c.Area, 1e-3f);
    EXPECT_TRUE(got.Inside);
    if (c.Area > 0.0f) {
        EXPECT_NEAR(got.Centroid.x, c.Centroid.x, 1e-3f);
        EXPECT_NEAR(got.Centroid.y, c.Centroid.y, 1e-3f);
        // One image counts as one quad, even for the three-quarter radial fill, whose L shape
        // needs more than two triangles.
        EXPECT_EQ(batcher.Quads(), 1);
    } else {
        // An empty fill emits no vertices at all, not merely triangles without area.
        EXPECT_TRUE(batcher.Vertices().empty());
    }
}

using M = Image::FillMethod;
// Expected centroids follow from plain geometry. A quarter from the top covers y from 0.75 to 1,
// so its centre is 0.875. An eighth of the full circle is the triangle (0.5, 0.5), (0.5, 0), (0,
// 0), with centroid (1/3, 1/6). Three quarters from the top lack the upper-left quarter: (0.5,
// 0.5) - 0.25 * (0.25, 0.75) = (0.4375, 0.3125), divided by the area 0.75.
INSTANTIATE_TEST_SUITE_P(
    Fills, UiFillTest,
    ::testing::Values(
        FillCase{"HorizontalFromLeft", M::Horizontal, 0, 0.3f, 0.3f, {0.15f, 0.5f}},
        FillCase{"HorizontalFromRight", M::Horizontal, 1, 0.3f, 0.3f, {0.85f, 0.5f}},
        FillCase{"HorizontalFull", M::Horizontal, 0, 1.0f, 1.0f, {0.5f, 0.5f}},
        FillCase{"HorizontalEmpty", M::Horizontal, 0, 0.0f, 0.0f, {}},
        FillCase{"VerticalFromBottom", M::Vertical, 0, 0.6f, 0.6f, {0.5f, 0.3f}},
        FillCase{"VerticalFromTop", M::Vertical, 1, 0.25f, 0.25f, {0.5f, 0.875f}},
        // From the bottom-left corner, clockwise from its left edge: the upper-left triangle.
        FillCase{"Radial90Half", M::Radial90, 0, 0.5f, 0.5f, {1.0f / 3.0f, 2.0f / 3.0f}},
        FillCase{"Radial90Full", M::Radial90, 0, 1.0f, 1.0f, {0.5f, 0.5f}},
        FillCase{"Radial90FromTopRight", M::Radial90, 2, 0.5f, 0.5f, {2.0f / 3.0f, 1.0f / 3.0f}},
        // About the bottom edge's middle, from the left: the left half.
        FillCase{"Radial180Half", M::Radial180, 0, 0.5f, 0.5f, {0.25f, 0.5f}},
        FillCase{"Radial180Full", M::Radial180, 0, 1.0f, 1.0f, {0.5f, 0.5f}},
        // From the bottom, clockwise: the lower-left quarter first.
        FillCase{"Radial360Quarter", M::Radial360, 0, 0.25f, 0.25f, {0.25f, 0.25f}},
        FillCase{"Radial360Eighth", M::Radial360, 0, 0.125f, 0.125f, {1.0f / 3.0f, 1.0f / 6.0f}},
        FillCase{"Radial360HalfFromRight", M::Radial360, 1, 0.5f, 0.5f, {0.5f, 0.25f}},
        FillCase{"Radial360ThreeQuartersFromTop",
                 M::Radial360,
                 2,
                 0.75f,
                 0.75f,
                 {0.4375f / 0.75f, 0.3125f / 0.75f}},
        FillCase{"Radial360Full", M::Radial360, 0, 1.0f, 1.0f, {0.5f, 0.5f}},
        FillCase{"Radial360Empty", M::Radial360, 0, 0.0f, 0.0f, {}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.Name); });

TEST_F(UiBatcherTest, CanvasGroupAlphaMultipliesThePremultipliedColour) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& window = MakeRect(canvas, "Window", {0, 0}, {1000, 2000});
    window.AddComponent<engine::CanvasGroup>().SetAlpha(0.5f);
    GameObject& panel = MakeRect(window, "Panel", {0, 0}, {500, 500});
    auto& inner = panel.AddComponent<engine::CanvasGroup>();
    inner.SetAlpha(0.5f);
    // With both groups on, alpha becomes 0.2 * 255 = 51, and green 0.5 * 51 = 25.5, which rounds
    // to 26.
    MakeImage(panel, "Image", {0, 0}, {100, 100}, {1.0f, 0.5f, 0.0f, 0.8f});

    const auto& vertices = Overlay();
    ASSERT_EQ(vertices.size(), 6u);
    // 0.8 * 0.5 * 0.5 = 0.2 of alpha, colour premultiplied by it.
    EXPECT_EQ(vertices[0].Color, (std::array<std::uint8_t, 4>{51, 26, 0, 51}));
    inner.SetEnabled(false);  // a disabled group has no effect
    // Only the window's group is left: 0.8 * 0.5 = 0.4, or 102 of 255, and green is half of that.
    EXPECT_EQ(Overlay()[0].Color, (std::array<std::uint8_t, 4>{102, 51, 0, 102}));
    // Colours beyond 0..1 (and NaN) are held to it rather than wrapping around a byte.
    panel.GetComponentInChildren<Image>()->SetColor({2.0f, -1.0f, std::nanf(""), 1.0f});
    // The inner group is still off, so alpha is 0.5 * 255 = 127.5, rounded to 128. Red is held to
    // 1 before the multiplication; the negative and the NaN channel become 0.
    EXPECT_EQ(Overlay()[0].Color, (std::array<std::uint8_t, 4>{128, 0, 0, 128}));
    window.GetComponent<engine::CanvasGroup>()->SetAlpha(0.0f);
    // At zero alpha the image is left out, rather than sent as an invisible quad.
    EXPECT_TRUE(Overlay().empty());
}

TEST_F(UiBatcherTest, WhatIsSwitchedOffEmitsNothing) {
    struct Case {
        const char* Name;
        // A plain function pointer, so the lambdas below cannot capture and get all they need as
        // arguments.
        void (*SwitchOff)(GameObject& canvas, GameObject& holder, Image& image, engine::Text& text);
    };
    const Case cases[] = {
        {"canvas disabled",
         [](GameObject& c, GameObject&, Image&, engine::Text&) {
             c.GetComponent<engine::Canvas>()->SetEnabled(false);
         }},
        {"canvas object inactive",
         [](GameObject& c, GameObject&, Image&, engine::Text&) { c.SetActive(false); }},
        {"parent inactive",
         [](GameObject&, GameObject& h, Image&, engine::Text&) { h.SetActive(false); }},
        {"components disabled",
         [](GameObject&, GameObject&, Image& i, engine::Text& t) {
             i.SetEnabled(false);
             t.SetEnabled(false);
         }},
        {"world-space canvas",
         [](GameObject& c, GameObject&, Image&, engine::Text&) {
             // Nothing is turned off here: such a canvas belongs to BuildWorld, so the overlay
             // must leave it out.
             c.GetComponent<engine::Canvas>()->SetRenderMode(engine::Canvas::Mode::WorldSpace);
         }},
    };
    for (const Case& c : cases) {
        // Each case gets its own world, as a switch thrown in one would otherwise carry over to
        // the next.
        engine::testing::World fresh;
        GameObject& canvas = fresh.GetScene().CreateGameObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        GameObject& holder = fresh.GetScene().CreateGameObject("Holder", &canvas.GetTransform());
        GameObject& leaf = fresh.GetScene().CreateGameObject("Leaf", &holder.GetTransform());
        leaf.AddComponent<engine::RectTransform>();
        Image& image = leaf.AddComponent<Image>();
        GameObject& label = fresh.GetScene().CreateGameObject("Label", &holder.GetTransform());
        label.AddComponent<engine::RectTransform>().SetSizeDelta({400, 100});
        auto& text = label.AddComponent<engine::Text>();
        text.SetText("Tap");
        engine::UiBatcher b(*glyphs, *sprites);
        b.BuildOverlay(fresh.GetScene(), screen);
        // The image alone makes 6 vertices, so more than 6 proves that the text was drawn too.
        // Without this, the empty result below could come from a scene that never drew.
        ASSERT_GT(b.Vertices().size(), 6u) << c.Name;
        c.SwitchOff(canvas, holder, image, text);
        // The same batcher builds again, so leftovers from the first build would show as well.
        b.BuildOverlay(fresh.GetScene(), screen);
        EXPECT_TRUE(b.Vertices().empty()) << c.Name;
        EXPECT_EQ(b.Quads(), 0) << c.Name;
    }
}

TEST_F(UiBatcherTest, CanvasesDrawBySortingOrderAndChildrenOverParents) {
    // Created first but with the higher order, so creation order would give the wrong answer.
    GameObject& top = MakeCanvas("Top", 5);
    GameObject& bottom = MakeCanvas("Bottom", 0);
    MakeImage(top, "Red", {0, 0}, {10, 10}, {1, 0, 0, 1});
    Image& green = MakeImage(bottom, "Green", {0, 0}, {10, 10}, {0, 1, 0, 1});
    MakeImage(green.GetGameObject(), "Blue", {0, 0}, {10, 10}, {0, 0, 1, 1});
    // Reads one letter per image from the first of its six vertices. This works because each image
    // is opaque and of one pure colour.
    const auto order = [&] {
        std::string seen;
        const auto& v = Overlay();
        for (std::size_t i = 0; i < v.size(); i += 6)
            seen += v[i].Color[0] == 255 ? 'r' : v[i].Color[1] == 255 ? 'g' : 'b';
        return seen;
    };
    // The lower canvas comes first with green, then green's child blue, and last the canvas of
    // order 5 with red.
    EXPECT_EQ(order(), "gbr");
    top.GetComponent<engine::Canvas>()->SetSortingOrder(-1);
    EXPECT_EQ(order(), "rgb");
}

TEST_F(UiBatcherTest, PreserveAspectFitsTheSpriteInsideTheRectangle) {
    GameObject& canvas = MakeCanvas("Canvas");
    Image& bar = MakeImage(canvas, "Bar", {100, 100}, {200, 200});
    bar.SetSpriteName("bar");
    bar.SetPreserveAspect(true);
    // The rectangle has to match the one given to MakeImage, or the shares mean nothing.
    const Coverage got = CoverageOf(Overlay(), {100, 100, 200, 200});
    // "bar" is four times as wide as tall: 200 x 50, centred.
    EXPECT_NEAR(got.Area, 0.25f, 1e-4f);
    // The area alone would also fit a strip along the top or bottom edge; this places it midway,
    // from y = 175 to 225.
    EXPECT_NEAR(got.Centroid.y, 0.5f, 1e-4f);
    bar.SetPreserveAspect(false);
    // Without the aspect kept, the sprite is stretched over the whole square.
    EXPECT_NEAR(CoverageOf(Overlay(), {100, 100, 200, 200}).Area, 1.0f, 1e-4f);
}

TEST_F(UiBatcherTest, SpritesByNameAndUnknownNamesDrawPlainWhite) {
    EXPECT_TRUE(sprites->Has("heart"));
    EXPECT_FALSE(sprites->Has("no such sprite"));
    const auto& white = sprites->White().Uv;
    const auto& unknown = sprites->Find("no such sprite").Uv;
    EXPECT_EQ(unknown.U0, white.U0);
    EXPECT_EQ(unknown.V1, white.V1);
    // A heart fills its middle and leaves its upper corners empty; a circle its corners.
    const auto coverageAt = [&](const char* name, float fu, float fv) {
        const auto& uv = sprites->Find(name).Uv;
        // Turns a fraction of the sprite's box into a pixel column of the atlas; the next line
        // does the same for the row, with fv = 0 at the top.
        const int x = static_cast<int>((uv.U0 + fu * (uv.U1 - uv.U0)) * 2048.0f);
        const int y = static_cast<int>((uv.V0 + fv * (uv.V1 - uv.V0)) * 2048.0f);
        // Four bytes per pixel in rows of 2048; byte 3 is alpha, which holds the shape's coverage.
        return atlas->Rgba[(static_cast<std::size_t>(y) * 2048 + x) * 4 + 3];
    };
    EXPECT_EQ(coverageAt("heart", 0.5f, 0.5f), 255);
    EXPECT_EQ(coverageAt("heart", 0.5f, 0.02f), 0);  // the dip between the lobes, at the top
    // With fv counted downwards this is the lower-left corner, beside the heart's point.
    EXPECT_EQ(coverageAt("heart", 0.05f, 0.95f), 0);
    EXPECT_EQ(coverageAt("circle", 0.02f, 0.02f), 0);
    EXPECT_EQ(coverageAt("circle", 0.5f, 0.5f), 255);
    EXPECT_EQ(coverageAt("bar", 0.5f, 0.5f), 255);
    EXPECT_EQ(coverageAt("", 0.5f, 0.5f), 255);
}

TEST_F(UiBatcherTest, TextsLayOutAgainOnlyWhenWhatTheyDependOnChanges) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& label = MakeRect(canvas, "Label", {100, 100}, {600, 120});
    auto& text = label.AddComponent<engine::Text>();
    text.SetText("Level 1");
    Overlay();
    // One layout for one text is the baseline the steps below count from.
    ASSERT_EQ(batcher.Layouts(), 1u);
    struct Step {
        const char* Name;
        void (*Change)(engine::Text&);
        bool Relayout;
    };
    // The steps run in order on one text and build on each other: "same string" expects no layout
    // only because the step before it already set "Level 2".
    const Step steps[] = {
        {"nothing", [](engine::Text&) {}, false},
        {"colour",
         [](engine::Text& t) {
             // Colour is no part of the layout, so a cached one can be reused with a new colour.
             t.SetColor({1, 0, 0, 1});
         },
         false},
        {"string", [](engine::Text& t) { t.SetText("Level 2"); }, true},
        {"same string", [](engine::Text& t) { t.SetText("Level 2"); }, false},
        {"size", [](engine::Text& t) { t.SetFontSize(50); }, true},
        {"alignment", [](engine::Text& t) { t.SetAlignment(engine::Text::Alignment::Left); }, true},
        {"rectangle",
         [](engine::Text& t) {
             // The size stays the same; moving from (100, 100) to (0, 0) is already enough for a
             // new layout.
             t.GetGameObject().GetComponent<engine::RectTransform>()->SetAnchoredPosition({0, 0});
         },
         true},
        {"scale",
         [](engine::Text& t) {
             t.GetGameObject().GetComponent<engine::RectTransform>()->SetLocalScale({2, 2});
         },
         true},
    };
    for (const Step& s : steps) {
        // Layouts() is a running total, so only the difference belongs to this step.
        const std::size_t before = batcher.Layouts();
        s.Change(text);
        Overlay();
        EXPECT_EQ(batcher.Layouts() - before, s.Relayout ? 1u : 0u) << s.Name;
    }
    // Several layouts later there is still one entry, so a new layout replaces the old one.
    EXPECT_EQ(batcher.CachedTexts(), 1u);
    world.GetScene().Destroy(label);
    world.Step();
    // The entry is gone once the label is destroyed, the world has stepped and the overlay is
    // built again; otherwise the cache would grow with every text ever shown.
    Overlay();
    EXPECT_EQ(batcher.CachedTexts(), 0u);
}

TEST_F(UiBatcherTest, TextSizeFollowsTheCanvasScale) {
    // Measures the height of one letter's quad in a world of its own, so that only the scale
    // differs between calls.
    const auto glyphHeight = [&](float scaleFactor) {
        engine::testing::World fresh;
        GameObject& canvas = fresh.GetScene().CreateGameObject("Canvas");
        canvas.AddComponent<engine::Canvas>().SetConstantScaleFactor(scaleFactor);
        GameObject& label = fresh.GetScene().CreateGameObject("Label", &canvas.GetTransform());
        label.AddComponent<engine::RectTransform>().SetSizeDelta({300, 100});
        auto& text = label.AddComponent<engine::Text>();
        text.SetText("H");
        text.SetFontSize(40);
        engine::UiBatcher b(*glyphs, *sprites);
        b.BuildOverlay(fresh.GetScene(), screen);
        // Starting values lie far beyond any real position, so the first vertex replaces both.
        float low = 1e9f, high = -1e9f;
        for (const UiVertex& v : b.Vertices()) {
            low = std::min(low, v.Position.y);
            high = std::max(high, v.Position.y);
        }
        return high - low;
    };
    const float one = glyphHeight(1.0f);
    EXPECT_GT(one, 20.0f);  // a capital is most of a 40-unit line
    EXPECT_LT(one, 40.0f);
    // Comparing the two heights avoids relying on the exact measures of the font.
    EXPECT_NEAR(glyphHeight(2.0f), 2.0f * one, 0.05f);
}

TEST_F(UiBatcherTest, WorldCanvasesAndSpritesArePlacedInTheWorldFarthestFirst) {
    GameObject& bar = world.GetScene().CreateGameObject("HealthBar");
    bar.GetTransform().SetLocalPosition({1.0f, 2.0f, 10.0f});
    // Centred on (1, 2), the bar spans x from 0 to 2 and y from 1.75 to 2.25.
    bar.AddComponent<engine::RectTransform>().SetSizeDelta({2.0f, 0.5f});
    bar.AddComponent<engine::Canvas>().SetRenderMode(engine::Canvas::Mode::WorldSpace);
    GameObject& fill = world.GetScene().CreateGameObject("Fill", &bar.GetTransform());
    auto& rt = fill.AddComponent<engine::RectTransform>();
    // Anchors on opposite corners and a zero size delta make the fill as large as its parent.
    rt.SetAnchorMin({0, 0});
    rt.SetAnchorMax({1, 1});
    rt.SetSizeDelta({0, 0});
    auto& image = fill.AddComponent<Image>();
    image.SetType(Image::ImageType::Filled);
    image.SetFillAmount(0.5f);

    GameObject& near = world.GetScene().CreateGameObject("Marker");
    near.GetTransform().SetLocalPosition({0.0f, 0.0f, 3.0f});
    near.GetTransform().SetLocalScale({4.0f, 2.0f, 1.0f});
    auto& sprite = near.AddComponent<engine::SpriteRenderer>();
    sprite.SetSpriteName("circle");
    sprite.SetFlipX(true);

    batcher.BuildOverlay(world.GetScene(), screen);
    EXPECT_TRUE(batcher.Vertices().empty());  // neither is overlay interface

    // Seen from the origin the bar is about 10.2 away and the sprite 3, so the bar is emitted
    // first.
    batcher.BuildWorld(world.GetScene(), glm::vec3(0.0f));
    const auto& v = batcher.Vertices();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(batcher.Quads(), 2);
    // The bar first (z = 10): its left half, x from 0 to 1, around y = 2.
    float minX = 1e9f, maxX = -1e9f;
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].Position.z, 10.0f);
        // Each vertex lies on the top or bottom edge, 0.25 from the middle of a bar 0.5 high.
        EXPECT_NEAR(std::abs(v[i].Position.y - 2.0f), 0.25f, 1e-5f);
        minX = std::min(minX, v[i].Position.x);
        maxX = std::max(maxX, v[i].Position.x);
    }
    EXPECT_NEAR(minX, 0.0f, 1e-5f);
    EXPECT_NEAR(maxX, 1.0f, 1e-5f);
    // Then the sprite: a unit quad scaled 4 x 2, flipped across.
    const auto& uv = sprites->Find("circle").Uv;
    for (std::size_t i = 6; i < 12; ++i) {
        EXPECT_FLOAT_EQ(v[i].Position.z, 3.0f);
        // A unit quad scaled by 4 and 2 reaches 2 to either side and 1 up and down.
        EXPECT_FLOAT_EQ(std::abs(v[i].Position.x), 2.0f);
        EXPECT_FLOAT_EQ(std::abs(v[i].Position.y), 1.0f);
        // Only the left-hand vertices are really tested; for the others both sides are -1.
        // Flipped, the left edge takes U1, the sprite's right edge.
        EXPECT_EQ(v[i].Position.x < 0.0f ? v[i].U : -1.0f, v[i].Position.x < 0.0f ? uv.U1 : -1.0f);
    }
    // Seen from beyond the bar, the sprite is the farther one.
    batcher.BuildWorld(world.GetScene(), glm::vec3(0.0f, 0.0f, 30.0f));
    // From z = 30 the sprite is 27 away and the bar about 20, so the order turns round.
    EXPECT_FLOAT_EQ(batcher.Vertices().front().Position.z, 3.0f);
    sprite.SetEnabled(false);
    batcher.BuildWorld(world.GetScene(), glm::vec3(0.0f));
    // Only the bar's six vertices remain.
    EXPECT_EQ(batcher.Vertices().size(), 6u);
}

TEST_F(UiBatcherTest, SteadyFramesAllocateNothingOnceGrown) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& window = MakeRect(canvas, "Window", {0, 0}, {1000, 2000});
    auto& group = window.AddComponent<engine::CanvasGroup>();
    Image& bar = MakeImage(window, "Bar", {50, 50}, {600, 80});
    bar.SetType(Image::ImageType::Filled);
    Image& dial = MakeImage(window, "Dial", {50, 300}, {200, 200});
    dial.SetType(Image::ImageType::Filled);
    dial.SetFillMethod(Image::FillMethod::Radial360);
    MakeImage(window, "Heart", {300, 300}, {100, 100}).SetSpriteName("heart");
    GameObject& label = MakeRect(window, "Percent", {50, 600}, {600, 100});
    auto& text = label.AddComponent<engine::Text>();
    // The longest string of the test, so the shorter ones in the loop fit into what it has grown.
    text.SetText("100%");
    GameObject& healthBar = world.GetScene().CreateGameObject("HealthBar");
    healthBar.AddComponent<engine::RectTransform>().SetSizeDelta({2.0f, 0.5f});
    healthBar.AddComponent<engine::Canvas>().SetRenderMode(engine::Canvas::Mode::WorldSpace);
    healthBar.AddComponent<Image>();
    world.GetScene().CreateGameObject("Sprite").AddComponent<engine::SpriteRenderer>();
    // Grow every buffer once: the longest text and the fullest fills.
    batcher.BuildOverlay(world.GetScene(), screen);
    // Both builds have to run before counting starts, since either may still need to grow its
    // buffers.
    batcher.BuildWorld(world.GetScene(), glm::vec3(0.0f));

    // Taken after the warm-up. Everything allocated from here to the check counts, the setters in
    // the loop included.
    const std::uint64_t before = testsupport::HeapAllocations();
    for (int frame = 0; frame < 30; ++frame) {
        // The bar falls from full to 1/30 while the dial rises from empty to 29/30, so the number
        // of vertices changes between frames.
        bar.SetFillAmount(1.0f - static_cast<float>(frame) / 30.0f);
        dial.SetFillAmount(static_cast<float>(frame) / 30.0f);
        // Runs from 0.5 up to about 0.98 and never reaches 0, at which the whole window would drop
        // out and leave nothing to measure.
        group.SetAlpha(0.5f + static_cast<float>(frame) / 60.0f);
        text.SetText(frame % 2 == 0 ? "42%" : "7%");  // short strings: no allocation of their own
        // The new position, like the new string, forces a fresh layout, so the loop measures
        // layout work rather than cache hits.
        label.GetComponent<engine::RectTransform>()->SetAnchoredPositionX(
            static_cast<float>(frame));
        batcher.BuildOverlay(world.GetScene(), screen);
        batcher.BuildWorld(world.GetScene(), glm::vec3(0.0f, 0.0f, -10.0f));
    }
    EXPECT_EQ(testsupport::HeapAllocations() - before, 0u);
    // Guards the check above: without real layouts in the loop, zero allocations would prove
    // little.
    EXPECT_GE(batcher.Layouts(), 30u);  // the text did lay out again each frame
}

}  // namespace
