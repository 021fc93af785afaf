// The interface hit test: which element is under a screen point (topmost wins), whether the
// pointer or a finger is over the interface, and presses dispatched to the topmost button. It is
// the IPointerOverUi the platform context hands to input code:
//     engine::UiRaycaster ui(world);
//     world.GetPlatform().PointerOverUi = &ui;
#pragma once

#include <glm/vec2.hpp>

#include <optional>

#include "platform/core/PointerOverUi.h"

namespace engine {

class Button;
class Component;
class GameObject;
class IScreen;
class World;

/// The topmost element under a point.
struct UiHit {
    GameObject* Object = nullptr;
    /// The Graphic or Button that was hit.
    Component* Target = nullptr;
};

class UiRaycaster final : public IPointerOverUi {
public:
    /// Tests against the world's scene, with the platform's screen (read on each call).
    explicit UiRaycaster(World& world) : _world(&world) {}

    /// The topmost hit target under a screen point (pixels from the bottom-left corner):
    /// an enabled Graphic with RaycastTarget set, or an enabled Button, on an active object under
    /// an enabled overlay canvas, whose canvas groups block raycasts. nullopt when none.
    std::optional<UiHit> Raycast(const glm::vec2& screenPoint) const;

    /// True when the scene has an active, enabled EventSystem.
    bool HasEventSystem() const override;
    /// True when the mouse pointer (-1) or the finger with that id is over a hit target; false
    /// without an event system or when no such finger touches the screen.
    bool IsPointerOverUi(int fingerIdOrMinusOne) const override;

    /// Presses at a screen point: the nearest enabled Button on the topmost hit object or above
    /// it gets Click(). Returns the button when it raised OnClick; nullptr when there is no event
    /// system, nothing is hit, the hit element has no button, or the button refused.
    Button* ClickAt(const glm::vec2& screenPoint);

private:
    const IScreen& Screen() const;

    World* _world;
};

}  // namespace engine
