/*
 * Walks a world canvas's objects depth first and hands each one to a plain function pointer with
 * an opaque context. The rectangle frame and the group state travel down as arguments, so siblings
 * cannot affect each other and nothing needs undoing on the way back.
 */
#include "platform/draw/WorldCanvasWalk.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiLayout.h"

namespace engine::detail {

namespace {

struct Walk {
    WorldUiVisitFn Fn;
    void* Context;
    const Canvas* Root;

    void Visit(GameObject& object, const UiFrame& frame, const CanvasGroupState& group) const {
        if (!object.ActiveInHierarchy())
            return;
        // The root passes this test even when it is disabled: only a nested canvas that is
        // switched off cuts its subtree.
        if (const Canvas* nested = object.GetComponent<Canvas>();
            nested != nullptr && nested != Root && !nested->Enabled())
            return;
        CanvasGroupState state = group;
        object.ForEachComponent<CanvasGroup>([&state](const CanvasGroup& g) {
            if (g.Enabled())
                state = state.Then(g);
        });
        Fn(Context, WorldUiElement{object, frame.ToScreen(), std::abs(frame.Scale.y), state});
        for (Transform* child : object.GetTransform().Children()) {
            GameObject& childObject = child->GetGameObject();
            const auto* rt = childObject.GetComponent<RectTransform>();
            // A child without a RectTransform takes its parent's frame unchanged.
            Visit(childObject, rt != nullptr ? frame.Child(rt->Layout(), rt->LocalScale()) : frame,
                  state);
        }
    }
};

}  // namespace

void VisitWorldCanvas(const Canvas& canvas, WorldUiVisitFn fn, void* context) {
    GameObject& object = canvas.GetGameObject();
    const UiFrame frame = WorldCanvasFrame(object);
    CanvasGroupState start;
    // Visit adds the canvas object's own groups itself, so the start state comes from the parent.
    if (const Transform* parent = object.GetTransform().Parent())
        start = CanvasGroupState::Of(parent->GetGameObject());
    Walk{fn, context, &canvas}.Visit(object, frame, start);
}

}  // namespace engine::detail
