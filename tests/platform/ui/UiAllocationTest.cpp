// A tap and a ray through canvas groups allocate nothing, the first included: the walk reads an
// object's groups in place.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/FixedScreen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiRaycaster.h"
#include "support/CountingNew.h"
#include "support/TestWorld.h"

namespace {

using engine::GameObject;

// Numbers of groups for one run. Several on one object are allowed, which makes the walk read more
// than one group per object.
struct GroupCase {
    int GroupsOnWindow;  // canvas groups on the window
    int GroupsOnButton;  // canvas groups on the button itself
};

// A world whose platform uses the fixture's own screen and raycaster. Both are handed over as
// pointers to members, so they have to stay alive while the world is stepped or asked.
class UiAllocationTest : public ::testing::Test {
protected:
    engine::testing::World world;
    engine::FixedScreen screen{1000, 2000};
    engine::UiRaycaster ui{world};

    void SetUp() override {
        world.GetPlatform().Screen = &screen;
        world.GetPlatform().PointerOverUi = &ui;
        // ClickAt presses nothing without an event system, so the tap would be counted without
        // ever reaching the button.
        world.GetScene().CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
    }

    // Places the object's bottom-left corner on that of its parent, with the size in the parent's
    // units. A null parent makes a root object.
    GameObject& MakeRect(GameObject* parent, const char* name, glm::vec2 size) {
        GameObject& object = world.GetScene().CreateGameObject(
            name, parent != nullptr ? &parent->GetTransform() : nullptr);
        auto& rt = object.AddComponent<engine::RectTransform>();
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({0, 0});
        rt.SetPivot({0, 0});
        rt.SetSizeDelta(size);
        return object;
    }
};

class UiGroupAllocationTest : public UiAllocationTest,
                              public ::testing::WithParamInterface<GroupCase> {};

TEST_P(UiGroupAllocationTest, TheFirstRayAndTapThroughCanvasGroupsAllocateNothing) {
    const GroupCase& c = GetParam();
    GameObject& canvas = world.GetScene().CreateGameObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::RectTransform>();
    // Window and button share their bottom-left corner, so the point (100, 100) lies in both and
    // the ray has to consider the groups of both.
    GameObject& window = MakeRect(&canvas, "Window", {500, 500});
    GameObject& buttonObject = MakeRect(&window, "Button", {200, 200});
    buttonObject.AddComponent<engine::Image>();
    engine::Button& button = buttonObject.AddComponent<engine::Button>();
    int clicks = 0;
    button.OnClick.Add([&clicks] { ++clicks; });
    // A ray before the groups are there, so that what the walk keeps per canvas has its room.
    ASSERT_TRUE(ui.Raycast({100, 100}).has_value());
    // Added after the warming ray and not followed by another one, so the measured ray is the
    // first to meet any group.
    for (int i = 0; i < c.GroupsOnWindow; ++i)
        window.AddComponent<engine::CanvasGroup>();
    for (int i = 0; i < c.GroupsOnButton; ++i)
        buttonObject.AddComponent<engine::CanvasGroup>();

    // Only the three calls stand between the two readings. Their results are kept in locals and
    // checked afterwards, so that GoogleTest's own work cannot add to the count. The click handler
    // does run inside the measured span.
    const std::uint64_t before = testsupport::HeapAllocations();
    const auto hit = ui.Raycast({100, 100});
    engine::Button* clicked = ui.ClickAt({100, 100});
    const bool interactable = button.IsInteractable();
    const std::uint64_t made = testsupport::HeapAllocations() - before;

    EXPECT_EQ(made, 0u);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->Object, &buttonObject);
    EXPECT_EQ(clicked, &button);
    EXPECT_TRUE(interactable);
    // The ray and the question about interactability press nothing, so the single click comes from
    // ClickAt.
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiAllocationTest, ATapOnACanvasEnabledInPlayAllocatesNothing) {
    // Canvases made with the scene, all but the first switched off: the later ones appear in play
    // (a window), above the first.
    constexpr int kCanvases = 5;
    std::vector<engine::Canvas*> canvases;
    for (int i = 0; i < kCanvases; ++i) {
        GameObject& object = world.GetScene().CreateGameObject("Canvas " + std::to_string(i));
        engine::Canvas& canvas = object.AddComponent<engine::Canvas>();
        // The order rises with the index, so the canvas made last lies on top once it is enabled.
        canvas.SetSortingOrder(i);
        object.AddComponent<engine::RectTransform>();
        MakeRect(&object, "Panel", {500, 500}).AddComponent<engine::Image>();
        if (i > 0)
            canvas.SetEnabled(false);
        canvases.push_back(&canvas);
    }
    ASSERT_TRUE(ui.Raycast({100, 100}).has_value());  // one root canvas walked
    // Raises the number of enabled canvases from one to five with no ray in between. Room kept for
    // only the one canvas walked so far would have to grow inside the measured call.
    for (engine::Canvas* canvas : canvases)
        canvas->SetEnabled(true);

    const std::uint64_t before = testsupport::HeapAllocations();
    const auto hit = ui.Raycast({100, 100});
    const std::uint64_t made = testsupport::HeapAllocations() - before;

    EXPECT_EQ(made, 0u);
    ASSERT_TRUE(hit.has_value());
    // The panels all have the same name, so the hit is told apart by its parent, which must be the
    // canvas with the highest order.
    EXPECT_EQ(&hit->Object->GetTransform().Parent()->GetGameObject(),
              &canvases.back()->GetGameObject());
}

// Covers a group on the ancestor only, one on the button only, and larger mixes up to twelve
// groups along the path.
INSTANTIATE_TEST_SUITE_P(Groups, UiGroupAllocationTest,
                         ::testing::Values(GroupCase{1, 0}, GroupCase{0, 1}, GroupCase{3, 2},
                                           GroupCase{6, 6}));

}  // namespace
