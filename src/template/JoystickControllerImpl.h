// A floating virtual joystick: its centre is where a touch starts, the value is the finger's
// offset over the radius (length at most 1), and the centre trails a finger that goes further.
#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "template/IJoystickController.h"
#include "template/TouchControllerImpl.h"

namespace KOZ::PrototypeTemplate {

class JoystickControllerImpl : public TouchControllerImpl, public IJoystickController {
public:
    /// Radius one tenth of the screen width; `mono` hosts the per-frame routine.
    explicit JoystickControllerImpl(engine::Component& mono);
    /// `radius` in screen pixels.
    JoystickControllerImpl(engine::Component& mono, float radius);

    JoystickEvent& OnJoystickInputReceived() override { return _onJoystickInputReceived; }

    /// Screen pixels.
    float Radius() const { return _radius; }
    /// Screen pixels.
    glm::vec2 CenterPosition() const { return _centerPosition; }
    /// The current value; (0, 0) between touches.
    glm::vec2 JoystickPosition() const { return _joystickPosition; }
    /// Length of the last value before it was limited to 1.
    float Magnitude() const { return _magnitude; }

protected:
    void DoOnTouchStart() override;
    void DoOnTouching() override;
    void DoOnTouchEnd() override;

private:
    JoystickEvent _onJoystickInputReceived;
    float _radius;
    glm::vec2 _centerPosition{0.0f};
    glm::vec2 _joystickPosition{0.0f};
    float _magnitude = 0.0f;
};

}  // namespace KOZ::PrototypeTemplate
