// The game's options in the developer's debug panel: cheats that raise the template's debug
// hooks (win, lose, currency, level), whose subscribers in the game do the work, and the reset,
// which wipes the saved data itself and restarts the game from its first scene.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "platform/core/Event.h"
#include "platform/render/IDebugPanel.h"

namespace engine {
struct Platform;
}

/// A reset that refused to start (its data folder is missing or must not be wiped); nothing was
/// deleted.
class ResetRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DebugOptions {
public:
    static constexpr const char* ContainerName = "DebugOptions";
    static constexpr const char* CheatsCategory = "Cheats";
    static constexpr const char* DebugCategory = "Debug";
    /// Step of the currency field's buttons.
    static constexpr int CurrencyStep = 100;

    /// Sender and property name.
    using PropertyChangedEvent = engine::Event<DebugOptions&, std::string_view>;

    DebugOptions();
    ~DebugOptions();
    DebugOptions(const DebugOptions&) = delete;
    DebugOptions& operator=(const DebugOptions&) = delete;

    /// The one instance; nullptr before OnStartup and after engine::StaticState::ResetAll (the
    /// services it reaches go with the application).
    static DebugOptions* Current();
    /// Once the first scene has loaded: a new instance becomes Current and its options are
    /// listed in the platform's debug panel (std::logic_error when the platform has none). The
    /// platform's services must outlive the instance. A reset does not call it again: the
    /// options and the panel's containers outlive the restart.
    static DebugOptions& OnStartup(engine::Platform& platform);
    /// Drops the instance (engine::StaticState::ResetAll does it).
    static void ClearCurrent();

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

    /// Wipes the saved state and restarts the game, in this order: the preferences deleted and
    /// saved; every folder inside the persistent data folder removed with its contents; every
    /// file directly inside it removed; OnReset raised; the debug panel destroyed; the template
    /// graph destroyed; the first scene reloaded (at the next frame boundary). Symbolic links
    /// are removed, never followed. An entry that cannot be removed stops the reset there with a
    /// std::filesystem::filesystem_error naming it (nothing after that step runs). Throws
    /// ResetRefused, before anything is deleted, when the data folder path is empty or not
    /// a folder, and std::logic_error when a service it needs is missing.
    void Reset();
    /// Steps 2 and 3 of Reset on `folder`: its sub-folders (with their contents), then its files
    /// and links, each in name order; the folder itself stays.
    static void WipeFolder(const std::filesystem::path& folder);
    /// Why a folder may not be wiped (a file system's root, the home folder, a folder holding
    /// the working folder), or nullptr.
    static const char* GuardedFolder(const std::filesystem::path& folder);
    /// Removes one entry, setting the error as std::filesystem::remove does.
    using RemoveFunction = std::function<void(const std::filesystem::path&, std::error_code&)>;
    /// Replaces the removal of each entry (null: the file system's own), so that a test run as
    /// root can see an entry that will not go; static state resets put it back.
    static void SetRemoveForTesting(RemoveFunction remove);

    /// Offered to the panel; none of the options raises it (the panel reads the fields again
    /// after each write).
    PropertyChangedEvent PropertyChanged;
    void OnPropertyChanged(std::string_view propertyName);

    /// The options as the panel lists them; they act on Current, whichever instance that is.
    static engine::DebugOptionContainer Container();

private:
    static std::unique_ptr<DebugOptions> s_current;

    /// The services the reset uses (a copy of the application's non-owning pointers).
    std::unique_ptr<engine::Platform> _platform;
    int _currencyValue = 0;
    int _level = 0;
};
