// The interface renderer draws into a real GL context (Mesa under Xvfb in CI): images where
// their rectangles are, fills, text inside its rectangle, canvas-group alpha, and world-space
// canvases and sprites through the camera.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/draw/PngWriter.h"
#include "platform/draw/RenderStats.h"
#include "platform/draw/ViewInfo.h"
#include "platform/gl/GlApi.h"
#include "platform/gl/GlUiRenderer.h"
#include "platform/render/FixedScreen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/GlTestContext.h"
#include "support/TestWorld.h"

namespace {

using engine::GameObject;
using engine::Image;

// Draws canvases, text and sprites with the interface renderer and checks them by counting or
// sampling pixels. The fixture's MakeCanvas, MakeRect and MakeImage build a small hierarchy, Clear
// blackens the window, and the picture read back goes into a Frame, which answers questions in
// coordinates that start at the bottom left. A Frame needs a context of exactly Width by Height,
// since it computes offsets from those constants. The tests that draw need the font at this path
// to be installed.
const char* const FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int Width = 270;
constexpr int Height = 480;

struct Pixel {
    std::uint8_t R, G, B, A;
    // The limits leave room for blending at edges, yet keep the test colours apart: the button's
    // blue, the heart's green and red at half alpha satisfy neither this nor Light.
    bool Red() const { return R > 180 && G < 80 && B < 80; }
    bool Light() const { return R > 170 && G > 170 && B > 170; }
};

class Frame {
public:
    explicit Frame(std::vector<std::uint8_t> rgba) : _rgba(std::move(rgba)) {}
    /// x from the left, y from the bottom.
    Pixel At(int x, int y) const {
        // The read-back starts at the top, so the row is flipped: y = 479 is the first row of the
        // buffer and y = 0 the last. Nothing checks the range; callers keep x and y inside the
        // window.
        const std::size_t i =
            (static_cast<std::size_t>(Height - 1 - y) * Width + static_cast<std::size_t>(x)) * 4;
        return {_rgba[i], _rgba[i + 1], _rgba[i + 2], _rgba[i + 3]};
    }
    // Counts over x0 to x1 and y0 to y1 with the upper ends left out, so neighbouring regions can
    // share a border without counting it twice.
    template <typename Pred>
    int Count(int x0, int y0, int x1, int y1, Pred pred) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += pred(At(x, y)) ? 1 : 0;
        return n;
    }
    const std::vector<std::uint8_t>& Rgba() const { return _rgba; }

private:
    std::vector<std::uint8_t> _rgba;
};

class GlUiRendererTest : public ::testing::Test {
protected:
    engine::testing::World world;
    engine::FixedScreen screen{Width, Height};

    GameObject& MakeCanvas() {
        GameObject& object = world.GetScene().CreateGameObject("Canvas");
        object.AddComponent<engine::Canvas>();
        return object;
    }
    GameObject& MakeRect(GameObject& parent, const char* name, float x, float y, float w, float h) {
        GameObject& object = world.GetScene().CreateGameObject(name, &parent.GetTransform());
        auto& rt = object.AddComponent<engine::RectTransform>();
        // With both anchors and the pivot at the lower left corner, x and y are the rectangle's
        // lower left corner within its parent and the size delta is its full size. The button at
        // (150, 120) sized 110 by 55 covers x from 150 to 260 and y from 120 to 175.
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({0, 0});
        rt.SetPivot({0, 0});
        rt.SetAnchoredPosition({x, y});
        rt.SetSizeDelta({w, h});
        return object;
    }
    Image& MakeImage(GameObject& parent, const char* name, float x, float y, float w, float h,
                     glm::vec4 colour, const char* sprite = "") {
        auto& image = MakeRect(parent, name, x, y, w, h).AddComponent<Image>();
        image.SetColor(colour);
        image.SetSpriteName(sprite);
        return image;
    }

    static void Clear() {
        glViewport(0, 0, Width, Height);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

TEST_F(GlUiRendererTest, DrawsImagesWhereTheyAreAndTextInsideItsRectangle) {
    QV_REQUIRE_GL_CONTEXT(gl, Width, Height);
    engine::GlUiRenderer ui(FontFile);
    GameObject& canvas = MakeCanvas();
    MakeImage(canvas, "Background", 0, 0, Width, Height, {0.08f, 0.09f, 0.14f, 1.0f});
    MakeImage(canvas, "Red", 0, 0, 135, Height, {1.0f, 0.0f, 0.0f, 1.0f});
    MakeImage(canvas, "Heart", 160, 40, 60, 60, {0.2f, 0.8f, 0.3f, 1.0f}, "heart");
    MakeImage(canvas, "Button", 150, 120, 110, 55, {0.2f, 0.4f, 0.9f, 1.0f}, "button");
    GameObject& label = MakeRect(canvas, "Label", 145, 300, 120, 60);
    auto& text = label.AddComponent<engine::Text>();
    text.SetText("Lv 12");
    text.SetFontSize(40);

    Clear();
    engine::RenderStats stats;
    ui.RenderOverlay(world.GetScene(), screen, stats);
    const Frame frame(gl->ReadPixels());
    // Setting this variable to a path saves the picture for a person to look at; the checks below
    // are the same either way.
    if (const char* shot = std::getenv("QV_UI_SHOT"))
        engine::WritePng(shot, Width, Height, frame.Rgba());

    // A single call for plain images, sprites and text together, so they are expected to share one
    // batch. The space in "Lv 12" adds no quad to the count below.
    EXPECT_EQ(stats.DrawCalls, 1);
    EXPECT_EQ(stats.Quads, 4 + 4);  // four images, four visible glyphs
    // Red fills the left half and nothing else.
    EXPECT_EQ(frame.Count(0, 0, 135, Height, [](Pixel p) { return !p.Red(); }), 0);
    // Starts at 136, leaving out column 135, where the red image ends.
    EXPECT_EQ(frame.Count(136, 0, Width, Height, [](Pixel p) { return p.Red(); }), 0);
    // The text lights pixels inside its rectangle and none outside it.
    EXPECT_GT(frame.Count(145, 300, 265, 360, [](Pixel p) { return p.Light(); }), 150);
    EXPECT_EQ(frame.Count(136, 0, Width, 300, [](Pixel p) { return p.Light(); }), 0);
    EXPECT_EQ(frame.Count(136, 360, Width, Height, [](Pixel p) { return p.Light(); }), 0);
    // The heart's middle is green, its upper corner the background.
    EXPECT_GT(frame.At(190, 60).G, 150);
    // (162, 98) is two pixels in from the upper left corner of the heart's square, where the shape
    // leaves the background showing: 0.09 * 255 is about 23.
    EXPECT_LT(frame.At(162, 98).G, 40);
}

TEST_F(GlUiRendererTest, FillsAndCanvasGroupAlphaChangeWhatIsDrawn) {
    QV_REQUIRE_GL_CONTEXT(gl, Width, Height);
    engine::GlUiRenderer ui(FontFile);
    GameObject& canvas = MakeCanvas();
    auto& group = canvas.AddComponent<engine::CanvasGroup>();
    Image& bar = MakeImage(canvas, "Bar", 0, 200, Width, 40, {1.0f, 0.0f, 0.0f, 1.0f});
    bar.SetType(Image::ImageType::Filled);
    bar.SetFillAmount(0.5f);

    // Reads fill and alpha afresh on each call. The world is not stepped between calls, so a
    // change must show in the very next draw.
    const auto render = [&] {
        Clear();
        engine::RenderStats stats;
        ui.RenderOverlay(world.GetScene(), screen, stats);
        return Frame(gl->ReadPixels());
    };
    const Frame half = render();
    // A range of one row, 220, through the middle of the bar, so the count is the filled width in
    // pixels: about 135 of 270.
    const int redInRow = half.Count(0, 220, Width, 221, [](Pixel p) { return p.Red(); });
    EXPECT_NEAR(redInRow, Width / 2, 2);
    EXPECT_TRUE(half.At(10, 220).Red());
    EXPECT_FALSE(half.At(Width - 10, 220).Red());

    // The group sits on the canvas and the bar is its child, so this checks that alpha is passed
    // down the hierarchy.
    group.SetAlpha(0.5f);
    const Pixel faded = render().At(10, 220);
    EXPECT_NEAR(faded.R, 128, 3);  // half of red over black

    group.SetAlpha(0.0f);
    const Frame none = render();
    // Compared with exactly zero in each channel, so even a faint trace of the bar would fail.
    EXPECT_EQ(
        none.Count(0, 0, Width, Height, [](Pixel p) { return p.R != 0 || p.G != 0 || p.B != 0; }),
        0);
}

TEST_F(GlUiRendererTest, WorldCanvasesAndSpritesAreDrawnThroughTheCamera) {
    QV_REQUIRE_GL_CONTEXT(gl, Width, Height);
    engine::GlUiRenderer ui(FontFile);
    // A health bar 2 x 0.5 units, 5 units in front of a camera at the origin looking along +z.
    GameObject& bar = world.GetScene().CreateGameObject("HealthBar");
    bar.GetTransform().SetLocalPosition({0.0f, 1.0f, 5.0f});
    // Bar and marker are both centred on x = 0, so column Width / 2 crosses them whichever way the
    // view maps x.
    bar.AddComponent<engine::RectTransform>().SetSizeDelta({2.0f, 0.5f});
    bar.AddComponent<engine::Canvas>().SetRenderMode(engine::Canvas::Mode::WorldSpace);
    auto& fill = bar.AddComponent<Image>();
    fill.SetColor({1.0f, 0.0f, 0.0f, 1.0f});
    GameObject& marker = world.GetScene().CreateGameObject("Marker");
    marker.GetTransform().SetLocalPosition({0.0f, -1.0f, 5.0f});
    auto& sprite = marker.AddComponent<engine::SpriteRenderer>();
    sprite.SetColor({0.0f, 1.0f, 0.0f, 1.0f});

    engine::ViewInfo view;
    view.CameraPosition = glm::vec3(0.0f);
    view.View = glm::lookAt(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0, 1, 0));
    view.Projection =
        glm::perspective(glm::radians(60.0f), static_cast<float>(Width) / Height, 0.3f, 100.0f);
    // The projection goes on the left, since glm applies the rightmost matrix to a point first.
    // The view is filled in by hand, so this product has to be formed after both of its parts.
    view.ViewProjection = view.Projection * view.View;

    Clear();
    engine::RenderStats stats;
    ui.RenderWorld(world.GetScene(), view, stats);
    const Frame frame(gl->ReadPixels());
    EXPECT_EQ(stats.Quads, 2);
    EXPECT_EQ(stats.DrawCalls, 1);
    // The projection of y = +1 at 5 units: above the middle; y = -1 below it.
    const int upper = Height / 2 + static_cast<int>(1.0f / (5.0f * std::tan(glm::radians(30.0f))) *
                                                    (Height / 2.0f));
    // At 5 units half the view is 5 * tan(30 degrees), about 2.89 units, for 240 pixels. One unit
    // is then about 83 pixels, which gives rows 323 and 157.
    const int lower = Height - upper;
    EXPECT_TRUE(frame.At(Width / 2, upper).Red());
    EXPECT_GT(frame.At(Width / 2, lower).G, 200);
    EXPECT_EQ(frame.At(5, 5).R, 0);
    EXPECT_EQ(frame.At(Width / 2, Height / 2).G, 0);

    // Behind what the scene already drew nearer, nothing shows: depth-tested.
    Clear();
    glEnable(GL_DEPTH_TEST);
    // Fills the depth buffer with 0, the nearest value there is, as if something right in front of
    // the camera covered the whole window.
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The clear depth is GL state that stays set, so it is put back to its default for later
    // clears.
    glClearDepth(1.0);
    ui.RenderWorld(world.GetScene(), view, stats);
    // The same pixel was red in the first picture, so black here can be put down to the depth
    // test.
    EXPECT_EQ(Frame(gl->ReadPixels()).At(Width / 2, upper).R, 0);
}

TEST_F(GlUiRendererTest, AMissingFontIsAnErrorNamingIt) {
    QV_REQUIRE_GL_CONTEXT(gl, 16, 16);
    // Nothing is drawn in this test, so a tiny context will do.
    try {
        engine::GlUiRenderer ui("/no/such/font.ttf");
        // Reached only if the constructor returned normally. The message must contain the path, so
        // that whoever reads the error knows which file to look for.
        ADD_FAILURE() << "accepted a missing font";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/no/such/font.ttf"), std::string::npos) << e.what();
    }
}

}  // namespace
