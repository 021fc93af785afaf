/*
 * Turns anchored layouts into pixel rectangles and walks the interface in draw order. A frame
 * pairs a rectangle in local units with a map to pixels, and Child derives one frame from its
 * parent's, so offsets and scales accumulate downwards. UiFrameOf climbs the ancestors to get the
 * frame of a single object, while the walk carries frame and group state down the tree and hands
 * both to the visitor. Outermost walks share one static list of roots.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>

#include <glm/common.hpp>

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/IScreen.h"
#include "platform/ui/Canvas.h"

namespace engine {

Rect LayoutInParent(const RectLayout& layout, const Rect& parentRect) {
    const glm::vec2 parentMin = parentRect.Min();
    const glm::vec2 parentSize = parentRect.Size();
    const glm::vec2 anchorMin = parentMin + layout.AnchorMin * parentSize;
    const glm::vec2 anchorMax = parentMin + layout.AnchorMax * parentSize;
    // With equal anchors SizeDelta is the whole size. Stretched over a parent 0..200 wide (anchors
    // 0 and 1), a SizeDelta of -20 gives 180; with pivot 0.5 and no offset, the rectangle then
    // spans 10..190.
    const glm::vec2 size = (anchorMax - anchorMin) + layout.SizeDelta;
    // The anchored position is measured from the point between the anchors that the pivot marks.
    const glm::vec2 reference = anchorMin + (anchorMax - anchorMin) * layout.Pivot;
    const glm::vec2 pivotPoint = reference + layout.AnchoredPosition;
    const glm::vec2 min = pivotPoint - layout.Pivot * size;
    return {min.x, min.y, size.x, size.y};
}

Rect UiFrame::ToScreen() const {
    const glm::vec2 a = Origin + Scale * Local.Min();
    const glm::vec2 b = Origin + Scale * Local.Max();
    return Rect::FromMinMax(glm::min(a, b), glm::max(a, b));
}

UiFrame UiFrame::Child(const RectLayout& layout, const glm::vec2& scale) const {
    const Rect local = LayoutInParent(layout, Local);
    const glm::vec2 pivotPoint = local.Min() + layout.Pivot * local.Size();
    UiFrame child;
    child.Local = local;
    // Local stays in the parent's units, so the scale goes into the map, and this shift holds the
    // pivot still. With pivot point 50, scale 2 and an identity parent, the origin is -50 and 50
    // still maps to -50 + 2 * 50 = 50.
    child.Origin = Origin + Scale * (pivotPoint * (glm::vec2(1.0f) - scale));
    child.Scale = Scale * scale;
    return child;
}

UiFrame UiFrame::ForScreen(const IScreen& screen, float scaleFactor) {
    // A factor of zero or below would break the division, so it counts as 1. At factor 2 a screen
    // 1080 pixels wide is 540 units.
    const float f = scaleFactor > 0.0f ? scaleFactor : 1.0f;
    UiFrame frame;
    frame.Local = {0.0f, 0.0f, static_cast<float>(screen.Width()) / f,
                   static_cast<float>(screen.Height()) / f};
    frame.Scale = glm::vec2(f);
    return frame;
}

UiFrame WorldCanvasFrame(const GameObject& object) {
    UiFrame frame;
    if (const auto* rt = object.GetComponent<RectTransform>()) {
        RectLayout layout = rt->Layout();
        // There is no parent rectangle to stretch over, so the anchors collapse and the pivot
        // lands on zero: size 100 with pivot 0.5 spans -50..50.
        layout.AnchorMin = layout.AnchorMax = glm::vec2(0.0f);
        layout.AnchoredPosition = glm::vec2(0.0f);
        frame.Local = LayoutInParent(layout, Rect{});
    }
    return frame;
}

namespace {

const Canvas* RootCanvasOn(const GameObject& object) {
    const Canvas* canvas = object.GetComponent<Canvas>();
    return canvas != nullptr && canvas->IsRootCanvas() ? canvas : nullptr;
}

}  // namespace

UiFrame UiFrameOf(const GameObject& object, const IScreen& screen) {
    // A root canvas ends the climb. In overlay mode its own RectTransform is not consulted,
    // because the screen takes its place.
    if (const Canvas* canvas = RootCanvasOn(object)) {
        if (canvas->RenderMode() == Canvas::Mode::WorldSpace)
            return WorldCanvasFrame(object);
        return UiFrame::ForScreen(screen, canvas->ScaleFactor(screen));
    }
    const Transform* parent = object.GetTransform().Parent();
    const UiFrame parentFrame = parent != nullptr ? UiFrameOf(parent->GetGameObject(), screen)
                                                  : UiFrame::ForScreen(screen, 1.0f);
    const auto* rt = object.GetComponent<RectTransform>();
    if (rt == nullptr)
        return parentFrame;
    return parentFrame.Child(rt->Layout(), rt->LocalScale());
}

namespace detail {

namespace {

struct Walk {
    const IScreen& Screen;
    UiVisitFn Fn;
    void* Context;
    const Canvas* Root;

    void Visit(GameObject& object, const UiFrame& frame, const CanvasGroupState& group) const {
        // Returning here prunes the whole subtree, since children are reached only through their
        // parent's visit.
        if (!object.ActiveInHierarchy())
            return;
        if (object.GetComponent<Canvas>() != nullptr) {
            const Canvas* nested = object.GetComponent<Canvas>();
            // The root is exempt because it was checked when the list was built.
            if (nested != Root && !nested->Enabled())
                return;
        }
        CanvasGroupState state = group;
        // Read in place: a walk that meets its first group allocates nothing.
        object.ForEachComponent<CanvasGroup>([&state](const CanvasGroup& g) {
            if (g.Enabled())
                state = state.Then(g);
        });
        Fn(Context, UiElement{object, frame.ToScreen(), state, *Root});
        for (Transform* child : object.GetTransform().Children()) {
            GameObject& childObject = child->GetGameObject();
            const auto* rt = childObject.GetComponent<RectTransform>();
            Visit(childObject, rt != nullptr ? frame.Child(rt->Layout(), rt->LocalScale()) : frame,
                  state);
        }
    }
};

std::vector<Canvas*>& ScratchRoots() {
    static std::vector<Canvas*> roots;
    return roots;
}

}  // namespace

void ReserveUiRoots(std::size_t count) {
    std::vector<Canvas*>& roots = ScratchRoots();
    // At least doubles the room, so canvases made one by one seldom reallocate: capacity 4 and
    // count 5 reserve 10.
    if (roots.capacity() < count)
        roots.reserve(std::max(count, 2 * roots.capacity()));
}

void VisitUiInDrawOrder(const Scene& scene, const IScreen& screen, UiVisitFn fn, void* context) {
    static int depth = 0;
    std::vector<Canvas*> local;
    // A visitor that walks again gets its own list; the usual single walk reuses one.
    std::vector<Canvas*>& roots = depth == 0 ? ScratchRoots() : local;
    ++depth;
    // Restores the depth even when a visitor throws; otherwise later walks would never get the
    // shared list back.
    struct DepthGuard {
        int& D;
        ~DepthGuard() { --D; }
    } guard{depth};

    roots.clear();
    Canvas::ForEachEnabled(scene, [&](Canvas& canvas) {
        if (canvas.RenderMode() != Canvas::Mode::ScreenSpaceOverlay)
            return;
        if (!canvas.IsActiveAndEnabled() || !canvas.IsRootCanvas())
            return;
        // Insertion keeps equal sorting orders in the order enabled.
        auto it = roots.end();
        // With orders 0 and 5 listed, another 0 steps past the 5 and stops after the equal 0.
        while (it != roots.begin() && (*(it - 1))->SortingOrder() > canvas.SortingOrder())
            --it;
        roots.insert(it, &canvas);
    });
    for (Canvas* canvas : roots) {
        GameObject& object = canvas->GetGameObject();
        Walk walk{screen, fn, context, canvas};
        CanvasGroupState start;
        // Groups above the canvas count too. The start state ends at the parent because Visit adds
        // the canvas object's own groups, which would otherwise apply twice.
        const Transform* parent = object.GetTransform().Parent();
        if (parent != nullptr)
            start = CanvasGroupState::Of(parent->GetGameObject());
        walk.Visit(object, UiFrame::ForScreen(screen, canvas->ScaleFactor(screen)), start);
    }
}

}  // namespace detail

}  // namespace engine
