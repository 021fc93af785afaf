/*
 * Turns the moments of a level into Open and Close calls on five windows, held as references set
 * from outside. Init has to run before the others, since it sets up four of the windows and
 * subscribes to two; InitLevelUI then gives the level window its level. The end of a win or lose
 * screen comes back later as a status event, which goes on to a hook if one is set and to the flow
 * otherwise.
 */
#include "ui/UIManager.h"

#include "game/FlowManager.h"
#include "game/GameManager.h"
#include "kits/basekit/utils/Precondition.h"
#include "ui/IWindow.h"
#include "ui/InGameWindow.h"
#include "ui/LevelWindow.h"
#include "ui/LoseWindow.h"
#include "ui/TutorialWindow.h"
#include "ui/WinWindow.h"

using KOZ::PrototypeTemplate::IWindow;
using KOZ::PrototypeTemplate::LevelWindow;
using KOZ::PrototypeTemplate::LoseWindow;
using KOZ::PrototypeTemplate::WindowVisibilityStatus;
using KOZ::PrototypeTemplate::WinWindow;

// The windows stay out of the header, which most of the game includes.
WinWindow& UIManager::GetWinWindow() const {
    return *_winWindow;
}
LoseWindow& UIManager::GetLoseWindow() const {
    return *_loseWindow;
}
LevelWindow& UIManager::GetLevelWindow() const {
    return *_levelWindow;
}
TutorialWindow& UIManager::GetTutorialWindow() const {
    return *_tutorialWindow;
}
InGameWindow& UIManager::GetInGameWindow() const {
    return *_inGameWindow;
}

void UIManager::SetWinWindow(WinWindow& window) {
    _winWindow = window;
}
void UIManager::SetLoseWindow(LoseWindow& window) {
    _loseWindow = window;
}
void UIManager::SetLevelWindow(LevelWindow& window) {
    _levelWindow = window;
}
void UIManager::SetTutorialWindow(TutorialWindow& window) {
    _tutorialWindow = window;
}
void UIManager::SetInGameWindow(InGameWindow& window) {
    _inGameWindow = window;
}

void UIManager::Init() {
    // Each handler is added after its window's Init, so the initial Closed does not reach the
    // flow.
    _winWindow->Init();
    _winWindow->OnVisibilityStatusChanged().Add(this, &UIManager::OnWinWindowClosed);
    _loseWindow->Init();
    _loseWindow->OnVisibilityStatusChanged().Add(this, &UIManager::OnLoseWindowClosed);
    _tutorialWindow->Init();
    _tutorialWindow->Close();
    _inGameWindow->Init();
    _inGameWindow->Close();
}

void UIManager::InitLevelUI(KOZ::PrototypeTemplate::ILevel* level) {
    // Checked first, so a refused level leaves the level window as it was.
    KOZ::Kit::BaseKit::Utils::Precondition::CheckNotNull(level);
    _levelWindow->Init(level);
    _levelWindow->Open();
}

void UIManager::LoadLevel() {
    _levelWindow->Open();
    _inGameWindow->Open();
    _tutorialWindow->Open();
}

void UIManager::OnFirstLevelInput() {
    _tutorialWindow->Close();
}

// Nothing here waits for the two closings to finish before the win window starts to open. The
// tutorial window is not touched; OnFirstLevelInput is what closes it.
void UIManager::Win() {
    _levelWindow->Close();
    _inGameWindow->Close();
    _winWindow->Open();
}

void UIManager::Lose() {
    _levelWindow->Close();
    _inGameWindow->Close();
    _loseWindow->Open();
}

void UIManager::OnWinWindowClosed(IWindow& window) {
    // The event fires on each status change, so a full showing calls this for Opening, Opened,
    // Closing and Closed, and only the last gets through.
    if (window.VisibilityStatus() != WindowVisibilityStatus::Closed)
        return;
    if (_winWindowClosedHook)
        _winWindowClosedHook();
    else
        GameManager::FlowManager().OnWinWindowClosed();
}

void UIManager::OnLoseWindowClosed(IWindow& window) {
    if (window.VisibilityStatus() != WindowVisibilityStatus::Closed)
        return;
    if (_loseWindowClosedHook)
        _loseWindowClosedHook();
    else
        GameManager::FlowManager().OnLoseWindowClosed();
}
