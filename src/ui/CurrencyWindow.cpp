/*
 * Slides the currency widget sideways and tells the base window when a slide has ended. Both
 * directions tag their tween with the game object as id, so starting one cancels the other.
 */
#include "ui/CurrencyWindow.h"

#include "kits/basekit/utils/Precondition.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tweens.h"
#include "template/ICurrency.h"

namespace KOZ::PrototypeTemplate {

void CurrencyWindow::Init(ICurrency* currency) {
    Kit::BaseKit::Utils::Precondition::CheckNotNull(currency);
    WindowImpl::Init();
    _currency = currency;
    _currencyUI->Init(currency);
    // Set at once, so the first opening slides from 350 to 0; after a finished closing, the next
    // one starts at 300.
    _currencyUI->Rect().SetAnchoredPositionX(StartX);
}

void CurrencyWindow::OpenInternal() {
    engine::Tweens& tweens = GetTweens();
    const void* id = &GetGameObject();
    // A closing still under way must not finish after this opening.
    tweens.Kill(id);
    // The callback holds a Ref instead of `this`, so a window destroyed during the slide is not
    // called.
    const engine::Ref<CurrencyWindow> self(this);
    tweens.AnchorPosX(_currencyUI->Rect(), 0.0f, OpenDuration).SetId(id).OnComplete([self] {
        if (CurrencyWindow* window = self.Get())
            window->WindowOpened();
    });
}

void CurrencyWindow::CloseInternal() {
    engine::Tweens& tweens = GetTweens();
    const void* id = &GetGameObject();
    tweens.Kill(id);
    const engine::Ref<CurrencyWindow> self(this);
    tweens.AnchorPosX(_currencyUI->Rect(), ClosedX, CloseDuration).SetId(id).OnComplete([self] {
        if (CurrencyWindow* window = self.Get())
            window->WindowClosed();
    });
}

}  // namespace KOZ::PrototypeTemplate
