// A joystick driven by the arrow keys: held keys give a unit value (diagonals included), and
// the touch events follow the keys being held instead of a touch.
#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "template/IJoystickController.h"
#include "template/TouchControllerImpl.h"

namespace KOZ::PrototypeTemplate {

class KeyboardJoystickControllerImpl : public TouchControllerImpl, public IJoystickController {
public:
    /// `mono` hosts the per-frame routine and gives the key state.
    explicit KeyboardJoystickControllerImpl(engine::Component& mono);

    JoystickEvent& OnJoystickInputReceived() override { return _onJoystickInputReceived; }
    /// The last value; (0, 0) while no arrow key counts.
    glm::vec2 JoystickPosition() const { return _joystickPosition; }

protected:
    void DoOnTouchStart() override { CallOnTouchStart(); }
    void DoOnTouching() override { CallOnTouching(); }
    void DoOnTouchEnd() override { CallOnTouchEnd(); }
    /// Reads the arrow keys instead of touches; neither pointer nor interface is consulted.
    engine::Routine UpdateRoutine() override;

private:
    JoystickEvent _onJoystickInputReceived;
    bool _touching = false;  ///< an arrow key was held in the previous frame
    glm::vec2 _joystickPosition{0.0f};
    bool _left = false;
    bool _right = false;
    bool _up = false;
    bool _down = false;
    bool _any = false;
};

}  // namespace KOZ::PrototypeTemplate
