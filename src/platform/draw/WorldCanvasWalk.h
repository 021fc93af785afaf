// The walk over one world-space canvas's subtree (enemies' health bars): every active object
// with its rectangle in the canvas's own units and its canvas-group state, parents before
// children, as the overlay walk gives them on screen.
#pragma once

#include <type_traits>

#include "platform/render/Rect.h"
#include "platform/ui/CanvasGroup.h"

namespace engine {

class Canvas;
class GameObject;

struct WorldUiElement {
    GameObject& Object;
    /// Rectangle in the canvas's local units (its Transform places them in the world).
    Rect LocalRect;
    /// Interface units to canvas units (the scales of the rectangles on the way down).
    float Scale;
    CanvasGroupState Group;
};

namespace detail {
using WorldUiVisitFn = void (*)(void* context, const WorldUiElement& element);
void VisitWorldCanvas(const Canvas& canvas, WorldUiVisitFn fn, void* context);
}  // namespace detail

/// Calls fn(const WorldUiElement&) for the canvas's object and every active object below it;
/// subtrees of disabled nested canvases are skipped. Allocates nothing.
template <typename Fn>
void VisitWorldCanvas(const Canvas& canvas, Fn&& fn) {
    using F = std::remove_reference_t<Fn>;
    detail::VisitWorldCanvas(
        canvas,
        [](void* context, const WorldUiElement& element) { (*static_cast<F*>(context))(element); },
        static_cast<void*>(&fn));
}

}  // namespace engine
