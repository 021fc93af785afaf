/*
 * Polls the four arrow keys once per frame in an endless coroutine, turns changes in the combined
 * held state into start, touching and end calls, and then sends the direction to listeners.
 */
#include "template/KeyboardJoystickControllerImpl.h"

#include <glm/geometric.hpp>

#include "platform/core/Input.h"

namespace KOZ::PrototypeTemplate {

KeyboardJoystickControllerImpl::KeyboardJoystickControllerImpl(engine::Component& mono) {
    StartUpdateRoutine(mono);
}

engine::Routine KeyboardJoystickControllerImpl::UpdateRoutine() {
    for (;;) {
        // The routine runs only while its host lives.
        const engine::Input& input = Host()->GetInput();
        _left = input.GetKey(engine::KeyCode::LeftArrow);
        _right = input.GetKey(engine::KeyCode::RightArrow);
        _up = input.GetKey(engine::KeyCode::UpArrow);
        _down = input.GetKey(engine::KeyCode::DownArrow);
        _any = _left || _right || _up || _down;

        if (!_touching && _any)
            DoOnTouchStart();
        if (_any)
            DoOnTouching();
        if (_touching && !_any)
            DoOnTouchEnd();
        // Updated only after the three checks, which compare this frame with the last one. The
        // first held frame gives both a start and a touching call.
        _touching = _any;

        _joystickPosition = glm::vec2((_left ? -1.0f : 0.0f) + (_right ? 1.0f : 0.0f),
                                      (_up ? 1.0f : 0.0f) + (_down ? -1.0f : 0.0f));
        // Left and right together cancel to 0, so nothing is sent and normalize never divides by
        // zero. Right with up gives (1, 1), sent as about (0.71, 0.71).
        if (_joystickPosition != glm::vec2(0.0f)) {
            _joystickPosition = glm::normalize(_joystickPosition);
            _onJoystickInputReceived.Invoke(_joystickPosition);
        }
        co_await engine::NextFrame{};
    }
}

}  // namespace KOZ::PrototypeTemplate
