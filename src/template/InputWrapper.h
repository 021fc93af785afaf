// Whether a touch (or the primary mouse button) starts, continues or ends in this frame, and
// whether the pointer is over an interface element, read from the attached World's input.
#pragma once

#include <glm/vec2.hpp>

namespace engine {
class World;
}

namespace KOZ::PrototypeTemplate {

class InputWrapper {
public:
    InputWrapper() = delete;

    /// The world whose input state and pointer-over-interface service are read; nullptr
    /// detaches. Not owning: the world must outlive its use or be detached (the static-state
    /// reset detaches it). With no world every value is false and the position zero.
    static void SetWorld(engine::World* world);
    static engine::World* GetWorld() { return _world; }

    /// Pointer position in screen pixels.
    static glm::vec2 Position();
    /// The primary button went down this frame, or the first touch began.
    static bool TouchStart();
    /// The primary button is held, or the first touch has not ended (a cancelled one counts).
    static bool Touching();
    /// The primary button went up this frame, or the first touch ended.
    static bool TouchEnd();
    static bool NonUiTouchStart() { return TouchStart() && !OverUiElements(); }
    static bool NonUiTouching() { return Touching() && !OverUiElements(); }
    static bool NonUiTouchEnd() { return TouchEnd() && !OverUiElements(); }
    /// The first touch (or, with no touch, the mouse) is over an interface element; false while
    /// no interface event system has been seen.
    static bool OverUiElements();

private:
    static bool _eventSystemActivated;  ///< an event system was seen; not looked for again
    static engine::World* _world;
};

}  // namespace KOZ::PrototypeTemplate
