// The input state of the current frame (pointer, primary button, touches, keys), sampled once per
// frame at stage 2 from an input source: SDL on the desktop, a script in tests and headless runs.
#pragma once

#include <bitset>
#include <cstddef>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

/// Keys the game and the debug tools read.
enum class KeyCode : int {
    None = 0,
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    BackQuote,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

inline constexpr std::size_t KeyCodeCount = static_cast<std::size_t>(KeyCode::Count);

/// Phase of a touch in the current frame.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen.
struct Touch {
    int FingerId = 0;
    glm::vec2 Position{0.0f};       ///< screen pixels
    glm::vec2 DeltaPosition{0.0f};  ///< pixels moved since the last frame
    TouchPhase Phase = TouchPhase::Began;
};

/// Raw state a source reports for one frame.
struct InputSample {
    glm::vec2 PointerPosition{0.0f};  ///< screen pixels
    bool PrimaryHeld = false;         ///< primary button (or mouse-emulated touch) is down
    std::bitset<KeyCodeCount> KeysHeld;
    std::vector<Touch> Touches;  ///< phases as the device reports them, first touch first
};

/// Where input comes from; asked once per frame.
class IInputSource {
public:
    virtual ~IInputSource() = default;
    /// Writes this frame's state into `sample` (which holds the previous frame's state; its
    /// touch list is reused so steady sampling does not allocate).
    virtual void Sample(InputSample& sample) = 0;
};

class Input {
public:
    /// Stage 2: reads the source (none: the state stays as it was, edges clear).
    void Sample(IInputSource* source);

    /// Pointer position in screen pixels.
    glm::vec2 PointerPosition() const { return _current.PointerPosition; }
    /// The primary button went down in this frame.
    bool PrimaryButtonDown() const { return _current.PrimaryHeld && !_previousPrimary; }
    /// The primary button is held.
    bool PrimaryButtonHeld() const { return _current.PrimaryHeld; }
    /// The primary button went up in this frame.
    bool PrimaryButtonUp() const { return !_current.PrimaryHeld && _previousPrimary; }

    int TouchCount() const { return static_cast<int>(_current.Touches.size()); }
    /// Touch by index; throws std::out_of_range.
    const Touch& GetTouch(int index) const;
    std::span<const Touch> Touches() const { return _current.Touches; }

    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;
    /// Any key went down in this frame.
    bool AnyKeyDown() const;

    const InputSample& Current() const { return _current; }

private:
    InputSample _current;
    bool _previousPrimary = false;
    std::bitset<KeyCodeCount> _previousKeys;
};

}  // namespace engine
