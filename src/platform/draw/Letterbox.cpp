/*
 * Fits a screen of fixed proportions into a window and maps window points back onto that screen.
 * FitLetterbox yields the viewport that WindowToScreen then takes, together with the same window
 * height, since the flip from top-down to bottom-up rows depends on it.
 */
#include "platform/draw/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {

Viewport FitLetterbox(int windowWidth, int windowHeight, int screenWidth, int screenHeight) {
    if (windowWidth < 1 || windowHeight < 1 || screenWidth < 1 || screenHeight < 1)
        return {};
    // Compare in 64 bits: window x screen sides can pass the int range.
    const long long wide = static_cast<long long>(windowWidth) * screenHeight;
    // Cross-multiplying compares the two aspect ratios without division. A 1920 x 1200 window with
    // a 1920 x 1080 screen gives 2073600 against 2304000, so the width fills, the height becomes
    // 1080 and Y is 60.
    const long long tall = static_cast<long long>(windowHeight) * screenWidth;
    Viewport v;
    if (wide > tall) {
        // Too wide: bars left and right.
        v.Height = windowHeight;
        v.Width = static_cast<int>(
            std::lround(static_cast<double>(windowHeight) * screenWidth / screenHeight));
    } else {
        v.Width = windowWidth;
        v.Height = static_cast<int>(
            std::lround(static_cast<double>(windowWidth) * screenHeight / screenWidth));
    }
    // Extreme proportions can round a side to 0: a 1000 x 1 screen in a 100 x 100 window gives a
    // height of 0.1, which is raised to 1.
    v.Width = std::clamp(v.Width, 1, windowWidth);
    v.Height = std::clamp(v.Height, 1, windowHeight);
    v.X = (windowWidth - v.Width) / 2;
    v.Y = (windowHeight - v.Height) / 2;
    return v;
}

glm::vec2 WindowToScreen(glm::vec2 windowPoint, int windowHeight, const Viewport& viewport,
                         glm::vec2 screenSize) {
    if (viewport.Width < 1 || viewport.Height < 1)
        return glm::vec2(0.0f);
    // Window rows count down from the top; the viewport's from the bottom.
    const float fromBottom = static_cast<float>(windowHeight) - windowPoint.y;
    const float u =
        (windowPoint.x - static_cast<float>(viewport.X)) / static_cast<float>(viewport.Width);
    const float v =
        (fromBottom - static_cast<float>(viewport.Y)) / static_cast<float>(viewport.Height);
    return {std::clamp(u, 0.0f, 1.0f) * screenSize.x, std::clamp(v, 0.0f, 1.0f) * screenSize.y};
}

}  // namespace engine
