/*
 * Finds presses and releases by comparing this frame's sample with the previous one, so a second
 * Sample within a frame would lose them.
 */
#include "platform/core/Input.h"

#include <stdexcept>

namespace engine {

void Input::Sample(IInputSource* source) {
    // Saved first because the source overwrites _current in place; copied afterwards, both sides
    // would always match.
    _previousPrimary = _current.PrimaryHeld;
    _previousKeys = _current.KeysHeld;
    if (source != nullptr)
        source->Sample(_current);
}

const Touch& Input::GetTouch(int index) const {
    if (index < 0 || index >= TouchCount())
        throw std::out_of_range("touch index out of range");
    return _current.Touches[static_cast<std::size_t>(index)];
}

bool Input::GetKey(KeyCode key) const {
    const auto i = static_cast<std::size_t>(key);
    // A negative key casts to a huge value, so this one bound keeps test() from throwing at either
    // end.
    return i < KeyCodeCount && _current.KeysHeld.test(i);
}

bool Input::GetKeyDown(KeyCode key) const {
    const auto i = static_cast<std::size_t>(key);
    return i < KeyCodeCount && _current.KeysHeld.test(i) && !_previousKeys.test(i);
}

bool Input::GetKeyUp(KeyCode key) const {
    const auto i = static_cast<std::size_t>(key);
    return i < KeyCodeCount && !_current.KeysHeld.test(i) && _previousKeys.test(i);
}

bool Input::AnyKeyDown() const {
    // Held {A, B} after {A} leaves B: true. A still held alone leaves nothing: false.
    return (_current.KeysHeld & ~_previousKeys).any();
}

}  // namespace engine
