// An input controller's touch life cycle: a touch it follows starts, continues each frame, ends.
#pragma once

#include "platform/core/Event.h"

namespace KOZ::PrototypeTemplate {

/// Raised at a touch start, in each touching frame, or at a touch end.
using TouchEvent = engine::Event<>;

class ITouchController {
public:
    virtual ~ITouchController() = default;

    /// A followed touch started (never one that began over the interface).
    virtual TouchEvent& OnTouchStart() = 0;
    /// Each frame of a followed touch, its first and last included.
    virtual TouchEvent& OnTouching() = 0;
    /// The followed touch ended, wherever it was released.
    virtual TouchEvent& OnTouchEnd() = 0;
};

}  // namespace KOZ::PrototypeTemplate
