// The animation shared by the win and lose windows: a panel that slides in from above and a
// button that pops up. Every tween carries the window's object as id, so the window cancels them
// all at once.
#pragma once

#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"
#include "ui/ButtonUI.h"

namespace engine {
class Tweens;
}

namespace KOZ::PrototypeTemplate::EndLevelWindowTweens {

/// Anchored y of the panel while the window is hidden.
inline constexpr float HiddenPanelY = 700.0f;
inline constexpr float OpenDuration = 0.35f;
inline constexpr float CloseDuration = 0.2f;

/// The hidden placement, set at once.
void SetUp(engine::RectTransform& panel, ButtonUI& button);
/// Cancels the window's tweens and starts the opening; returns the button's tween, whose end is
/// the end of the opening.
engine::Tween Open(engine::Tweens& tweens, const void* windowId, engine::RectTransform& panel,
                   ButtonUI& button);
/// Cancels the window's tweens and starts the closing; returns the button's tween.
engine::Tween Close(engine::Tweens& tweens, const void* windowId, engine::RectTransform& panel,
                    ButtonUI& button);

}  // namespace KOZ::PrototypeTemplate::EndLevelWindowTweens
