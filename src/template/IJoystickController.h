// A controller that reports a joystick value each frame it is driven.
#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Event.h"

namespace KOZ::PrototypeTemplate {

/// Raised with the joystick value, of length at most 1.
using JoystickEvent = engine::Event<glm::vec2>;

class IJoystickController {
public:
    virtual ~IJoystickController() = default;
    virtual JoystickEvent& OnJoystickInputReceived() = 0;
};

}  // namespace KOZ::PrototypeTemplate
