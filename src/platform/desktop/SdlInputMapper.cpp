/*
 * Turns SDL mouse, touch, keyboard and controller events into calls on a ScriptedInputSource.
 * Handle updates the state kept for the device an event came from; UpdatePrimary then merges
 * mouse, space bar, south buttons and fingers into one primary press, sent on only when the merged
 * state changes. Keys and stick go through _keys, which tells apart the holders of a key.
 * Positions depend on the layout given to SetWindowLayout, so that call has to come before pointer
 * and touch events.
 */
#include "platform/desktop/SdlInputMapper.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/ScriptedInputSource.h"

namespace engine {

namespace {

constexpr float StickDeadZone = 0.2f;
/// Past this the stick also presses the arrow key of its direction.
constexpr float StickArrowThreshold = 0.5f;
/// The screen NeutralHoldPoint is given for.
constexpr glm::vec2 ReferenceScreen{1080.0f, 1920.0f};

/// The key a physical key presses as itself (keys by position, so a press and its release always
/// name the same key whatever the layout).
KeyCode KeyFor(SDL_Scancode code) {
    // The three ranges are mapped by offset, so KeyCode must keep its letters, Alpha1 to Alpha9
    // and F1 to F12 in unbroken runs, as SDL's scancodes do. SDL places 0 after 9, so that digit
    // needs its own case below.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (code - SDL_SCANCODE_A));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (code - SDL_SCANCODE_1));
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (code - SDL_SCANCODE_F1));
    switch (code) {
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_GRAVE:
            return KeyCode::BackQuote;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::RightControl;
        default:
            return KeyCode::None;
    }
}

/// WASD steer as the arrows do.
KeyCode ArrowAliasFor(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_W:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_A:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_S:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_D:
            return KeyCode::RightArrow;
        default:
            return KeyCode::None;
    }
}

float AxisValue(Sint16 value) {
    // Sint16 reaches -32768, which divided by 32767 falls just below -1; the clamp brings it back.
    return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
}

}  // namespace

SdlInputMapper::SdlInputMapper(ScriptedInputSource& input, glm::vec2 screenSize)
    : _input(&input), _screenSize(screenSize), _keys(input) {
    // Scales the neutral point to the real screen: on 540 x 960 it becomes (270, 200).
    _holdPoint = NeutralHoldPoint * (_screenSize / ReferenceScreen);
    _southDown.reserve(4);
    _fingers.reserve(10);
}

void SdlInputMapper::SetWindowLayout(int windowWidth, int windowHeight,
                                     const Viewport& screenInWindow) {
    _windowWidth = windowWidth;
    _windowHeight = windowHeight;
    _screenInWindow = screenInWindow;
}

glm::vec2 SdlInputMapper::ToScreen(glm::vec2 windowPoint) const {
    // The window height goes along because SDL measures y from the top edge, while _screenInWindow
    // is given from the bottom-left corner.
    return WindowToScreen(windowPoint, _windowHeight, _screenInWindow, _screenSize);
}

bool SdlInputMapper::Held() const {
    // _fingers is checked as well because HandleFinger adds a finger before UpdatePrimary sets
    // _primary.
    return _primary || !_fingers.empty();
}

void SdlInputMapper::UpdatePrimary(glm::vec2 pressAt, bool fromPointer) {
    // A finger presses the button too: the character reads the button, as a phone's engine
    // reports the first touch as the mouse.
    const bool wanted = _mouseDown || _spaceDown || !_southDown.empty() || !_fingers.empty();
    // Only a change of the merged state goes out. If the mouse is pressed while space is held,
    // nothing is sent, and the release waits until both are up.
    if (wanted == _primary)
        return;
    if (wanted) {
        // _primary is false here, so this really asks whether a finger is already down. In that
        // case HandleFinger has recorded where the hold began, and that must not be overwritten.
        if (!Held()) {
            _holdPoint = pressAt;
            _holdFromPointer = fromPointer;
        }
        _input->PressPrimary(pressAt);
    } else {
        _input->ReleasePrimary();
    }
    _primary = wanted;
}

void SdlInputMapper::SetStick(glm::vec2 raw) {
    _stickRaw = raw;
    const float length = glm::length(raw);
    // Rescaled past the dead zone, so the stick still reaches every value from 0 to 1.
    _stick = length < StickDeadZone
                 ? glm::vec2(0.0f)
                 : raw / length * std::min(1.0f, (length - StickDeadZone) / (1.0f - StickDeadZone));
    // All four are set on each change, so swinging from right to left lets go of RightArrow as it
    // presses LeftArrow.
    _keys.Hold(KeyCode::RightArrow, ByStick, _stick.x > StickArrowThreshold);
    _keys.Hold(KeyCode::LeftArrow, ByStick, _stick.x < -StickArrowThreshold);
    _keys.Hold(KeyCode::UpArrow, ByStick, _stick.y > StickArrowThreshold);
    _keys.Hold(KeyCode::DownArrow, ByStick, _stick.y < -StickArrowThreshold);
}

void SdlInputMapper::ReleaseController(std::int32_t instance) {
    std::erase(_southDown, instance);
    SetStick(glm::vec2(0.0f));
    // Removing a holder can only end a press, never start one, so the position passed here goes
    // unused.
    UpdatePrimary(_holdPoint, _holdFromPointer);
}

void SdlInputMapper::ReleaseAll() {
    // Touches are cancelled rather than lifted, and this must come before the list is cleared
    // because the ids are read from it.
    for (const Finger& f : _fingers)
        _input->TouchCancel(f.Id);
    _fingers.clear();
    _mouseDown = false;
    _spaceDown = false;
    _southDown.clear();
    _stickRaw = glm::vec2(0.0f);
    _stick = glm::vec2(0.0f);
    _keys.ReleaseAll();
    // Runs last: with every source cleared the merged state is false, so a held button is released
    // once.
    UpdatePrimary(_holdPoint, _holdFromPointer);
}

bool SdlInputMapper::HandleFinger(const SDL_Event& event) {
    const SDL_TouchFingerEvent& t = event.tfinger;
    // Touches that SDL made up from the mouse: the mouse is handled as itself.
    if (t.touchId == SDL_MOUSE_TOUCHID)
        return false;
    const glm::vec2 at =
        ToScreen({t.x * static_cast<float>(_windowWidth), t.y * static_cast<float>(_windowHeight)});
    auto it = std::find_if(_fingers.begin(), _fingers.end(), [&](const Finger& f) {
        return f.Touch == t.touchId && f.Sdl == t.fingerId;
    });
    if (event.type == SDL_FINGERDOWN && it == _fingers.end()) {
        // The engine sees small ids, the lowest free one first, as phones number fingers.
        int id = 0;
        // With ids 0 and 1 down, lifting 0 makes the next finger 0 again. Ids can therefore be out
        // of order in _fingers, which is kept in order of arrival.
        while (std::any_of(_fingers.begin(), _fingers.end(),
                           [&](const Finger& f) { return f.Id == id; }))
            ++id;
        // Has to run before the finger is added, since Held is true from then on.
        if (!Held()) {
            _holdPoint = at;
            _holdFromPointer = true;
        }
        _fingers.push_back({t.touchId, t.fingerId, id});
        _input->TouchDown(id, at);
        // The first finger also leads the pointer, which the game reads for positions.
        if (_fingers.size() == 1)
            _input->MovePointer(at);
        UpdatePrimary(at, true);
        return true;
    }
    // A finger dropped by ReleaseAll is unknown here, so its later moves and its lift are ignored
    // until it touches down again.
    if (it == _fingers.end())
        return false;
    if (event.type == SDL_FINGERUP) {
        // The id is read before the erase, which invalidates the iterator.
        _input->TouchUp(it->Id);
        _fingers.erase(it);
        UpdatePrimary(_holdPoint, _holdFromPointer);
        return true;
    }
    _input->TouchMove(it->Id, at);
    // The oldest finger still down leads the pointer. When it lifts, the next oldest takes over
    // from its next move.
    if (it == _fingers.begin())
        _input->MovePointer(at);
    return true;
}

bool SdlInputMapper::Handle(const SDL_Event& event) {
    const glm::vec2 neutral = NeutralHoldPoint * (_screenSize / ReferenceScreen);
    switch (event.type) {
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID)
                return false;
            _mouse = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
            _input->MovePointer(ToScreen(_mouse));
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                return false;
            _mouse = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
            const glm::vec2 at = ToScreen(_mouse);
            // The pointer is moved before the press is sent, so the press finds it already at the
            // clicked point.
            _input->MovePointer(at);
            _mouseDown = event.type == SDL_MOUSEBUTTONDOWN;
            UpdatePrimary(at, true);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            return HandleFinger(event);
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Key repeats change no hold and are reported as unused.
            if (event.key.repeat != 0)
                return false;
            const bool down = event.type == SDL_KEYDOWN;
            const SDL_Scancode code = event.key.keysym.scancode;
            const KeyCode key = KeyFor(code);
            const KeyCode alias = ArrowAliasFor(code);
            if (key == KeyCode::None && alias == KeyCode::None)
                return false;
            // W holds both its own key and UpArrow. The alias has its own holder flag, so letting
            // go of W does not release an UpArrow that the arrow key or the stick still holds.
            _keys.Hold(key, ByKey, down);
            _keys.Hold(alias, ByAlias, down);
            if (key == KeyCode::Space) {
                _spaceDown = down;
                UpdatePrimary(neutral, false);
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (event.cbutton.button != SDL_CONTROLLER_BUTTON_A)
                return false;
            const std::int32_t which = event.cbutton.which;
            // Erasing first keeps each controller in the list at most once, so a single release is
            // enough to clear it.
            std::erase(_southDown, which);
            if (event.type == SDL_CONTROLLERBUTTONDOWN)
                _southDown.push_back(which);
            UpdatePrimary(neutral, false);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            // Each event carries one axis, so the other is taken from the last raw value. The
            // rescaled _stick would not do, as the dead zone would be applied to it again.
            glm::vec2 raw = _stickRaw;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                raw.x = AxisValue(event.caxis.value);
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                raw.y = -AxisValue(event.caxis.value);  // SDL's y points down
            else
                return false;
            SetStick(raw);
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            ReleaseController(event.cdevice.which);
            return true;
        case SDL_WINDOWEVENT: {
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Releases that happen while another window has the focus may not arrive here, so
                // holds would otherwise stay stuck.
                ReleaseAll();
                return true;
            }
            // Leaving the window matters only during a mouse press: without capture, a button let
            // go outside would go unseen and the hold would never end.
            if (event.window.event == SDL_WINDOWEVENT_LEAVE && _mouseDown) {
                // While SDL captures the mouse its release still comes to us.
                SDL_Window* window = SDL_GetWindowFromID(event.window.windowID);
                const bool captured =
                    window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_MOUSE_CAPTURE);
                if (!captured) {
                    ReleaseAll();
                    return true;
                }
            }
            return false;
        }
        default:
            return false;
    }
}

}  // namespace engine
