/*
 * Ties the retry button to the window's closing and leaves the motion to EndLevelWindowTweens,
 * whose completion reports Opened or Closed to the base window. Init has to run before the first
 * opening, since it binds the click and sets up the panel and the button.
 */
#include "ui/LoseWindow.h"

#include "platform/core/GameObject.h"
#include "ui/EndLevelWindowTweens.h"

namespace KOZ::PrototypeTemplate {

void LoseWindow::Init() {
    WindowImpl::Init();
    const engine::Ref<LoseWindow> self(this);
    _retryButton->Init([self] {
        if (LoseWindow* window = self.Get())
            window->NextLevel();
    });
    EndLevelWindowTweens::SetUp(*_loseRect, *_retryButton);
}

void LoseWindow::NextLevel() {
    Close();
}

void LoseWindow::OpenInternal() {
    const engine::Ref<LoseWindow> self(this);
    EndLevelWindowTweens::Open(GetTweens(), &GetGameObject(), *_loseRect, *_retryButton)
        .OnComplete([self] {
            // A completion that arrives after the window is destroyed finds an empty reference and
            // does nothing.
            if (LoseWindow* window = self.Get())
                window->WindowOpened();
        });
}

void LoseWindow::CloseInternal() {
    const engine::Ref<LoseWindow> self(this);
    EndLevelWindowTweens::Close(GetTweens(), &GetGameObject(), *_loseRect, *_retryButton)
        .OnComplete([self] {
            if (LoseWindow* window = self.Get())
                window->WindowClosed();
        });
}

}  // namespace KOZ::PrototypeTemplate
