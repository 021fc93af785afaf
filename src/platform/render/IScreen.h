// The screen service: size and density of the display and its safe area (the part not covered by
// notches and rounded corners), in pixels from the bottom-left corner.
#pragma once

#include "platform/render/Rect.h"

namespace engine {

class IScreen {
public:
    virtual ~IScreen() = default;
    /// Pixels across.
    virtual int Width() const = 0;
    /// Pixels up.
    virtual int Height() const = 0;
    /// Dots per inch; 0 when the display does not say.
    virtual float Dpi() const = 0;
    /// The safe area in pixels, inside 0..Width x 0..Height.
    virtual Rect SafeArea() const = 0;
};

}  // namespace engine
