// The root of an interface tree: its rectangle is the screen (in interface units, which the
// scaler maps to pixels) and it is drawn, and hit, while the component is enabled.
#pragma once

#include <cstddef>

#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/render/ActiveSet.h"

namespace engine {

class IScreen;

class Canvas : public Component {
public:
    enum class Mode {
        ScreenSpaceOverlay,  ///< over everything, rectangle = screen
        WorldSpace,          ///< a plane in the scene (health bars); not hit by the pointer
    };
    enum class Scaling {
        ConstantPixelSize,    ///< one unit = ScaleFactor pixels
        ScaleWithScreenSize,  ///< units fit ReferenceResolution, matched by MatchWidthOrHeight
    };

    Mode RenderMode() const { return _mode; }
    void SetRenderMode(Mode mode) { _mode = mode; }
    /// Canvases draw in ascending order; the last drawn is on top.
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }

    Scaling ScaleMode() const { return _scaling; }
    void SetScaleMode(Scaling mode) { _scaling = mode; }
    /// Pixels per unit with ConstantPixelSize.
    float ConstantScaleFactor() const { return _constantScale; }
    void SetConstantScaleFactor(float factor) { _constantScale = factor; }
    const glm::vec2& ReferenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(const glm::vec2& resolution) { _referenceResolution = resolution; }
    /// 0 fits the width, 1 the height, in between a geometric blend.
    float MatchWidthOrHeight() const { return _match; }
    void SetMatchWidthOrHeight(float match) { _match = match; }

    /// Pixels per interface unit on this screen.
    float ScaleFactor(const IScreen& screen) const;
    /// True when no Canvas sits above this one.
    bool IsRootCanvas() const;

    /// Calls fn(Canvas&) for every enabled canvas on an active object of the scene, in the order
    /// they were enabled.
    template <typename Fn>
    static void ForEachEnabled(const Scene& scene, Fn&& fn);

    Canvas();
    ~Canvas() override;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void OnEnable() override;
    void OnDisable() override;

private:
    static std::size_t& LiveCount();

    Mode _mode = Mode::ScreenSpaceOverlay;
    int _sortingOrder = 0;
    Scaling _scaling = Scaling::ConstantPixelSize;
    float _constantScale = 1.0f;
    glm::vec2 _referenceResolution{1080.0f, 1920.0f};
    float _match = 0.0f;

    static ActiveSet<Canvas>& EnabledSet();
};

template <typename Fn>
void Canvas::ForEachEnabled(const Scene& scene, Fn&& fn) {
    EnabledSet().ForEach(scene, fn);
}

}  // namespace engine
