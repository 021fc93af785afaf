// A screen of a set size: the headless runner and tests use it as it is, the desktop front end
// resizes it with its window.
#pragma once

#include "platform/render/IScreen.h"

namespace engine {

class FixedScreen final : public IScreen {
public:
    /// A screen with no insets (safe area = whole screen); sides below 1 are refused with
    /// std::invalid_argument.
    FixedScreen(int width = 1080, int height = 1920, float dpi = 440.0f);

    int Width() const override { return _width; }
    int Height() const override { return _height; }
    float Dpi() const override { return _dpi; }
    Rect SafeArea() const override { return _safeArea; }

    /// New size; the safe area becomes the whole screen again.
    void Resize(int width, int height);
    void SetDpi(float dpi) { _dpi = dpi; }
    /// Insets the safe area; it must lie inside the screen (std::invalid_argument otherwise).
    void SetSafeArea(const Rect& safeArea);

private:
    int _width;
    int _height;
    float _dpi;
    Rect _safeArea;
};

}  // namespace engine
