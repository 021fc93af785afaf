// Where the game's screen lands in a window of any size: the largest rectangle of the screen's
// proportions, centred, with bars on the other sides, and the map from window points to the
// screen's pixels.
#pragma once

#include <glm/vec2.hpp>

namespace engine {

/// A rectangle of the window in pixels, from the bottom-left corner (as glViewport takes it).
struct Viewport {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;

    bool operator==(const Viewport&) const = default;
};

/// The largest rectangle of `screenWidth` : `screenHeight` proportions inside a window of this
/// size, centred; a window side below 1 gives an empty viewport.
Viewport FitLetterbox(int windowWidth, int windowHeight, int screenWidth, int screenHeight);

/// A window point (pixels from the top-left corner, as SDL reports them) as a point of the
/// game's screen (pixels from the bottom-left corner). Points on the bars are moved onto the
/// nearest edge of the screen, so a press there still lands on the screen.
glm::vec2 WindowToScreen(glm::vec2 windowPoint, int windowHeight, const Viewport& viewport,
                         glm::vec2 screenSize);

}  // namespace engine
