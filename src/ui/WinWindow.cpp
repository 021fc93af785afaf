/*
 * Animates a panel and its button through shared tween helpers and reports each end to the base
 * class when the tween completes, so the window stays Opening or Closing until then.
 */
#include "ui/WinWindow.h"

#include "platform/core/GameObject.h"
#include "ui/EndLevelWindowTweens.h"

namespace KOZ::PrototypeTemplate {

void WinWindow::Init() {
    WindowImpl::Init();
    // The button may call back after the window is gone, so the callback holds a Ref and checks it
    // at the click.
    const engine::Ref<WinWindow> self(this);
    _nextButton->Init([self] {
        if (WinWindow* window = self.Get())
            window->NextLevel();
    });
    EndLevelWindowTweens::SetUp(*_winRect, *_nextButton);
}

void WinWindow::NextLevel() {
    Close();
}

void WinWindow::OpenInternal() {
    const engine::Ref<WinWindow> self(this);
    EndLevelWindowTweens::Open(GetTweens(), &GetGameObject(), *_winRect, *_nextButton)
        .OnComplete([self] {
            if (WinWindow* window = self.Get())
                window->WindowOpened();
        });
}

void WinWindow::CloseInternal() {
    const engine::Ref<WinWindow> self(this);
    EndLevelWindowTweens::Close(GetTweens(), &GetGameObject(), *_winRect, *_nextButton)
        .OnComplete([self] {
            if (WinWindow* window = self.Get())
                window->WindowClosed();
        });
}

}  // namespace KOZ::PrototypeTemplate
