/*
 * Checks how rectangles are worked out from anchors, pivot, offset and size, first as plain
 * arithmetic and then through a hierarchy of objects. A table of layouts feeds one parameterised
 * test of LayoutInParent, which needs no world. The later tests add a canvas scaler, local scales
 * and nesting, check how the scaler blends width and height, and check the limits a FixedScreen
 * puts on its size and safe area. Coordinates start at the bottom left, with y going up.
 */
#include <gtest/gtest.h>

#include "support/CaseName.h"

#include <ostream>
#include <stdexcept>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/FixedScreen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiLayout.h"
#include "support/TestWorld.h"

using engine::Rect;
using engine::RectLayout;

namespace engine {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of Rect.
// Elsewhere a failure would not print the rectangle in this form.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.X << ", " << r.Y << ", " << r.Width << " x " << r.Height << ")";
}
}  // namespace engine

namespace {

// The table below fills this by position, so the order of the fields must match its rows.
struct LayoutCase {
    const char* Name;
    RectLayout Layout;
    Rect Parent;
    Rect Expected;
};

// The case's name where GoogleTest prints a parameter (listings, failures), not its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.Name;
}

// Takes its arguments in a fixed order, and the first four are all vec2: swapping two of them
// compiles and silently gives another layout.
RectLayout Make(glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 position,
                glm::vec2 sizeDelta) {
    RectLayout l;
    l.AnchorMin = anchorMin;
    l.AnchorMax = anchorMax;
    l.Pivot = pivot;
    l.AnchoredPosition = position;
    l.SizeDelta = sizeDelta;
    return l;
}

const Rect kScreen{0, 0, 1000, 2000};

// In each row the size is the parent's size times the anchor span, plus the size delta. The
// pivot's point lies at the same fraction between the anchors, moved by the anchored position, and
// the corner is that point less pivot times size. For "stretched with margins" the width is 1000 -
// 20 = 980 and the pivot's x is 500, so the left edge is 500 - 490 = 10. For the offset parent, x
// is 100 + 0.25 * 400 - 25 = 175.
const LayoutCase kCases[] = {
    {"centred",
     Make({.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}),
     kScreen,
     {450, 950, 100, 100}},
    {"bottom-left corner",
     Make({0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}),
     kScreen,
     {10, 20, 100, 50}},
    {"top-right corner inset",
     Make({1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}),
     kScreen,
     {890, 1930, 100, 50}},
    {"stretched with margins",
     Make({0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}),
     kScreen,
     {10, 20, 980, 1960}},
    {"top bar", Make({0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 150}), kScreen, {0, 1850, 1000, 150}},
    {"stretched, pivot bottom-left, moved",
     Make({0, 0}, {1, 1}, {0, 0}, {5, 5}, {-10, -10}),
     kScreen,
     {5, 5, 990, 1990}},
    {"pivot at the right foot",
     Make({.5f, .5f}, {.5f, .5f}, {1, 0}, {0, 0}, {200, 100}),
     kScreen,
     {300, 1000, 200, 100}},
    {"anchored in an offset parent",
     Make({.25f, .5f}, {.25f, .5f}, {.5f, .5f}, {0, 0}, {50, 50}),
     Rect{100, 200, 400, 400},
     {175, 375, 50, 50}},
    {"panel slid up by its anchored y",
     Make({.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 700}, {600, 400}),
     kScreen,
     {200, 1500, 600, 400}},
};

class LayoutInParentCases : public ::testing::TestWithParam<LayoutCase> {};

}  // namespace

TEST_P(LayoutInParentCases, PlacesTheRectangle) {
    const LayoutCase& c = GetParam();
    EXPECT_EQ(engine::LayoutInParent(c.Layout, c.Parent), c.Expected) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(AnchorsAndPivots, LayoutInParentCases, ::testing::ValuesIn(kCases),
                         testsupport::CaseName());

TEST(RectTransformScreenRect, GoesThroughTheCanvasScalerAndEveryScaleAboutItsPivot) {
    engine::testing::World world;
    // Half the reference resolution in both directions, so the canvas scale is 0.5 whichever side
    // is matched.
    engine::FixedScreen screen(540, 960);
    world.GetPlatform().Screen = &screen;
    auto& scene = world.GetScene();

    auto& canvasObject = scene.CreateGameObject("Canvas");
    auto& canvas = canvasObject.AddComponent<engine::Canvas>();
    canvas.SetScaleMode(engine::Canvas::Scaling::ScaleWithScreenSize);
    canvas.SetReferenceResolution({1080, 1920});
    canvasObject.AddComponent<engine::RectTransform>();

    auto& panelObject = scene.CreateGameObject("Panel", &canvasObject.GetTransform());
    auto& panel = panelObject.AddComponent<engine::RectTransform>();
    // In canvas units the pivot, the middle of the top edge, lies at (540, 1920 - 100), which is
    // (270, 910) on the screen.
    panel.SetLayout(Make({.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -100}, {400, 200}));
    // Together with the canvas scale this gives 0.25, so 400 x 200 becomes 100 x 50. Scaling
    // leaves the pivot where it is: left 270 - 50 = 220, bottom 910 - 50 = 860.
    panel.SetLocalScale({0.5f, 0.5f});

    auto& buttonObject = scene.CreateGameObject("Button", &panelObject.GetTransform());
    auto& button = buttonObject.AddComponent<engine::RectTransform>();
    // Fills the panel less 20 units on each side. Under the combined scale of 0.25 the margin is 5
    // pixels and the size 360 x 160 becomes 90 x 40.
    button.SetLayout(Make({0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40}));

    EXPECT_FLOAT_EQ(canvas.ScaleFactor(screen), 0.5f);
    EXPECT_EQ(panel.ScreenRect(), (Rect{220, 860, 100, 50}));
    EXPECT_EQ(button.ScreenRect(), (Rect{225, 865, 90, 40}));
    EXPECT_EQ(button.ParentRect(), &panel);

    // An object without a rectangle between two passes its parent's space through.
    auto& holder = scene.CreateGameObject("Holder", &panelObject.GetTransform());
    auto& inner = scene.CreateGameObject("Inner", &holder.GetTransform())
                      .AddComponent<engine::RectTransform>();
    // With the button's layout and the panel's space handed down by the holder, it must land
    // exactly on the button.
    inner.SetLayout(button.Layout());
    EXPECT_EQ(inner.ScreenRect(), button.ScreenRect());
}

TEST(RectTransformScreenRect, MatchingTheHeightBlendsTheScaleInLogSpace) {
    engine::FixedScreen screen(2160, 960);  // twice as wide, half as high as the reference
    engine::testing::World world;
    auto& canvas = world.GetScene().CreateGameObject("Canvas").AddComponent<engine::Canvas>();
    canvas.SetScaleMode(engine::Canvas::Scaling::ScaleWithScreenSize);
    canvas.SetReferenceResolution({1080, 1920});
    // 0 follows the width alone, 2160 / 1080 = 2, and 1 follows the height alone, 960 / 1920 =
    // 0.5.
    canvas.SetMatchWidthOrHeight(0.0f);
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(screen), 2.0f);
    canvas.SetMatchWidthOrHeight(1.0f);
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(screen), 0.5f);
    // Halfway, the logarithms of 2 and 0.5 cancel out and the scale is 1. A plain average would
    // give 1.25.
    canvas.SetMatchWidthOrHeight(0.5f);
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(screen), 1.0f);
}

TEST(FixedScreen, SafeAreaMustLieInsideTheScreenAndResizeClearsTheInsets) {
    engine::FixedScreen screen(1080, 2340);
    screen.SetSafeArea({0, 102, 1080, 2118});
    EXPECT_EQ(screen.SafeArea(), (Rect{0, 102, 1080, 2118}));
    // 300 + 2118 = 2418 reaches above the height of 2340, while the area accepted before ended at
    // 2220.
    EXPECT_THROW(screen.SetSafeArea({0, 300, 1080, 2118}), std::invalid_argument);
    EXPECT_THROW(screen.Resize(0, 100), std::invalid_argument);
    // The earlier safe area would not fit the new size, so it goes back to the whole screen.
    screen.Resize(800, 600);
    EXPECT_EQ(screen.SafeArea(), (Rect{0, 0, 800, 600}));
}
