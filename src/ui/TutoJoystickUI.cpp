/*
 * Drives the hand with a single per-frame routine whose position depends on game time alone. The
 * routine's handle is the only state that changes: Show replaces it, and Hide does nothing while
 * it is empty.
 */
#include "ui/TutoJoystickUI.h"

#include <cmath>
#include <numbers>

#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace KOZ::PrototypeTemplate {

void TutoJoystickUI::Show() {
    // A second Show would otherwise leave the first motion running past the next Hide.
    if (_moveRoutine)
        StopRoutine(_moveRoutine);
    _moveRoutine = StartRoutine(MoveRoutine());
    _trail->Show();
}

void TutoJoystickUI::Hide() {
    if (!_moveRoutine)
        return;
    StopRoutine(_moveRoutine);
    // Cleared so that a second Hide returns at its guard.
    _moveRoutine = {};
    _trail->Hide();
}

glm::vec2 TutoJoystickUI::PositionAt(double gameTime) const {
    const double t = gameTime * std::numbers::pi * static_cast<double>(_speed);
    const double sin = std::sin(t);
    const double cos = std::cos(t);
    // With radius 200, t = 0 gives (200, 0); at t = pi / 2 the cosine is 0, so the hand is at the
    // centre crossing.
    const double scale = static_cast<double>(_radius) / (1.0 + sin * sin);
    return {static_cast<float>(scale * cos), static_cast<float>(scale * sin * cos)};
}

bool TutoJoystickUI::IsMoving() const {
    return _moveRoutine && GetWorld().Routines().IsAlive(_moveRoutine);
}

engine::Routine TutoJoystickUI::MoveRoutine() {
    for (;;) {
        _rect->SetAnchoredPosition(PositionAt(GetTime().timeAsDouble()));
        co_await engine::NextFrame{};
    }
}

}  // namespace KOZ::PrototypeTemplate
