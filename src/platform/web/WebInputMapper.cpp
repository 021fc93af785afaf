/*
 * Turns the page's mouse, touch and key events into calls on a ScriptedInputSource. Positions go
 * through ToScreen and so depend on the layout last given to SetLayout, which has to be set before
 * the first event. Mouse, touch and space each keep their own state and then call UpdatePrimary,
 * which merges them into one button and passes on just its changes. Keys, space included, also go
 * through KeyFor and ArrowAliasFor into the key holds. ReleaseAll clears all of this state
 * together.
 */
#include "platform/web/WebInputMapper.h"

#include <algorithm>

#include "platform/core/ScriptedInputSource.h"

namespace engine {

namespace {

/// The screen NeutralHoldPoint is given for.
constexpr glm::vec2 ReferenceScreen{1080.0f, 1920.0f};

/// WASD steer as the arrows do.
KeyCode ArrowAliasFor(std::string_view code) {
    if (code == "KeyW")
        return KeyCode::UpArrow;
    if (code == "KeyA")
        return KeyCode::LeftArrow;
    if (code == "KeyS")
        return KeyCode::DownArrow;
    if (code == "KeyD")
        return KeyCode::RightArrow;
    return KeyCode::None;
}

}  // namespace

KeyCode WebInputMapper::KeyFor(std::string_view code) {
    // Keys by position (the DOM's `code`), so a press and its release always name the same key.
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (code[3] - 'A'));
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
        // Zero is a case of its own because the offset below counts from Alpha1: "Digit3" gives
        // Alpha1 + 2. This relies on Alpha1 to Alpha9 being consecutive.
        if (code[5] == '0')
            return KeyCode::Alpha0;
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (code[5] - '1'));
    }
    if ((code.size() == 2 || code.size() == 3) && code[0] == 'F') {
        int n = 0;
        for (const char c : code.substr(1)) {
            if (c < '0' || c > '9')
                return KeyCode::None;
            n = n * 10 + (c - '0');
        }
        // "F12" gives n = 12 and so F1 + 11; "F0" and "F13" fall outside the range and give None.
        if (n >= 1 && n <= 12)
            return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (n - 1));
        return KeyCode::None;
    }
    struct Named {
        std::string_view Code;
        KeyCode Key;
    };
    static constexpr Named names[] = {
        {"Space", KeyCode::Space},
        {"Enter", KeyCode::Return},
        {"NumpadEnter", KeyCode::Return},
        {"Escape", KeyCode::Escape},
        {"Tab", KeyCode::Tab},
        {"Backspace", KeyCode::Backspace},
        {"Backquote", KeyCode::BackQuote},
        {"ArrowLeft", KeyCode::LeftArrow},
        {"ArrowRight", KeyCode::RightArrow},
        {"ArrowUp", KeyCode::UpArrow},
        {"ArrowDown", KeyCode::DownArrow},
        {"ShiftLeft", KeyCode::LeftShift},
        {"ShiftRight", KeyCode::RightShift},
        {"ControlLeft", KeyCode::LeftControl},
        {"ControlRight", KeyCode::RightControl},
    };
    for (const Named& n : names) {
        if (n.Code == code)
            return n.Key;
    }
    return KeyCode::None;
}

// The hold point starts at the neutral point scaled to the real screen, so HoldPoint() is usable
// before the first press: on a 720 x 1280 screen it is (360, 266.7).
WebInputMapper::WebInputMapper(ScriptedInputSource& input, glm::vec2 screenSize)
    : _input(&input),
      _screenSize(screenSize),
      _holdPoint(NeutralHoldPoint * (screenSize / ReferenceScreen)),
      _keys(input) {
    _touches.reserve(10);
}

void WebInputMapper::SetLayout(int canvasWidth, int canvasHeight, const Viewport& screenInCanvas) {
    _canvasWidth = canvasWidth;
    _canvasHeight = canvasHeight;
    _screenInCanvas = screenInCanvas;
}

// The canvas height is needed to turn the y axis over: the browser counts from the top, the screen
// from the bottom.
glm::vec2 WebInputMapper::ToScreen(glm::vec2 canvasPoint) const {
    return WindowToScreen(canvasPoint, _canvasHeight, _screenInCanvas, _screenSize);
}

bool WebInputMapper::Held() const {
    return _primary || !_touches.empty();
}

// `pressAt` matters only when the button goes down. The button stays down until the last source
// lets go: mouse down, space down, mouse up leaves it pressed.
void WebInputMapper::UpdatePrimary(glm::vec2 pressAt) {
    // A finger presses the button too: the character reads the button, as a phone's engine
    // reports the first touch as the mouse.
    const bool wanted = _mouseDown || _spaceDown || !_touches.empty();
    if (wanted == _primary)
        return;
    if (wanted) {
        if (!Held())
            _holdPoint = pressAt;
        _input->PressPrimary(pressAt);
    } else {
        _input->ReleasePrimary();
    }
    _primary = wanted;
}

void WebInputMapper::MouseMove(glm::vec2 at) {
    _input->MovePointer(ToScreen(at));
}

void WebInputMapper::MouseButton(bool down, glm::vec2 at) {
    const glm::vec2 screen = ToScreen(at);
    _input->MovePointer(screen);
    _mouseDown = down;
    UpdatePrimary(screen);
}

bool WebInputMapper::TouchStart(long identifier, glm::vec2 at) {
    if (std::any_of(_touches.begin(), _touches.end(),
                    [&](const Touch& t) { return t.Browser == identifier; }))
        return false;
    const glm::vec2 screen = ToScreen(at);
    // The engine sees small ids, the lowest free one first, as phones number fingers.
    int id = 0;
    while (
        std::any_of(_touches.begin(), _touches.end(), [&](const Touch& t) { return t.Id == id; }))
        ++id;
    // Has to come before push_back: once the touch is listed Held() is true, and UpdatePrimary
    // would no longer store the point.
    if (!Held())
        _holdPoint = screen;
    _touches.push_back({identifier, id});
    _input->TouchDown(id, screen);
    // The first finger also leads the pointer, which the game reads for positions.
    if (_touches.size() == 1)
        _input->MovePointer(screen);
    UpdatePrimary(screen);
    return true;
}

bool WebInputMapper::TouchMove(long identifier, glm::vec2 at) {
    const auto it = std::find_if(_touches.begin(), _touches.end(),
                                 [&](const Touch& t) { return t.Browser == identifier; });
    if (it == _touches.end())
        return false;
    const glm::vec2 screen = ToScreen(at);
    _input->TouchMove(it->Id, screen);
    // The pointer follows the oldest finger still down, which need not be id 0: with 0 and 1 down,
    // lifting 0 makes 1 the leader, and a new finger reuses id 0 but is listed behind it.
    if (it == _touches.begin())
        _input->MovePointer(screen);
    return true;
}

bool WebInputMapper::TouchEnd(long identifier, bool canceled) {
    const auto it = std::find_if(_touches.begin(), _touches.end(),
                                 [&](const Touch& t) { return t.Browser == identifier; });
    if (it == _touches.end())
        return false;
    if (canceled)
        _input->TouchCancel(it->Id);
    else
        _input->TouchUp(it->Id);
    // Erased after the id was used and before UpdatePrimary, which counts the fingers left. The
    // hold point passed there is ignored, as an ended touch cannot start a press.
    _touches.erase(it);
    UpdatePrimary(_holdPoint);
    return true;
}

bool WebInputMapper::Key(std::string_view code, bool down, bool repeat) {
    if (repeat)
        return false;
    const KeyCode key = KeyFor(code);
    const KeyCode alias = ArrowAliasFor(code);
    if (key == KeyCode::None && alias == KeyCode::None)
        return false;
    // "KeyW" holds W as ByKey and UpArrow as ByAlias, while "ArrowUp" holds UpArrow as ByKey. The
    // two marks keep both sources of one arrow apart.
    _keys.Hold(key, ByKey, down);
    _keys.Hold(alias, ByAlias, down);
    if (key == KeyCode::Space) {
        _spaceDown = down;
        UpdatePrimary(NeutralHoldPoint * (_screenSize / ReferenceScreen));
    }
    return true;
}

void WebInputMapper::ReleaseAll() {
    for (const Touch& t : _touches)
        _input->TouchCancel(t.Id);
    _touches.clear();
    _mouseDown = false;
    _spaceDown = false;
    _keys.ReleaseAll();
    // Runs last, when no source is left, so that it finds the button unwanted and releases it if
    // it was down.
    UpdatePrimary(_holdPoint);
}

}  // namespace engine
