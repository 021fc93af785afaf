#include "ui/UIManager.h"

#include "game/FlowManager.h"
#include "game/GameManager.h"
#include "kits/basekit/utils/Precondition.h"
#include "ui/IWindow.h"

using KOZ::PrototypeTemplate::IWindow;
using KOZ::PrototypeTemplate::WindowVisibilityStatus;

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
