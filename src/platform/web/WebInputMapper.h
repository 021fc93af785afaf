// The page's pointer, touch and keyboard events into the engine's input, as the desktop's mapper
// does with SDL's: the left mouse button, a finger or the space bar hold the screen; arrows and
// WASD drive the keyboard joystick. A hidden page or a lost focus releases every hold. Positions
// come in CSS pixels from the canvas's top-left corner and are mapped into the game's screen
// pixels through the letterbox.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/Input.h"
#include "platform/core/KeyHolds.h"
#include "platform/draw/Letterbox.h"

namespace engine {

class ScriptedInputSource;

class WebInputMapper {
public:
    /// Where holds without a position of their own (the space bar) press: the lower middle of a
    /// 1080 x 1920 screen, where the interface has nothing.
    static constexpr glm::vec2 NeutralHoldPoint{540.0f, 400.0f};

    /// Feeds `input` (not owned). `screenSize`: the game's screen in pixels.
    WebInputMapper(ScriptedInputSource& input, glm::vec2 screenSize);

    /// The canvas's size in CSS pixels and where the screen lies in it (CSS pixels from the
    /// bottom-left corner). Call on every resize.
    void SetLayout(int canvasWidth, int canvasHeight, const Viewport& screenInCanvas);
    /// A canvas point (CSS pixels from the top-left) in screen pixels (from the bottom-left).
    glm::vec2 ToScreen(glm::vec2 canvasPoint) const;

    void MouseMove(glm::vec2 at);
    /// The left button went down or up at `at`.
    void MouseButton(bool down, glm::vec2 at);
    /// A touch point by the browser's identifier; false for one the mapper does not know
    /// (a move or an end of a touch that began elsewhere).
    bool TouchStart(long identifier, glm::vec2 at);
    bool TouchMove(long identifier, glm::vec2 at);
    bool TouchEnd(long identifier, bool canceled);
    /// A key by its DOM `code` ("Space", "KeyA", "ArrowLeft", "F1"); repeats are ignored.
    /// True when the key means something to the game.
    bool Key(std::string_view code, bool down, bool repeat);
    /// Lets go of every hold and key (page hidden, focus lost, the debug overlay opened).
    void ReleaseAll();

    /// The screen is held by any source.
    bool Held() const;
    /// Where the current (or last) hold pressed, in screen pixels.
    glm::vec2 HoldPoint() const { return _holdPoint; }
    /// Touch points down now.
    std::size_t Touches() const { return _touches.size(); }

    /// The engine key of a DOM key code, KeyCode::None for keys the game has no name for.
    static KeyCode KeyFor(std::string_view code);

private:
    enum KeyHolder : std::uint8_t { ByKey = 1, ByAlias = 2 };
    struct Touch {
        long Browser = 0;  ///< the browser's identifier
        int Id = 0;        ///< the small id the engine sees
    };

    void UpdatePrimary(glm::vec2 pressAt);

    ScriptedInputSource* _input;
    glm::vec2 _screenSize;
    glm::vec2 _holdPoint;
    int _canvasWidth = 0;
    int _canvasHeight = 0;
    Viewport _screenInCanvas;
    bool _mouseDown = false;
    bool _spaceDown = false;
    bool _primary = false;
    std::vector<Touch> _touches;
    KeyHolds _keys;
};

}  // namespace engine
