// SDL events into the engine's input: the left mouse button, a finger or the space bar hold the
// screen; arrows and WASD drive the keyboard joystick (as the arrow keys); a controller's left
// stick drives the joystick and its south button holds the screen. Losing the window's focus
// releases every hold. Positions are mapped from window points into the game's screen pixels
// through the letterbox.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/Input.h"
#include "platform/core/KeyHolds.h"
#include "platform/draw/Letterbox.h"

union SDL_Event;

namespace engine {

class ScriptedInputSource;

class SdlInputMapper {
public:
    /// Where holds that have no position of their own (space bar, controller) press: the lower
    /// middle of a 1080 x 1920 screen, where the interface has nothing.
    static constexpr glm::vec2 NeutralHoldPoint{540.0f, 400.0f};

    /// Feeds `input` (not owned; the world samples it at stage 2). `screenSize`: the game's
    /// screen in pixels.
    SdlInputMapper(ScriptedInputSource& input, glm::vec2 screenSize);

    /// The window's size in points and where the screen lies in it, in the same points (from the
    /// bottom-left corner), for mapping positions. Call on every resize.
    void SetWindowLayout(int windowWidth, int windowHeight, const Viewport& screenInWindow);

    /// Handles one event; returns true when it was input the mapper used.
    bool Handle(const SDL_Event& event);
    /// Lets go of every hold and key (focus loss, the debug panel taking the mouse).
    void ReleaseAll();

    /// The screen is held by any source.
    bool Held() const;
    /// Where the current (or last) hold pressed, in screen pixels.
    glm::vec2 HoldPoint() const { return _holdPoint; }
    /// The hold began with a pointer (mouse or finger) rather than a key or a button: only such
    /// presses may tap the interface.
    bool HoldFromPointer() const { return _holdFromPointer; }
    /// The left stick, x right and y up, each -1..1 with a dead zone.
    glm::vec2 Stick() const { return _stick; }

private:
    /// Who holds a key down: a key stays pressed until every holder has let go.
    enum KeyHolder : std::uint8_t { ByKey = 1, ByAlias = 2, ByStick = 4 };
    struct Finger {
        std::int64_t Touch = 0;  ///< SDL's touch device
        std::int64_t Sdl = 0;    ///< SDL's finger id
        int Id = 0;              ///< the small id the engine sees
    };

    glm::vec2 ToScreen(glm::vec2 windowPoint) const;
    /// Presses or releases the primary button when the mouse, keys and buttons changed it.
    void UpdatePrimary(glm::vec2 pressAt, bool fromPointer);
    void SetStick(glm::vec2 raw);
    void ReleaseController(std::int32_t instance);
    bool HandleFinger(const SDL_Event& event);

    ScriptedInputSource* _input;
    glm::vec2 _screenSize;
    glm::vec2 _holdPoint = NeutralHoldPoint;
    bool _holdFromPointer = false;
    glm::vec2 _stick{0.0f};

    int _windowWidth = 0;
    int _windowHeight = 0;
    Viewport _screenInWindow;
    glm::vec2 _mouse{0.0f};  ///< last mouse position, window points
    bool _mouseDown = false;
    bool _spaceDown = false;
    /// Controllers (instance ids) whose south button is down.
    std::vector<std::int32_t> _southDown;
    /// The primary button as the source was last told.
    bool _primary = false;
    std::vector<Finger> _fingers;
    glm::vec2 _stickRaw{0.0f};
    KeyHolds _keys;
};

}  // namespace engine
