// The interface placement of an object, kept beside its Transform: anchors in the parent's
// rectangle, position of the pivot relative to the anchors, size beyond the anchors, and the
// pivot. Scale is the Transform's local scale (x, y), so scale tweens work on both.
#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/render/Rect.h"

namespace engine {

class IScreen;

/// The placement values of a rectangle, without a scene (the layout math works on these).
struct RectLayout {
    /// Lower-left and upper-right anchors as fractions of the parent's rectangle.
    glm::vec2 AnchorMin{0.5f, 0.5f};
    glm::vec2 AnchorMax{0.5f, 0.5f};
    /// Pivot position relative to the anchor reference point, in interface units.
    glm::vec2 AnchoredPosition{0.0f};
    /// Size beyond the distance between the anchors, in interface units.
    glm::vec2 SizeDelta{100.0f, 100.0f};
    /// Pivot as a fraction of the rectangle's own size.
    glm::vec2 Pivot{0.5f, 0.5f};
};

/// The rectangle of a layout inside its parent's rectangle (same space, unscaled).
Rect LayoutInParent(const RectLayout& layout, const Rect& parentRect);

class RectTransform : public Component {
public:
    const RectLayout& Layout() const { return _layout; }
    void SetLayout(const RectLayout& layout) { _layout = layout; }

    const glm::vec2& AnchorMin() const { return _layout.AnchorMin; }
    void SetAnchorMin(const glm::vec2& v) { _layout.AnchorMin = v; }
    const glm::vec2& AnchorMax() const { return _layout.AnchorMax; }
    void SetAnchorMax(const glm::vec2& v) { _layout.AnchorMax = v; }
    const glm::vec2& AnchoredPosition() const { return _layout.AnchoredPosition; }
    void SetAnchoredPosition(const glm::vec2& v) { _layout.AnchoredPosition = v; }
    void SetAnchoredPositionX(float x) { _layout.AnchoredPosition.x = x; }
    void SetAnchoredPositionY(float y) { _layout.AnchoredPosition.y = y; }
    const glm::vec2& SizeDelta() const { return _layout.SizeDelta; }
    void SetSizeDelta(const glm::vec2& v) { _layout.SizeDelta = v; }
    const glm::vec2& Pivot() const { return _layout.Pivot; }
    void SetPivot(const glm::vec2& v) { _layout.Pivot = v; }
    /// The Transform's local scale in x and y.
    glm::vec2 LocalScale() const;
    void SetLocalScale(const glm::vec2& scale);

    /// The nearest RectTransform above this one, or nullptr (a root).
    RectTransform* ParentRect() const;
    /// The rectangle on screen, in pixels from the bottom-left corner, through every parent
    /// rectangle and scale up to the root canvas (whose rectangle is the screen).
    Rect ScreenRect(const IScreen& screen) const;
    /// Same, with the platform's screen (std::logic_error when it has none).
    Rect ScreenRect() const;

private:
    RectLayout _layout;
};

}  // namespace engine
