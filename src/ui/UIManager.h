// The game's interface manager: owns the five windows (level progress, in-game, tutorial, win,
// lose), opens and closes them at the moments of the level flow and tells the flow when the win
// or the lose window has finished closing.
#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace KOZ::PrototypeTemplate {
class ILevel;
class IWindow;
class LevelWindow;
class LoseWindow;
class WinWindow;
}  // namespace KOZ::PrototypeTemplate
class InGameWindow;
class TutorialWindow;

class UIManager : public engine::Component {
public:
    /// Initializes the win, lose, tutorial and in-game windows (all end Closed) and starts
    /// listening to the end-of-level windows. The level window waits for InitLevelUI.
    void Init();
    /// The level window shows `level` and opens; a null level is refused ("Object is null").
    void InitLevelUI(KOZ::PrototypeTemplate::ILevel* level);
    void InitLevelUI(KOZ::PrototypeTemplate::ILevel& level) { InitLevelUI(&level); }
    /// Opens the level, in-game and tutorial windows (each only if Closed).
    void LoadLevel();
    /// The first hold of the screen in a level: the tutorial closes.
    void OnFirstLevelInput();
    /// Closes the level and in-game windows and opens the win window.
    void Win();
    /// Closes the level and in-game windows and opens the lose window.
    void Lose();
    /// Handlers of the end-of-level windows: only Closed reaches the flow
    /// (FlowManager::OnWinWindowClosed / OnLoseWindowClosed through the game root).
    void OnWinWindowClosed(KOZ::PrototypeTemplate::IWindow& window);
    void OnLoseWindowClosed(KOZ::PrototypeTemplate::IWindow& window);

    KOZ::PrototypeTemplate::WinWindow& GetWinWindow() const;
    KOZ::PrototypeTemplate::LoseWindow& GetLoseWindow() const;
    KOZ::PrototypeTemplate::LevelWindow& GetLevelWindow() const;
    TutorialWindow& GetTutorialWindow() const;
    InGameWindow& GetInGameWindow() const;

    // Authored references.
    void SetWinWindow(KOZ::PrototypeTemplate::WinWindow& window);
    void SetLoseWindow(KOZ::PrototypeTemplate::LoseWindow& window);
    void SetLevelWindow(KOZ::PrototypeTemplate::LevelWindow& window);
    void SetTutorialWindow(TutorialWindow& window);
    void SetInGameWindow(InGameWindow& window);

    /// Replaces the flow's steps after the win and the lose window have closed (tests, tools);
    /// an empty hook leaves the flow's step in place.
    void SetFlowHooks(std::function<void()> winWindowClosed,
                      std::function<void()> loseWindowClosed) {
        _winWindowClosedHook = std::move(winWindowClosed);
        _loseWindowClosedHook = std::move(loseWindowClosed);
    }

private:
    engine::Ref<KOZ::PrototypeTemplate::WinWindow> _winWindow;
    engine::Ref<KOZ::PrototypeTemplate::LoseWindow> _loseWindow;
    engine::Ref<KOZ::PrototypeTemplate::LevelWindow> _levelWindow;
    engine::Ref<TutorialWindow> _tutorialWindow;
    engine::Ref<InGameWindow> _inGameWindow;

    std::function<void()> _winWindowClosedHook;
    std::function<void()> _loseWindowClosedHook;
};
