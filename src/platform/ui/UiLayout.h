// Where interface rectangles land on screen, and the walk over the interface in draw order that
// the pointer hit test and the desktop renderer share. Screen space is pixels from the
// bottom-left corner, y up.
#pragma once

#include <glm/vec2.hpp>

#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/render/Rect.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace engine {

class Canvas;
class GameObject;
class IScreen;
class Scene;

/// An interface space: a rectangle in its own units and the map from those units to pixels
/// (pixel = Origin + Scale * unit).
struct UiFrame {
    Rect Local;
    glm::vec2 Origin{0.0f};
    glm::vec2 Scale{1.0f};

    /// Local mapped to pixels (min and max sorted, so mirrored scales stay valid rectangles).
    Rect ToScreen() const;
    /// The frame of a child rectangle placed by `layout` and scaled by `scale` about its pivot.
    UiFrame Child(const RectLayout& layout, const glm::vec2& scale) const;
    /// A root canvas's frame: the whole screen in units of 1 / scaleFactor pixels.
    static UiFrame ForScreen(const IScreen& screen, float scaleFactor);
};

/// The frame of an object in the interface: a root overlay canvas gives the screen, a
/// RectTransform places itself in its parent's frame, an object without one takes its parent's
/// frame; with no canvas above, the parent frame is the screen in pixels.
UiFrame UiFrameOf(const GameObject& object, const IScreen& screen);

/// A world-space canvas's own space: its rectangle around its pivot, in canvas units (its scale
/// is its Transform's, which the world matrix carries).
UiFrame WorldCanvasFrame(const GameObject& object);

/// One element met by the draw-order walk.
struct UiElement {
    GameObject& Object;
    /// Rectangle in pixels.
    Rect ScreenRect;
    /// Canvas groups down to and including this object.
    CanvasGroupState Group;
    const Canvas& RootCanvas;
};

namespace detail {
using UiVisitFn = void (*)(void* context, const UiElement& element);
void VisitUiInDrawOrder(const Scene& scene, const IScreen& screen, UiVisitFn fn, void* context);
/// Room in the walk's list of root canvases for `count` of them: each canvas made passes the
/// number alive, so that a walk never grows the list in play.
void ReserveUiRoots(std::size_t count);
}  // namespace detail

/// Calls fn(const UiElement&) for every active object under the enabled root overlay canvases of
/// the scene, back to front: canvases by ascending sorting order (then in the order enabled),
/// inside each a depth-first walk (parents before children, earlier siblings first). Subtrees
/// of disabled nested canvases are skipped. Allocates nothing in steady state.
template <typename Fn>
void VisitUiInDrawOrder(const Scene& scene, const IScreen& screen, Fn&& fn) {
    using F = std::remove_reference_t<Fn>;
    detail::VisitUiInDrawOrder(
        scene, screen,
        [](void* context, const UiElement& element) { (*static_cast<F*>(context))(element); },
        static_cast<void*>(&fn));
}

}  // namespace engine
