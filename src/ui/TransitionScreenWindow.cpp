#include "ui/TransitionScreenWindow.h"

#include "platform/core/GameObject.h"
#include "platform/tween/Tweens.h"

namespace KOZ::PrototypeTemplate {

namespace {

float AlphaOf(int alpha255) {
    return static_cast<float>(alpha255) / 255.0f;
}

}  // namespace

void TransitionScreenWindow::OpenInternal() {
    engine::Tweens& tweens = GetTweens();
    const void* id = &GetGameObject();
    tweens.Kill(id);
    engine::Image& image = _splashImage->SplashImage();
    const engine::Ref<TransitionScreenWindow> self(this);
    const std::uint64_t opening = ++_openings;
    tweens.Fade(image, AlphaOf(_splashImage->FullSplashAlpha), _showSplashTime)
        .SetId(id)
        .OnComplete([self, id, opening] {
            TransitionScreenWindow* window = self.Get();
            if (window == nullptr)
                return;
            window->_onFullSplashScreen.Invoke();
            // A handler may have closed or destroyed the window, or closed it and opened it
            // again: the fade out belongs to this opening only.
            window = self.Get();
            if (window == nullptr || window->_openings != opening ||
                window->VisibilityStatus() != WindowVisibilityStatus::Opening)
                return;
            window->GetTweens()
                .Fade(window->_splashImage->SplashImage(),
                      AlphaOf(window->_splashImage->EndSplashAlpha), window->_hideSplashTime)
                .SetDelay(window->_fullScreenWaitTime)
                .SetId(id)
                .OnComplete([self] {
                    if (TransitionScreenWindow* w = self.Get())
                        w->Close();
                });
        });
}

void TransitionScreenWindow::CloseInternal() {
    // A close from outside during the sequence ends it here: no late full-cover event, and no
    // late Close that would cut short the next opening.
    GetTweens().Kill(&GetGameObject());
    WindowClosed();
    engine::Image& image = _splashImage->SplashImage();
    image.SetAlpha(0.0f);
    _onClosedSplashScreen.Invoke();
}

}  // namespace KOZ::PrototypeTemplate
