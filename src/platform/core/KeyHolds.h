// A key that several things hold at once (the key itself, WASD standing for an arrow, a stick
// pushed that way) stays pressed on the input source until every holder has let go. The input
// mappers of the desktop and the page keep their keys through one of these.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/core/Input.h"
#include "platform/core/ScriptedInputSource.h"

namespace engine {

class KeyHolds {
public:
    /// Presses and releases keys on `input` (not owned).
    explicit KeyHolds(ScriptedInputSource& input) : _input(&input) {}

    /// `holder` is one bit of the caller's choosing; KeyCode::None is ignored.
    void Hold(KeyCode key, std::uint8_t holder, bool down) {
        const auto i = static_cast<std::size_t>(key);
        if (key == KeyCode::None || i >= KeyCodeCount)
            return;
        const std::uint8_t before = _holders[i];
        const auto after = static_cast<std::uint8_t>(
            down ? before | holder : before & ~static_cast<unsigned>(holder));
        _holders[i] = after;
        if (before == 0 && after != 0)
            _input->PressKey(key);
        else if (before != 0 && after == 0)
            _input->ReleaseKey(key);
    }

    /// Lets go of every key held, whoever held it.
    void ReleaseAll() {
        for (std::size_t i = 0; i < KeyCodeCount; ++i) {
            if (_holders[i] != 0) {
                _holders[i] = 0;
                _input->ReleaseKey(static_cast<KeyCode>(i));
            }
        }
    }

private:
    ScriptedInputSource* _input;
    std::array<std::uint8_t, KeyCodeCount> _holders{};
};

}  // namespace engine
