/*
 * Answers pointer queries by running the draw-order walk over the world's scene and keeping the
 * last target hit. IsPointerOverUi and ClickAt first require an event system and then rely on
 * Raycast, which doesn't ask for one itself. No hit is cached, so each call walks the interface
 * again.
 */
#include "platform/ui/UiRaycaster.h"

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Platform.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/IScreen.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiLayout.h"

namespace engine {

const IScreen& UiRaycaster::Screen() const {
    return Platform::Require(_world->GetPlatform().Screen, "Screen");
}

std::optional<UiHit> UiRaycaster::Raycast(const glm::vec2& screenPoint) const {
    std::optional<UiHit> top;
    VisitUiInDrawOrder(_world->GetScene(), Screen(), [&](const UiElement& e) {
        if (!e.Group.BlocksRaycasts || !e.ScreenRect.Contains(screenPoint))
            return;
        Component* target = nullptr;
        Graphic* graphic = e.Object.GetComponent<Graphic>();
        // An object with both reports its Graphic; a Button is the target only when no Graphic
        // there qualifies.
        if (graphic != nullptr && graphic->Enabled() && graphic->RaycastTarget()) {
            target = graphic;
        } else if (Button* button = e.Object.GetComponent<Button>();
                   button != nullptr && button->Enabled()) {
            target = button;
        }
        // Later in draw order lies on top.
        if (target != nullptr)
            top = UiHit{&e.Object, target};
    });
    return top;
}

bool UiRaycaster::HasEventSystem() const {
    return EventSystem::ExistsIn(_world->GetScene());
}

bool UiRaycaster::IsPointerOverUi(int fingerIdOrMinusOne) const {
    if (!HasEventSystem())
        return false;
    const Input& input = _world->GetInput();
    // Every negative id means the pointer, not just -1.
    if (fingerIdOrMinusOne < 0)
        return Raycast(input.PointerPosition()).has_value();
    for (const Touch& touch : input.Touches()) {
        if (touch.FingerId == fingerIdOrMinusOne)
            return Raycast(touch.Position).has_value();
    }
    return false;
}

Button* UiRaycaster::ClickAt(const glm::vec2& screenPoint) {
    if (!HasEventSystem())
        return nullptr;
    // Only the topmost hit counts: a picture with no button on or above it swallows the press,
    // even over a button in another branch.
    const std::optional<UiHit> hit = Raycast(screenPoint);
    if (!hit)
        return nullptr;
    // The press goes up the hierarchy to the first enabled button, as pointer events bubble.
    for (const Transform* t = &hit->Object->GetTransform(); t != nullptr; t = t->Parent()) {
        Button* button = t->GetGameObject().GetComponent<Button>();
        if (button == nullptr || !button->IsActiveAndEnabled())
            continue;
        // The first enabled button ends the climb even when it refuses the click, so the press
        // doesn't pass to one further up.
        return button->Click() ? button : nullptr;
    }
    return nullptr;
}

}  // namespace engine
