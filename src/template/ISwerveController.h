// A controller that reports sideways finger movement each frame of a touch.
#pragma once

#include "platform/core/Event.h"

namespace KOZ::PrototypeTemplate {

/// Raised with the frame's sideways movement as a fraction of the screen width (right positive).
using SwerveEvent = engine::Event<float>;

class ISwerveController {
public:
    virtual ~ISwerveController() = default;
    virtual SwerveEvent& OnSwerveInputReceived() = 0;
};

}  // namespace KOZ::PrototypeTemplate
