/*
 * Holds a screen size and safe area set by code, keeping the size at least 1x1 and checking each
 * safe area against it.
 */
#include "platform/render/FixedScreen.h"

#include <stdexcept>
#include <string>

namespace engine {

FixedScreen::FixedScreen(int width, int height, float dpi) : _width(1), _height(1), _dpi(dpi) {
    Resize(width, height);
}

void FixedScreen::Resize(int width, int height) {
    if (width < 1 || height < 1) {
        throw std::invalid_argument("screen size must be at least 1x1, got " +
                                    std::to_string(width) + "x" + std::to_string(height));
    }
    _width = width;
    _height = height;
    // Every resize discards the earlier safe area, so a custom one must be set again afterwards.
    _safeArea = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
}

void FixedScreen::SetSafeArea(const Rect& safeArea) {
    // Touching the edge is allowed: on a 1080-pixel width, X 40 with Width 1040 passes and 1041
    // throws. NaN fails these comparisons, and a refused area leaves the old one in place.
    const bool inside = safeArea.X >= 0.0f && safeArea.Y >= 0.0f && safeArea.Width >= 0.0f &&
                        safeArea.Height >= 0.0f &&
                        safeArea.X + safeArea.Width <= static_cast<float>(_width) &&
                        safeArea.Y + safeArea.Height <= static_cast<float>(_height);
    if (!inside) {
        throw std::invalid_argument(
            "safe area (" + std::to_string(safeArea.X) + ", " + std::to_string(safeArea.Y) + ", " +
            std::to_string(safeArea.Width) + ", " + std::to_string(safeArea.Height) +
            ") is not inside the " + std::to_string(_width) + "x" + std::to_string(_height) +
            " screen");
    }
    _safeArea = safeArea;
}

}  // namespace engine
