/*
 * Turns the pointer position into a joystick value through the touch hooks it overrides. A touch
 * start fixes the centre, each touching frame derives the value from it, and the end clears the
 * value.
 */
#include "template/JoystickControllerImpl.h"

#include <glm/geometric.hpp>

#include "platform/core/Platform.h"
#include "platform/render/IScreen.h"
#include "template/InputWrapper.h"

namespace KOZ::PrototypeTemplate {

namespace {

float DefaultRadius(engine::Component& mono) {
    const engine::IScreen& screen = engine::Platform::Require(mono.GetPlatform().Screen, "Screen");
    return static_cast<float>(screen.Width()) * 0.1f;
}

}  // namespace

JoystickControllerImpl::JoystickControllerImpl(engine::Component& mono)
    : JoystickControllerImpl(mono, DefaultRadius(mono)) {}

JoystickControllerImpl::JoystickControllerImpl(engine::Component& mono, float radius)
    : _radius(radius) {
    StartUpdateRoutine(mono);
}

void JoystickControllerImpl::DoOnTouchStart() {
    _centerPosition = InputWrapper::Position();
    CallOnTouchStart();
}

void JoystickControllerImpl::DoOnTouching() {
    const glm::vec2 pointer = InputWrapper::Position();
    _joystickPosition = (pointer - _centerPosition) / _radius;
    _magnitude = glm::length(_joystickPosition);
    // With radius 100, centre (200, 200) and pointer (350, 200), the offset 1.5 is cut to 1 and
    // the centre moves to (250, 200). Moving back 10 pixels then gives 0.9 at once.
    if (_magnitude > 1.0f) {
        _joystickPosition /= _magnitude;
        _centerPosition = pointer - _joystickPosition * _radius;
    }
    CallOnTouching();
    _onJoystickInputReceived.Invoke(_joystickPosition);
}

void JoystickControllerImpl::DoOnTouchEnd() {
    // No joystick event carries this zero, so listeners must use the touch end to stop; _magnitude
    // keeps its last value.
    _joystickPosition = glm::vec2(0.0f);
    CallOnTouchEnd();
}

}  // namespace KOZ::PrototypeTemplate
