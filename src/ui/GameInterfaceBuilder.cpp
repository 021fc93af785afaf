/*
 * Builds the game's interface in a scene from code: a root canvas, five windows under it, and a
 * UIManager on the root that receives them. Small helpers stack up: Place sets a rectangle,
 * MakeRect creates an object with one, MakeImage and MakeText add a graphic, and MakeWindow adds a
 * canvas and an interaction group. The window builders combine these and hand the parts to their
 * components through setters. Creation order matters, since siblings draw in that order and later
 * ones cover earlier ones.
 */
#include "ui/GameInterfaceBuilder.h"

#include <string>

#include <glm/vec4.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Platform.h"
#include "platform/core/Prefab.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "template/AmbientSprite.h"
#include "ui/ButtonUI.h"
#include "ui/DisplayUI.h"
#include "ui/HeartUI.h"
#include "ui/InGameWindow.h"
#include "ui/LevelProgressUI.h"
#include "ui/LevelWindow.h"
#include "ui/LoseWindow.h"
#include "ui/PlayerLifeUI.h"
#include "ui/ProgressBarUI.h"
#include "ui/RowLayout.h"
#include "ui/SafeAreaFitter.h"
#include "ui/TutorialWindow.h"
#include "ui/UIManager.h"
#include "ui/WinWindow.h"

using engine::GameObject;
using engine::Image;
using engine::RectTransform;
using engine::Scene;
using engine::Text;
using KOZ::PrototypeTemplate::ButtonUI;
using KOZ::PrototypeTemplate::LevelProgressUI;
using KOZ::PrototypeTemplate::LevelWindow;
using KOZ::PrototypeTemplate::LoseWindow;
using KOZ::PrototypeTemplate::ProgressBarUI;
using KOZ::PrototypeTemplate::WindowImpl;
using KOZ::PrototypeTemplate::WinWindow;

namespace {

namespace Colors {
constexpr glm::vec4 Panel{0.08f, 0.09f, 0.14f, 0.92f};
constexpr glm::vec4 Badge{0.16f, 0.18f, 0.26f, 1.0f};
constexpr glm::vec4 BarBack{0.0f, 0.0f, 0.0f, 0.35f};
constexpr glm::vec4 BarFill{0.33f, 0.85f, 0.42f, 1.0f};
// The same green as BarFill at alpha 0.35, so the two layers read as one bar with a paler part.
// Change both together.
constexpr glm::vec4 BarGlow{0.33f, 0.85f, 0.42f, 0.35f};
constexpr glm::vec4 BarRest{1.0f, 1.0f, 1.0f, 0.25f};
constexpr glm::vec4 HeartEmpty{0.25f, 0.25f, 0.28f, 0.8f};
constexpr glm::vec4 HeartFull{0.93f, 0.2f, 0.27f, 1.0f};
constexpr glm::vec4 Win{0.98f, 0.8f, 0.2f, 1.0f};
constexpr glm::vec4 Lose{0.9f, 0.3f, 0.3f, 1.0f};
constexpr glm::vec4 Button{0.2f, 0.65f, 0.95f, 1.0f};
constexpr glm::vec4 Text{1.0f, 1.0f, 1.0f, 1.0f};
}  // namespace Colors

// Placement of a rectangle within its parent, with y growing upwards. When both anchors coincide,
// Size is the full size; when they are apart, Size is added to the span between them, which is why
// Stretch uses zero.
struct Layout {
    glm::vec2 AnchorMin{0.5f, 0.5f};
    glm::vec2 AnchorMax{0.5f, 0.5f};
    glm::vec2 Pivot{0.5f, 0.5f};
    glm::vec2 Position{0.0f};
    glm::vec2 Size{100.0f, 100.0f};
};

/// Fills the parent rectangle.
constexpr Layout Stretch{{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}};

/// Anchored at the parent's centre.
Layout Centered(glm::vec2 position, glm::vec2 size) {
    return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size};
}

// Adds the rectangle and returns it. Callers that drop the result fetch it later with
// GetComponent, so this must run before they do.
RectTransform& Place(GameObject& object, const Layout& layout) {
    auto& rect = object.AddComponent<RectTransform>();
    rect.SetAnchorMin(layout.AnchorMin);
    rect.SetAnchorMax(layout.AnchorMax);
    rect.SetPivot(layout.Pivot);
    rect.SetAnchoredPosition(layout.Position);
    rect.SetSizeDelta(layout.Size);
    return rect;
}

// The new object becomes a child of `parent`, so its layout is measured against the parent's
// rectangle and it moves with the parent.
GameObject& MakeRect(Scene& scene, GameObject& parent, const std::string& name,
                     const Layout& layout) {
    GameObject& object = scene.CreateGameObject(name, &parent.GetTransform());
    Place(object, layout);
    return object;
}

/// A decorative picture: it does not catch the pointer.
Image& MakeImage(Scene& scene, GameObject& parent, const std::string& name, const Layout& layout,
                 const std::string& sprite, const glm::vec4& colour) {
    auto& image = MakeRect(scene, parent, name, layout).AddComponent<Image>();
    image.SetSpriteName(sprite);
    image.SetColor(colour);
    image.SetRaycastTarget(false);
    return image;
}

// A bar layer that fills horizontally across its whole parent. The progress layers pass origin 0
// and the remaining part passes 1, so they fill from opposite ends. The fill amount is not set
// here.
Image& MakeFill(Scene& scene, GameObject& parent, const std::string& name, const glm::vec4& colour,
                int fillOrigin) {
    Image& image = MakeImage(scene, parent, name, Stretch, "bar", colour);
    image.SetType(Image::ImageType::Filled);
    image.SetFillMethod(Image::FillMethod::Horizontal);
    image.SetFillOrigin(fillOrigin);
    return image;
}

// Text starts white; a caller wanting another colour sets it afterwards, as the end-of-level title
// does. It does not catch the pointer, so a label lying over a button lets the press through to
// the button's face.
Text& MakeText(Scene& scene, GameObject& parent, const std::string& name, const Layout& layout,
               const std::string& value, int fontSize) {
    auto& text = MakeRect(scene, parent, name, layout).AddComponent<Text>();
    text.SetText(value);
    text.SetFontSize(fontSize);
    text.SetColor(Colors::Text);
    text.SetRaycastTarget(false);
    return text;
}

/// A window object: full screen, its own canvas (hidden until it opens) and interaction group.
template <typename W>
W& MakeWindow(Scene& scene, GameObject& root, const std::string& name) {
    // W must offer SetCanvas and SetCanvasGroup. Only the canvas is switched off: the object
    // itself stays as created, and the group is already interactable when the window first shows.
    GameObject& object = MakeRect(scene, root, name, Stretch);
    auto& canvas = object.AddComponent<engine::Canvas>();
    canvas.SetEnabled(false);
    auto& group = object.AddComponent<engine::CanvasGroup>();
    group.SetInteractable(true);
    W& window = object.AddComponent<W>();
    window.SetCanvas(canvas);
    window.SetCanvasGroup(group);
    return window;
}

// The picture, the ambient colour and the DisplayUI share one object; the label is a child
// stretched over it, empty until SetDisplay is called.
DisplayUI& MakeLevelBadge(Scene& scene, GameObject& parent, const std::string& name,
                          glm::vec2 position) {
    Image& badge = MakeImage(scene, parent, name, Centered(position, {130.0f, 130.0f}),
                             "level_badge", Colors::Badge);
    GameObject& object = badge.GetGameObject();
    // The badges wear the ambiance's "Shade" colour (their own until an ambiance names one).
    object.AddComponent<KOZ::PrototypeTemplate::AmbientSprite>().ColorID =
        GameInterfaceBuilder::BadgeColorId;
    Text& label = MakeText(scene, object, "Label", Stretch, "", 64);
    auto& display = object.AddComponent<DisplayUI>();
    display.SetRect(*object.GetComponent<RectTransform>());
    display.SetDisplayText(label);
    return display;
}

LevelWindow& BuildLevelWindow(Scene& scene, GameObject& root) {
    auto& window = MakeWindow<LevelWindow>(scene, root, GameInterfaceBuilder::LevelWindowName);
    // Hangs from the top edge: anchored y 0 is on screen, 300 and more above it.
    GameObject& widget =
        MakeRect(scene, window.GetGameObject(), "LevelProgress",
                 {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {960.0f, 260.0f}});
    auto& progress = widget.AddComponent<LevelProgressUI>();
    progress.SetRect(*widget.GetComponent<RectTransform>());
    // The badges are 130 wide and centred at x -400 and 400, so their outer edges lie at 465 from
    // the centre, inside the widget's half width of 480. Their inner edges at 335 leave 35 units
    // to the bar, which ends at 300.
    progress.SetCurrentLevelText(MakeLevelBadge(scene, widget, "CurrentLevel", {-400.0f, -30.0f}));
    progress.SetNextLevelText(MakeLevelBadge(scene, widget, "NextLevel", {400.0f, -30.0f}));

    GameObject& barObject =
        MakeRect(scene, widget, "ProgressBar", Centered({0.0f, -30.0f}, {600.0f, 56.0f}));
    // Created first so that it lies behind the fills. The order above it is the remaining part,
    // the pale fill, the solid fill, and last the percentage, which stays readable over them.
    MakeImage(scene, barObject, "Background", Stretch, "bar", Colors::BarBack);
    auto& bar = barObject.AddComponent<ProgressBarUI>();
    bar.SetRect(*barObject.GetComponent<RectTransform>());
    bar.SetTransparentImageEmpty(
        MakeFill(scene, barObject, "TransparentEmpty", Colors::BarRest, 1));
    bar.SetTransparentImageFill(MakeFill(scene, barObject, "TransparentFill", Colors::BarGlow, 0));
    bar.SetProgressionImage(MakeFill(scene, barObject, "Progression", Colors::BarFill, 0));
    bar.SetProgressionText(MakeText(scene, barObject, "Percent", Stretch, "0%", 40));
    progress.SetProgressBar(bar);
    window.SetLevelProgressUI(progress);
    return window;
}

/// The heart template: an empty heart with the full heart over it.
engine::Prefab HeartTemplate() {
    // The callback captures nothing and works from the root it is given, so the prefab does not
    // depend on the locals of the build that made it.
    return engine::Prefab(GameInterfaceBuilder::HeartName, [](GameObject& root) {
        Scene& scene = root.GetScene();
        Place(root, Centered({0.0f, 0.0f}, {96.0f, 90.0f}));
        // The empty heart sits on the root itself and the full one is its child, so hiding the
        // child uncovers the empty heart.
        auto& empty = root.AddComponent<Image>();
        empty.SetSpriteName("heart");
        empty.SetColor(Colors::HeartEmpty);
        empty.SetRaycastTarget(false);
        Image& full = MakeImage(scene, root, "Full", Stretch, "heart", Colors::HeartFull);
        root.AddComponent<HeartUI>().SetHeartFull(full);
    });
}

InGameWindow& BuildInGameWindow(Scene& scene, GameObject& root) {
    auto& window = MakeWindow<InGameWindow>(scene, root, GameInterfaceBuilder::InGameWindowName);
    // Hangs from the top edge like the level bar, whose 260 units of height end at y -260;
    // starting at -280 leaves a gap of 20. Changing the height of one means moving the other.
    GameObject& widget =
        MakeRect(scene, window.GetGameObject(), "PlayerLife",
                 {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -280.0f}, {700.0f, 110.0f}});
    GameObject& layout = MakeRect(scene, widget, "HeartLayout", Stretch);
    // Hearts are 96 wide: six with gaps of 24 take 6 * 96 + 5 * 24 = 696 of the 700 available,
    // while a seventh would need 816.
    layout.AddComponent<RowLayout>().SetSpacing(24.0f);
    auto& life = widget.AddComponent<PlayerLifeUI>();
    life.SetHeartLayout(*layout.GetComponent<RectTransform>());
    life.SetHeartTemplate(HeartTemplate());
    window.SetPlayerLifeUI(life);
    return window;
}

TutorialWindow& BuildTutorialWindow(Scene& scene, GameObject& root) {
    auto& window =
        MakeWindow<TutorialWindow>(scene, root, GameInterfaceBuilder::TutorialWindowName);
    // Anchored and pivoted at the bottom edge, so the panel covers 320 to 780 units above it
    // whatever the screen height.
    Image& panel =
        MakeImage(scene, window.GetGameObject(), "TutoPanel",
                  {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 320.0f}, {860.0f, 460.0f}},
                  "panel", Colors::Panel);
    GameObject& panelObject = panel.GetGameObject();
    MakeText(scene, panelObject, "Hint", Centered({0.0f, 140.0f}, {800.0f, 90.0f}),
             "HOLD TO STEP OUT", 64);
    MakeText(scene, panelObject, "SubHint", Centered({0.0f, 60.0f}, {800.0f, 60.0f}),
             "release to take cover", 40);
    // Centred 100 below the panel's middle and 180 high, the hand spans y -190 to -10. That clears
    // the lower hint, which ends at 30, and the panel's bottom edge at -230.
    Image& hand = MakeImage(scene, panelObject, "Hand", Centered({0.0f, -100.0f}, {180.0f, 180.0f}),
                            "hand", Colors::Text);
    window.SetTutoRect(*panelObject.GetComponent<RectTransform>());
    window.SetHandTransform(*hand.GetGameObject().GetComponent<RectTransform>());
    return window;
}

// What differs between the win and lose windows. The pointers do not own their text, which must
// stay valid until the builder has copied it.
struct EndLevelLook {
    const char* Name;
    const char* PanelName;
    const char* Title;
    glm::vec4 TitleColour;
    const char* ButtonName;
    const char* ButtonLabel;
};

/// A panel with a title and, below it, a button with a label; `bind` hands both to the window.
template <typename W, typename Bind>
W& BuildEndLevelWindow(Scene& scene, GameObject& root, const EndLevelLook& look, Bind bind) {
    const std::string name = look.Name;
    const std::string panelName = look.PanelName;
    const std::string title = look.Title;
    // Stays a reference into `look`, unlike the copied strings; it is used only within this call,
    // while `look` is still alive.
    const glm::vec4& titleColour = look.TitleColour;
    const std::string buttonName = look.ButtonName;
    const std::string buttonLabel = look.ButtonLabel;
    auto& window = MakeWindow<W>(scene, root, name);
    GameObject& windowObject = window.GetGameObject();
    Image& panel = MakeImage(scene, windowObject, panelName,
                             Centered({0.0f, 150.0f}, {900.0f, 640.0f}), "panel", Colors::Panel);
    Text& heading = MakeText(scene, panel.GetGameObject(), "Title",
                             Centered({0.0f, 120.0f}, {860.0f, 140.0f}), title, 96);
    heading.SetColor(titleColour);

    // A sibling of the panel, not its child, so the panel's slide does not carry it along. It
    // spans y -505 to -335; once EndLevelWindowTweens::Open has brought the 640-high panel to y 0,
    // the panel ends at -320, 15 units above.
    GameObject& buttonObject =
        MakeRect(scene, windowObject, buttonName, Centered({0.0f, -420.0f}, {520.0f, 170.0f}));
    // Built by hand because MakeImage turns the raycast target off, and this picture is what the
    // pointer has to hit.
    auto& face = buttonObject.AddComponent<Image>();
    face.SetSpriteName("button");
    face.SetColor(Colors::Button);
    auto& button = buttonObject.AddComponent<engine::Button>();
    MakeText(scene, buttonObject, "Label", Stretch, buttonLabel, 72);
    auto& buttonUi = buttonObject.AddComponent<ButtonUI>();
    buttonUi.SetRect(*buttonObject.GetComponent<RectTransform>());
    buttonUi.SetButton(button);

    // The two window types name their setters differently, so the caller's `bind` makes the
    // connection and this template needs to know neither.
    bind(window, *panel.GetGameObject().GetComponent<RectTransform>(), buttonUi);
    return window;
}

}  // namespace

UIManager& GameInterfaceBuilder::Build(Scene& scene, engine::Transform* parent) {
    UIManager* manager = nullptr;
    // The lambda captures locals by reference and sets `manager`, which is dereferenced below, so
    // it has to run before BuildDeferred returns.
    scene.BuildDeferred([&] {
        // An event system already in the scene is kept, so building the interface does not add a
        // second one.
        if (scene.FindObjectOfType<engine::EventSystem>() == nullptr)
            scene.CreateGameObject(EventSystemName, parent).AddComponent<engine::EventSystem>();

        GameObject& root = scene.CreateGameObject(RootName, parent);
        auto& canvas = root.AddComponent<engine::Canvas>();
        canvas.SetScaleMode(engine::Canvas::Scaling::ScaleWithScreenSize);
        canvas.SetReferenceResolution(ReferenceResolution);
        // Halfway between matching the width and matching the height, so neither side alone
        // decides the scale on screens of another shape than the reference.
        canvas.SetMatchWidthOrHeight(0.5f);
        canvas.SetSortingOrder(10);
        root.AddComponent<RectTransform>();

        // Children draw in order: the end-of-level windows over the rest.
        LevelWindow& level = BuildLevelWindow(scene, root);
        InGameWindow& inGame = BuildInGameWindow(scene, root);
        TutorialWindow& tutorial = BuildTutorialWindow(scene, root);
        // The braces fill EndLevelLook in the order of its fields: object name, panel name, title,
        // title colour, button name, button label. Swapping two of the strings would still
        // compile.
        auto& win = BuildEndLevelWindow<WinWindow>(
            scene, root,
            {WinWindowName, "WinPanel", "LEVEL COMPLETE", Colors::Win, NextButtonName, "NEXT"},
            [](WinWindow& w, RectTransform& panel, ButtonUI& button) {
                w.SetWinRect(panel);
                w.SetNextButton(button);
            });
        auto& lose = BuildEndLevelWindow<LoseWindow>(
            scene, root,
            {LoseWindowName, "LosePanel", "LEVEL FAILED", Colors::Lose, RetryButtonName, "RETRY"},
            [](LoseWindow& w, RectTransform& panel, ButtonUI& button) {
                w.SetLoseRect(panel);
                w.SetRetryButton(button);
            });

        // The top bars stay clear of a phone's notch; without a screen service (scene tests)
        // there is no safe area to fit to.
        if (scene.GetWorld().GetPlatform().Screen != nullptr) {
            // Only these two windows are fitted, as they hold the bars at the top edge; the
            // tutorial and end-of-level windows keep the full screen.
            level.GetGameObject().AddComponent<KOZ::PrototypeTemplate::SafeAreaFitter>();
            inGame.GetGameObject().AddComponent<KOZ::PrototypeTemplate::SafeAreaFitter>();
        }

        // Added after the windows, since its setters take references to finished ones. It lives on
        // the root, next to the canvas.
        manager = &root.AddComponent<UIManager>();
        manager->SetWinWindow(win);
        manager->SetLoseWindow(lose);
        manager->SetLevelWindow(level);
        manager->SetTutorialWindow(tutorial);
        manager->SetInGameWindow(inGame);
    });
    return *manager;
}
