// The transition screen: a splash picture that fades in until it covers the screen, holds, fades
// to its end alpha and closes the window by itself. It never reports Opened: its states run
// Closed, Opening, Closing, Closed.
#pragma once

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "ui/SplashImageUI.h"
#include "ui/WindowImpl.h"

namespace KOZ::PrototypeTemplate {

/// Raised once per opening when the splash covers the screen.
using FullSplashScreen = engine::Event<>;
/// Raised once per opening when the splash has been taken away.
using ClosedSplashScreen = engine::Event<>;

class TransitionScreenWindow : public WindowImpl {
public:
    FullSplashScreen& OnFullSplashScreen() { return _onFullSplashScreen; }
    ClosedSplashScreen& OnClosedSplashScreen() { return _onClosedSplashScreen; }

    SplashImageUI& GetSplashImage() const { return *_splashImage; }
    float FullScreenWaitTime() const { return _fullScreenWaitTime; }
    float ShowSplashTime() const { return _showSplashTime; }
    float HideSplashTime() const { return _hideSplashTime; }

    // Authored reference and timings (seconds).
    void SetSplashImage(SplashImageUI& splash) { _splashImage = splash; }
    /// Hold at full cover before the fade out starts.
    void SetFullScreenWaitTime(float seconds) { _fullScreenWaitTime = seconds; }
    /// Fade in to the full alpha.
    void SetShowSplashTime(float seconds) { _showSplashTime = seconds; }
    /// Fade out to the end alpha.
    void SetHideSplashTime(float seconds) { _hideSplashTime = seconds; }

protected:
    /// The splash sequence; its last fade closes the window.
    void OpenInternal() override;
    /// Hidden at once, the splash made transparent, then OnClosedSplashScreen.
    void CloseInternal() override;

private:
    engine::Ref<SplashImageUI> _splashImage;
    float _fullScreenWaitTime = 0.1f;
    float _showSplashTime = 1.0f;
    float _hideSplashTime = 1.0f;
    FullSplashScreen _onFullSplashScreen;
    ClosedSplashScreen _onClosedSplashScreen;
};

}  // namespace KOZ::PrototypeTemplate
