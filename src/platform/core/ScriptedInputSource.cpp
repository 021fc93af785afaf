/*
 * Turns press, release and touch calls into per-frame input samples. Calls between two samples
 * only update stored state; Sample copies that state out, works out the touch phases, then clears
 * the latches and drops fingers whose end it reported. Sampling therefore consumes what it reports
 * and belongs once in a frame.
 */
#include "platform/core/ScriptedInputSource.h"

#include <algorithm>

namespace engine {

void ScriptedInputSource::PressPrimary(glm::vec2 position) {
    _pointer = position;
    _primary = true;
    _primaryLatched = true;
}

void ScriptedInputSource::ReleasePrimary() {
    // The latch stays set, so a press not yet sampled is still reported.
    _primary = false;
}

void ScriptedInputSource::PressKey(KeyCode key) {
    const auto i = static_cast<std::size_t>(key);
    // bitset::set throws std::out_of_range for a bad position, so codes past the table are dropped
    // here.
    if (i >= KeyCodeCount)
        return;
    _keys.set(i);
    _keysLatched.set(i);
}

void ScriptedInputSource::ReleaseKey(KeyCode key) {
    const auto i = static_cast<std::size_t>(key);
    if (i < KeyCodeCount)
        _keys.reset(i);
}

// Matches only a finger that is still down. Once lifted or cancelled, its id can start a new entry
// while the old one waits to report its end.
ScriptedInputSource::Finger* ScriptedInputSource::FindFinger(int fingerId) {
    for (auto& f : _fingers) {
        if (f.Id == fingerId && !f.Up && !f.Canceled && !f.Done)
            return &f;
    }
    return nullptr;
}

void ScriptedInputSource::TouchDown(int fingerId, glm::vec2 position) {
    if (Finger* f = FindFinger(fingerId)) {
        f->Position = position;
        return;
    }
    Finger finger;
    finger.Id = fingerId;
    finger.Position = position;
    finger.Reported = position;
    _fingers.push_back(finger);
}

void ScriptedInputSource::TouchMove(int fingerId, glm::vec2 position) {
    if (Finger* f = FindFinger(fingerId))
        f->Position = position;
}

void ScriptedInputSource::TouchUp(int fingerId) {
    if (Finger* f = FindFinger(fingerId))
        f->Up = true;
}

void ScriptedInputSource::TouchCancel(int fingerId) {
    if (Finger* f = FindFinger(fingerId))
        f->Canceled = true;
}

void ScriptedInputSource::Sample(InputSample& sample) {
    sample.PointerPosition = _pointer;
    // A press released before this sample still shows as held for one frame.
    sample.PrimaryHeld = _primary || _primaryLatched;
    _primaryLatched = false;
    sample.KeysHeld = _keys | _keysLatched;
    _keysLatched.reset();

    sample.Touches.clear();
    for (auto& f : _fingers) {
        Touch t;
        t.FingerId = f.Id;
        t.Position = f.Position;
        if (!f.Seen) {
            // A finger that went down and up between two samples reports Began first.
            t.Phase = TouchPhase::Began;
            t.DeltaPosition = glm::vec2(0.0f);
            f.Seen = true;
        } else {
            // Moves between samples merge: last reported at (10, 10), then moved to (14, 10) and
            // (20, 10), a finger gives one Moved with delta (10, 0).
            t.DeltaPosition = f.Position - f.Reported;
            t.Phase = f.Canceled                           ? TouchPhase::Canceled
                      : f.Up                               ? TouchPhase::Ended
                      : t.DeltaPosition != glm::vec2(0.0f) ? TouchPhase::Moved
                                                           : TouchPhase::Stationary;
            // Not set on the Began pass, so a quick tap outlives the erase below: Began in one
            // sample, Ended in the next, then gone.
            f.Done = f.Up || f.Canceled;
        }
        f.Reported = f.Position;
        sample.Touches.push_back(t);
    }
    std::erase_if(_fingers, [](const Finger& f) { return f.Done; });
}

}  // namespace engine
