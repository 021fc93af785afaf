// The debug hooks that the debug options panel raises (win, lose, currency, level, reset). A
// static table so that any part of the game can subscribe without knowing the panel.
#pragma once

#include "platform/core/Event.h"

namespace KOZ::PrototypeTemplate {

class DebugOptionsEvents {
public:
    /// The panel's reset action.
    using Reset = engine::Event<>;
    /// The panel's win action.
    using WinLevel = engine::Event<>;
    /// The panel's lose action.
    using LoseLevel = engine::Event<>;
    /// A currency value of 0 or more entered in the panel (currencyValue).
    using OverrideCurrency = engine::Event<int>;
    /// A level of 0 or more entered in the panel, counted from 1 (levelValue).
    using OverrideLevel = engine::Event<int>;

    static Reset OnReset;
    static WinLevel OnWinLevel;
    static LoseLevel OnLoseLevel;
    static OverrideCurrency OnCurrencyChanged;
    static OverrideLevel OnLevelChanged;

    /// Name of the registered reset in engine::StaticState (runs at every scene load, since the
    /// subscribers are scene components).
    static constexpr const char* StaticStateName = "DebugOptionsEvents";
    /// Drops every subscription of the five hooks.
    static void ClearAll();

    DebugOptionsEvents() = delete;
};

}  // namespace KOZ::PrototypeTemplate
