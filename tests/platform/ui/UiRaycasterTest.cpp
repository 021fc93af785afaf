/*
 * Checks which interface element a point hits and which button a press reaches. The fixture sets
 * up a screen, a raycaster and an event system, and its helpers build canvases and rectangles
 * whose hits are compared by object name. Rays are tested first, through sorting, hierarchy and
 * canvas groups, then pointer queries by finger, then clicks and the conditions under which they
 * are refused. The last test has a click load a scene and checks that the pressed button outlives
 * the raise.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/FixedScreen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRaycaster.h"
#include "support/TestWorld.h"

using engine::Button;
using engine::Canvas;
using engine::CanvasGroup;
using engine::GameObject;
using engine::Image;

namespace {

// The tests name their objects differently wherever a hit is compared, since HitName tells them
// apart by name alone.
class UiHitTest : public ::testing::Test {
protected:
    engine::testing::World world;
    engine::FixedScreen screen{1000, 2000};
    engine::UiRaycaster ui{world};

    // The platform gets pointers to the fixture's screen and raycaster. The event system lives in
    // the scene, so a scene load removes it and a newly built scene has to bring its own.
    void SetUp() override {
        world.GetPlatform().Screen = &screen;
        world.GetPlatform().PointerOverUi = &ui;
        world.GetScene().CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
    }

    // Makes a root object. Canvases with a higher sorting order are hit first, whatever order they
    // were made in.
    GameObject& MakeCanvas(const std::string& name, int sortingOrder = 0) {
        GameObject& object = world.GetScene().CreateGameObject(name);
        object.AddComponent<Canvas>().SetSortingOrder(sortingOrder);
        object.AddComponent<engine::RectTransform>();
        return object;
    }

    /// A child placed from the bottom-left corner of its parent, in pixels (canvas scale 1).
    GameObject& MakeRect(GameObject& parent, const std::string& name, glm::vec2 at,
                         glm::vec2 size) {
        GameObject& object = world.GetScene().CreateGameObject(name, &parent.GetTransform());
        auto& rt = object.AddComponent<engine::RectTransform>();
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({0, 0});
        rt.SetPivot({0, 0});
        rt.SetAnchoredPosition(at);
        rt.SetSizeDelta(size);
        return object;
    }

    Image& MakeImage(GameObject& parent, const std::string& name, glm::vec2 at, glm::vec2 size) {
        return MakeRect(parent, name, at, size).AddComponent<Image>();
    }

    // Turns a miss into a fixed text, so hits and misses can be compared in the same way.
    std::string HitName(glm::vec2 point) const {
        const auto hit = ui.Raycast(point);
        return hit ? hit->Object->Name() : "<none>";
    }
};

}  // namespace

TEST_F(UiHitTest, TopmostElementWins) {
    GameObject& back = MakeCanvas("Back", 0);
    GameObject& front = MakeCanvas("Front", 5);
    GameObject& middle = MakeCanvas("Middle", 1);  // created last, drawn between the two
    MakeImage(front, "FrontPanel", {0, 0}, {100, 100});
    MakeImage(middle, "MiddlePanel", {0, 0}, {300, 300});
    Image& panel = MakeImage(back, "BackPanel", {0, 0}, {600, 600});
    MakeImage(panel.GetGameObject(), "BackChild", {200, 200}, {200, 200});
    MakeImage(back, "BackLaterSibling", {350, 350}, {100, 100});

    EXPECT_EQ(HitName({50, 50}), "FrontPanel");     // highest sorting order
    // The point also lies in BackPanel and BackChild, but their canvas has the lower order.
    EXPECT_EQ(HitName({200, 200}), "MiddlePanel");  // order beats creation
    // Outside MiddlePanel, which ends at 300, BackChild, which ends at 400, and the sibling, which
    // ends at 450.
    EXPECT_EQ(HitName({500, 500}), "BackPanel");
    // Just past MiddlePanel and short of the later sibling, which begins at 350, so only parent
    // and child compete.
    EXPECT_EQ(HitName({320, 320}), "BackChild");  // a child draws over its parent
    // Here BackChild (200 to 400) and the sibling (350 to 450) overlap. The later sibling wins
    // over everything inside the earlier one, however deep.
    EXPECT_EQ(HitName({375, 375}), "BackLaterSibling");
    EXPECT_EQ(HitName({700, 700}), "<none>");
}

TEST_F(UiHitTest, HiddenGroupsNonTargetsAndSwitchedOffElementsLetThePointerThrough) {
    GameObject& back = MakeCanvas("Back", 0);
    GameObject& front = MakeCanvas("Front", 1);
    // Fills the screen on the lower canvas, so a pointer let through by the front shows up as
    // "Background" and not as a miss.
    MakeImage(back, "Background", {0, 0}, {1000, 2000});
    GameObject& window = MakeRect(front, "Window", {0, 0}, {500, 500});
    auto& group = window.AddComponent<CanvasGroup>();
    MakeImage(window, "WindowImage", {0, 0}, {500, 500});
    Image& label = MakeImage(front, "Label", {600, 600}, {100, 100});
    Image& hidden = MakeImage(front, "Hidden", {800, 800}, {100, 100});

    EXPECT_EQ(HitName({100, 100}), "WindowImage");
    // The group sits on the window, while the image is its child: the setting reaches down the
    // hierarchy.
    group.SetBlocksRaycasts(false);
    EXPECT_EQ(HitName({100, 100}), "Background");
    group.SetEnabled(false);  // a switched-off group has no say
    EXPECT_EQ(HitName({100, 100}), "WindowImage");

    label.SetRaycastTarget(false);
    EXPECT_EQ(HitName({650, 650}), "Background");

    hidden.GetGameObject().SetActive(false);
    EXPECT_EQ(HitName({850, 850}), "Background");
    hidden.GetGameObject().SetActive(true);
    EXPECT_EQ(HitName({850, 850}), "Hidden");

    // Hidden is active again and was just hit, so only the switched-off canvas can explain the
    // fall to the background.
    front.GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(HitName({850, 850}), "Background");
}

TEST_F(UiHitTest, AGroupThatIgnoresItsParentsCatchesThePointerInsideAHiddenOne) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& outer = MakeRect(canvas, "Outer", {0, 0}, {500, 500});
    outer.AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
    GameObject& inner = MakeRect(outer, "Inner", {0, 0}, {200, 200});
    // Cuts the chain upwards: the outer group's refusal no longer counts for this object, whose
    // own group still blocks rays.
    inner.AddComponent<CanvasGroup>().SetIgnoreParentGroups(true);
    inner.AddComponent<Image>();
    MakeImage(outer, "OuterImage", {300, 300}, {100, 100});

    EXPECT_EQ(HitName({100, 100}), "Inner");
    // OuterImage has only the outer group above it, so it stays transparent to the pointer.
    EXPECT_EQ(HitName({350, 350}), "<none>");
}

TEST_F(UiHitTest, PointerOverUiNeedsAnEventSystemAndFollowsTheRightFinger) {
    GameObject& canvas = MakeCanvas("Canvas");
    MakeImage(canvas, "Button", {0, 0}, {200, 200});

    world.Press({100, 100}, /*asTouch=*/true);
    // The queries come after a step, so that the frame has taken in the new pointer state.
    world.Step();
    // With a single touch down, -1 and finger 0 give the same answer.
    EXPECT_TRUE(ui.IsPointerOverUi(-1));
    EXPECT_TRUE(ui.IsPointerOverUi(0));
    EXPECT_FALSE(ui.IsPointerOverUi(3)) << "no such finger";

    // Moves the finger off the image, which ends at 200, without lifting it.
    world.Hold({600, 600});
    world.Step();
    EXPECT_FALSE(ui.IsPointerOverUi(-1));
    EXPECT_FALSE(ui.IsPointerOverUi(0));

    // Back over the image first: the final false can then come only from the inactive event
    // system, not from the position.
    world.Hold({100, 100});
    world.Step();
    // Deactivating the object is enough, and it takes effect without another step.
    world.GetScene().FindObjectOfType<engine::EventSystem>()->GetGameObject().SetActive(false);
    EXPECT_FALSE(ui.HasEventSystem());
    EXPECT_FALSE(ui.IsPointerOverUi(-1));
}

TEST_F(UiHitTest, ClickAtPressesTheTopmostButtonThroughItsPicture) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& next = MakeRect(canvas, "Next", {0, 0}, {300, 100});
    auto& nextButton = next.AddComponent<Button>();
    // Covers 10 to 60 in both directions, so the press at (20, 20) lands on the icon and the one
    // at (150, 50) on Next's own rectangle.
    MakeImage(next, "NextIcon", {10, 10}, {50, 50});  // the press bubbles up to the button
    GameObject& bare = MakeRect(canvas, "Bare", {500, 0}, {100, 100});
    auto& bareButton = bare.AddComponent<Button>();    // no picture: its own rectangle is hit
    // Overlaps Next between x = 250 and 300. It has no button on itself or above it, so it
    // swallows the press at (280, 50) instead of passing it on to Next.
    MakeImage(canvas, "Cover", {250, 0}, {100, 100});  // over the right end of Next

    int nextClicks = 0;
    int bareClicks = 0;
    nextButton.OnClick.Add([&] { ++nextClicks; });
    bareButton.OnClick.Add([&] { ++bareClicks; });

    EXPECT_EQ(ui.ClickAt({20, 20}), &nextButton);
    EXPECT_EQ(ui.ClickAt({150, 50}), &nextButton);
    EXPECT_EQ(ui.ClickAt({280, 50}), nullptr) << "the cover lies on top";
    EXPECT_EQ(ui.ClickAt({550, 50}), &bareButton);
    EXPECT_EQ(nextClicks, 2);
    EXPECT_EQ(bareClicks, 1);
}

TEST_F(UiHitTest, AButtonRefusesPressesWhileItOrItsGroupIsNotInteractable) {
    GameObject& canvas = MakeCanvas("Canvas");
    auto& group = canvas.AddComponent<CanvasGroup>();
    auto& button = MakeRect(canvas, "Retry", {0, 0}, {100, 100}).AddComponent<Button>();
    int clicks = 0;
    button.OnClick.Add([&] { ++clicks; });

    EXPECT_TRUE(button.Click());
    // The group is on the canvas and the button below it, so the refusal is inherited.
    group.SetInteractable(false);
    EXPECT_FALSE(button.Click());
    EXPECT_EQ(ui.ClickAt({50, 50}), nullptr);
    group.SetInteractable(true);
    // The group was switched back on just before, which leaves the button's own flag as the one
    // reason to refuse. The inactive object is isolated in the same way below.
    button.SetInteractable(false);
    EXPECT_FALSE(button.Click());
    button.SetInteractable(true);
    button.GetGameObject().SetActive(false);
    EXPECT_FALSE(button.Click());
    // Only the first press counts: a refused one returns false and raises nothing.
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiHitTest, NothingIsPressedWithoutAnEventSystem) {
    world.GetScene().Destroy(
        world.GetScene().FindObjectOfType<engine::EventSystem>()->GetGameObject());
    world.Step();
    GameObject& canvas = MakeCanvas("Canvas");
    auto& button = MakeRect(canvas, "Next", {0, 0}, {100, 100}).AddComponent<Button>();
    int clicks = 0;
    button.OnClick.Add([&] { ++clicks; });

    // The ray itself works without an event system, so the refusal comes from ClickAt and not from
    // a missed button.
    EXPECT_TRUE(ui.Raycast({50, 50}).has_value());
    EXPECT_EQ(ui.ClickAt({50, 50}), nullptr);
    EXPECT_EQ(clicks, 0);
}

// A click handler that loads a scene (the debug reset reloads the first one) would free the
// button whose OnClick is being raised: the load waits for the frame boundary instead.
TEST_F(UiHitTest, ClickThatLoadsASceneFreesNothingUnderTheRaise) {
    // Presses the button from inside a frame's update. Ui starts out null and has to be set before
    // the next step, because Update uses it unchecked.
    struct Clicker : engine::Component {
        engine::UiRaycaster* Ui = nullptr;
        void Update() override { Ui->ClickAt({50, 50}); }
    };
    // The handlers capture this by reference, so changing it also redirects buttons that are
    // already built.
    bool viaApplication = true;  // the reset asks the application; game code may ask the world
    int builds = 0;
    int clicks = 0;
    engine::SceneDefinition first;
    first.Name = "Main";
    // Runs again on every load and has to build all that a press needs, handlers included, because
    // nothing of the old scene remains.
    first.Build = [&](engine::Scene& s) {
        ++builds;
        s.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
        // The helpers create objects through world.GetScene(), so this relies on the world already
        // handing out the scene being built.
        auto& reset =
            MakeRect(MakeCanvas("Canvas"), "Reset", {0, 0}, {100, 100}).AddComponent<Button>();
        reset.OnClick.Add([&] {
            ++clicks;
            if (viaApplication) {
                world.App().RequestReloadFirstScene();
            } else {
                world.LoadScene(first);
            }
        });
        // Shows that the raise goes on after the load was asked for: each press must add 2 to the
        // clicks.
        reset.OnClick.Add([&] { ++clicks; });  // a later handler of the same raise
    };
    // Called outside a click, this builds the scene before it returns, as the check on the next
    // line requires. It also makes this the first scene, the one a reload request builds again.
    world.LoadScene(first);
    ASSERT_EQ(builds, 1);

    for (const bool application : {true, false}) {
        SCOPED_TRACE(application ? "reload request" : "LoadScene");
        viaApplication = application;
        builds = 0;
        clicks = 0;

        // Between frames, as the headless runner presses buttons: the load opens the next frame.
        engine::Ref<Button> old = world.GetScene().FindObjectOfType<Button>();
        ASSERT_TRUE(old);
        EXPECT_EQ(ui.ClickAt({50, 50}), old.Get());
        EXPECT_EQ(clicks, 2);
        // The load was requested during the raise but has not run, so the button is still there
        // after ClickAt returns.
        EXPECT_EQ(builds, 0);
        EXPECT_TRUE(old);
        world.Step();
        EXPECT_EQ(builds, 1);
        EXPECT_FALSE(old);
        ASSERT_EQ(world.GetScene().FindObjectsOfType<Button>().size(), 1u);

        // During a frame: the load happens at the end of that frame.
        old = world.GetScene().FindObjectOfType<Button>();
        world.GetScene().CreateGameObject("Clicker").AddComponent<Clicker>().Ui = &ui;
        // One step takes the clicks from 2 to 4 and the builds from 1 to 2: the Clicker presses
        // once in its update, and the load follows before the step returns.
        world.Step();
        EXPECT_EQ(clicks, 4);
        EXPECT_EQ(builds, 2);
        EXPECT_FALSE(old);
        EXPECT_EQ(world.GetScene().Find("Clicker"), nullptr);  // it went with the old scene
        EXPECT_EQ(world.GetScene().FindObjectsOfType<Button>().size(), 1u);
    }
}
