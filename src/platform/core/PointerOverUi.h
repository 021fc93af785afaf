// The interface event system's pointer test, answered by the UI model; input code asks it whether
// a touch or the mouse is over an interface element.
#pragma once

namespace engine {

class IPointerOverUi {
public:
    virtual ~IPointerOverUi() = default;
    /// True when an interface event system exists in the scene.
    virtual bool HasEventSystem() const = 0;
    /// True when the pointer of this finger (-1: the mouse) is over an interface element.
    virtual bool IsPointerOverUi(int fingerIdOrMinusOne) const = 0;
};

}  // namespace engine
