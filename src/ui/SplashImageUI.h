// The splash picture of the transition screen and the two alphas (0..255) it fades to: fully
// covering the screen, and at the end of the transition.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"

class SplashImageUI : public engine::Component {
public:
    engine::Image& SplashImage() const { return *_splashImage; }

    // Authored references and values.
    void SetSplashImage(engine::Image& image) { _splashImage = image; }

    /// Alpha, out of 255, when the splash covers the screen.
    int FullSplashAlpha = 255;
    /// Alpha, out of 255, the splash fades to before the window closes.
    int EndSplashAlpha = 0;

private:
    engine::Ref<engine::Image> _splashImage;
};
