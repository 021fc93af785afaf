// The transition screen: a splash picture that fades in until it covers the screen, holds, fades
// to its end alpha and closes the window by itself. It never reports Opened: its states run
// Closed, Opening, Closing, Closed.
#pragma once

#include <cstdint>

#include <glm/vec4.hpp>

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
    /// An authored colour kept for the scene's own hooks; the sequence itself fades the splash
    /// image's alpha and keeps its colour.
    const glm::vec4& BaseColor() const { return _baseColor; }
    void SetBaseColor(const glm::vec4& colour) { _baseColor = colour; }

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
    /// Openings so far: a step of an earlier opening's sequence knows it is stale.
    std::uint64_t _openings = 0;
    FullSplashScreen _onFullSplashScreen;
    ClosedSplashScreen _onClosedSplashScreen;
    glm::vec4 _baseColor{1.0f};
};

}  // namespace KOZ::PrototypeTemplate
