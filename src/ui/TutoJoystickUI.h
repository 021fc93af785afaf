// The joystick tutorial: a hand tracing a figure eight (a lemniscate of half-width `radius`
// around its anchor), driven by absolute game time so showing it again does not restart it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/ui/RectTransform.h"
#include "ui/ITutoUI.h"
#include "ui/TutoTrailUI.h"

namespace KOZ::PrototypeTemplate {

class TutoJoystickUI : public engine::Component, public ITutoUI {
public:
    /// Starts the motion (placed at once, then every frame) and shows the trail.
    void Show() override;
    /// Stops the motion and hides the trail; nothing when it was not shown.
    void Hide() override;

    /// The anchored position at `gameTime` seconds of game time.
    glm::vec2 PositionAt(double gameTime) const;
    bool IsMoving() const;

    engine::RectTransform& Rect() const { return *_rect; }
    float Radius() const { return _radius; }
    float Speed() const { return _speed; }

    // Authored references and values.
    void SetRect(engine::RectTransform& rect) { _rect = rect; }
    void SetTrail(TutoTrailUI& trail) { _trail = trail; }
    /// Half-width of the figure, in interface units.
    void SetRadius(float radius) { _radius = radius; }
    /// Half-turns of the figure per second, over pi.
    void SetSpeed(float speed) { _speed = speed; }

private:
    engine::Routine MoveRoutine();

    engine::Ref<engine::RectTransform> _rect;
    engine::Ref<TutoTrailUI> _trail;
    float _radius = 200.0f;
    float _speed = 1.5f;
    engine::RoutineHandle _moveRoutine;
};

}  // namespace KOZ::PrototypeTemplate
