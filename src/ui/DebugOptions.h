// The game's options in the developer's debug panel: cheats that raise the template's debug
// hooks (win, lose, currency, level); the game's subscribers do the work.
#pragma once

#include <memory>
#include <string_view>

#include "platform/core/Event.h"
#include "platform/render/IDebugPanel.h"

namespace engine {
struct Platform;
}

class DebugOptions {
public:
    static constexpr const char* ContainerName = "DebugOptions";
    static constexpr const char* CheatsCategory = "Cheats";
    /// Step of the currency field's buttons.
    static constexpr int CurrencyStep = 100;

    /// Sender and property name.
    using PropertyChangedEvent = engine::Event<DebugOptions&, std::string_view>;

    /// The one instance; nullptr before OnStartup.
    static DebugOptions* Current();
    /// Once the first scene has loaded: a new instance becomes Current and its options are
    /// listed in the platform's debug panel (std::logic_error when the platform has none).
    static DebugOptions& OnStartup(engine::Platform& platform);

    /// Raises DebugOptionsEvents::OnWinLevel.
    void WinGame();
    /// Raises DebugOptionsEvents::OnLoseLevel.
    void LoseGame();
    /// The last currency value entered.
    int CurrencyCoins() const { return _currencyValue; }
    /// A value below 0 is ignored; otherwise kept and raised as OnCurrencyChanged.
    void SetCurrencyCoins(int value);
    /// The last level entered (counted from 1, as the player sees it).
    int Level() const { return _level; }
    /// A value below 0 is ignored; otherwise kept and raised as OnLevelChanged.
    void SetLevel(int value);

    /// Offered to the panel; none of the options raises it (the panel reads the fields again
    /// after each write).
    PropertyChangedEvent PropertyChanged;
    void OnPropertyChanged(std::string_view propertyName);

    /// The options as the panel lists them; they act on Current, whichever instance that is.
    static engine::DebugOptionContainer Container();

private:
    static std::unique_ptr<DebugOptions> s_current;

    int _currencyValue = 0;
    int _level = 0;
};
