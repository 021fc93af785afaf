// A tutorial animation that a tutorial window shows while it is open.
#pragma once

namespace KOZ::PrototypeTemplate {

class ITutoUI {
public:
    virtual ~ITutoUI() = default;
    /// Starts the animation.
    virtual void Show() = 0;
    /// Stops it.
    virtual void Hide() = 0;
};

}  // namespace KOZ::PrototypeTemplate
