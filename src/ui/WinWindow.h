// The end-of-level window of the win window: shown when the level's end is reached; its next button
// closes it, and the interface manager then moves the game to the next level.
#pragma once

#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"
#include "ui/ButtonUI.h"
#include "ui/WindowImpl.h"

namespace KOZ::PrototypeTemplate {

class WinWindow : public WindowImpl {
public:
    /// Binds the button to NextLevel and hides the panel and the button.
    void Init() override;
    /// The button's click action: closes the window.
    void NextLevel();

    engine::RectTransform& WinRect() const { return *_winRect; }
    ButtonUI& NextButton() const { return *_nextButton; }

    // Authored references.
    void SetWinRect(engine::RectTransform& rect) { _winRect = rect; }
    void SetNextButton(ButtonUI& button) { _nextButton = button; }

protected:
    void OpenInternal() override;
    void CloseInternal() override;

private:
    engine::Ref<engine::RectTransform> _winRect;
    engine::Ref<ButtonUI> _nextButton;
};

}  // namespace KOZ::PrototypeTemplate
