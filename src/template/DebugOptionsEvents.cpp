/*
 * Defines five static hooks and registers ClearAll with Scene lifetime during static
 * initialization, so subscriptions do not carry over from one scene to the next and a component
 * has to subscribe again after each load.
 */
#include "template/DebugOptionsEvents.h"

#include "platform/core/StaticState.h"

namespace KOZ::PrototypeTemplate {

DebugOptionsEvents::Reset DebugOptionsEvents::OnReset;
DebugOptionsEvents::WinLevel DebugOptionsEvents::OnWinLevel;
DebugOptionsEvents::LoseLevel DebugOptionsEvents::OnLoseLevel;
DebugOptionsEvents::OverrideCurrency DebugOptionsEvents::OnCurrencyChanged;
DebugOptionsEvents::OverrideLevel DebugOptionsEvents::OnLevelChanged;

// A hook added to the class needs its Clear here too, or its subscribers outlive their scene.
void DebugOptionsEvents::ClearAll() {
    OnReset.Clear();
    OnWinLevel.Clear();
    OnLoseLevel.Clear();
    OnCurrencyChanged.Clear();
    OnLevelChanged.Clear();
}

namespace {

// Defined after the events so they exist when a reset could first run.
[[maybe_unused]] const bool registered = engine::StaticState::Register(
    DebugOptionsEvents::StaticStateName, [] { DebugOptionsEvents::ClearAll(); },
    engine::StaticLifetime::Scene);

}  // namespace

}  // namespace KOZ::PrototypeTemplate
