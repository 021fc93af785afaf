// An input source driven by calls (tests, input scripts of the headless runner, or the desktop's
// SDL event pump): it keeps the pointer, button, key and finger state and reports touch phases.
#pragma once

#include <vector>

#include "platform/core/Input.h"

namespace engine {

class ScriptedInputSource final : public IInputSource {
public:
    /// Moves the pointer (screen pixels).
    void MovePointer(glm::vec2 position) { _pointer = position; }
    /// Primary button down at a position; a press and release between two frames still shows
    /// as one frame held.
    void PressPrimary(glm::vec2 position);
    void ReleasePrimary();

    void PressKey(KeyCode key);
    void ReleaseKey(KeyCode key);

    /// A finger touches down; reported as Began in the next sample.
    void TouchDown(int fingerId, glm::vec2 position);
    /// A finger moves; Moved in the next sample (Stationary when it stays).
    void TouchMove(int fingerId, glm::vec2 position);
    /// A finger lifts; Ended in the next sample, then gone.
    void TouchUp(int fingerId);
    /// The system cancels a touch; Canceled in the next sample, then gone.
    void TouchCancel(int fingerId);

    void Sample(InputSample& sample) override;

private:
    struct Finger {
        int Id = 0;
        glm::vec2 Position{0.0f};
        glm::vec2 Reported{0.0f};  ///< position at the last sample
        bool Seen = false;         ///< reported at least once (Began sent)
        bool Up = false;
        bool Canceled = false;
        bool Done = false;  ///< its end was reported
    };
    Finger* FindFinger(int fingerId);

    glm::vec2 _pointer{0.0f};
    bool _primary = false;
    bool _primaryLatched = false;  ///< pressed since the last sample
    std::bitset<KeyCodeCount> _keys;
    std::bitset<KeyCodeCount> _keysLatched;
    std::vector<Finger> _fingers;
};

}  // namespace engine
