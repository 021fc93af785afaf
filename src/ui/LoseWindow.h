// The end-of-level window of the lose window: shown when the character dies; its retry button
// closes it, and the interface manager then reloads the level.
#pragma once

#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"
#include "ui/ButtonUI.h"
#include "ui/WindowImpl.h"

namespace KOZ::PrototypeTemplate {

class LoseWindow : public WindowImpl {
public:
    /// Binds the button to NextLevel and hides the panel and the button.
    void Init() override;
    /// The button's click action: closes the window.
    void NextLevel();

    engine::RectTransform& LoseRect() const { return *_loseRect; }
    ButtonUI& RetryButton() const { return *_retryButton; }

    // Authored references.
    void SetLoseRect(engine::RectTransform& rect) { _loseRect = rect; }
    void SetRetryButton(ButtonUI& button) { _retryButton = button; }

protected:
    void OpenInternal() override;
    void CloseInternal() override;

private:
    engine::Ref<engine::RectTransform> _loseRect;
    engine::Ref<ButtonUI> _retryButton;
};

}  // namespace KOZ::PrototypeTemplate
