// A screen of the interface with a four-state visibility (opening, opened, closing, closed) and an
// event that reports every change of it.
#pragma once

#include "platform/core/Event.h"

namespace KOZ::PrototypeTemplate {

enum class WindowVisibilityStatus {
    Opening = 0,
    Opened = 1,
    Closing = 2,
    Closed = 3,
};

class IWindow;

/// Raised with the window whose state changed; the handler reads the new state from it.
using WindowEvents = engine::Event<IWindow&>;

class IWindow {
public:
    virtual ~IWindow() = default;

    virtual WindowEvents& OnVisibilityStatusChanged() = 0;
    virtual WindowVisibilityStatus VisibilityStatus() const = 0;
    /// Leaves the window closed and hidden; listeners already attached hear Closed.
    virtual void Init() = 0;
    /// Only from Closed.
    virtual void Open() = 0;
    /// Only from Opening or Opened.
    virtual void Close() = 0;
};

}  // namespace KOZ::PrototypeTemplate
