// The interface and sprite factories of Tweens (anchored positions, image fill, alpha fades),
// defined beside the types they animate so that the tween library needs only the core.
#include <glm/common.hpp>

#include "platform/render/SpriteRenderer.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {

template <typename T>
T& TargetOf(void* target) {
    // The cast is unchecked: T must be the very type the pointer had when the factory turned it
    // into void*, so Fade on a Graphic casts back to Graphic even when the object is an Image.
    return *static_cast<T*>(target);
}

}  // namespace

// One callback reads the start value from the target, the other writes the mix at progress p: from
// 10 to 30, p = 0.25 sets 15.
Tween Tweens::AnchorPosX(RectTransform& target, float end, float duration) {
    // Static, so the table outlives this call and is shared by the tweens made here; what differs
    // between them sits in Extra.
    static constexpr Ops ops{
        [](Extra& e) { e.From.x = TargetOf<RectTransform>(e.Target).AnchoredPosition().x; },
        [](Extra& e, float p) {
            TargetOf<RectTransform>(e.Target).SetAnchoredPositionX(glm::mix(e.From.x, e.To.x, p));
        },
    };
    Tween tween = MakeCustom(ops, target, &target, duration);
    ExtraOf(tween).To.x = end;
    return tween;
}

// Uses only the y slots and writes only y, so it can run beside an AnchorPosX on the same target
// without either undoing the other.
Tween Tweens::AnchorPosY(RectTransform& target, float end, float duration) {
    static constexpr Ops ops{
        [](Extra& e) { e.From.y = TargetOf<RectTransform>(e.Target).AnchoredPosition().y; },
        [](Extra& e, float p) {
            TargetOf<RectTransform>(e.Target).SetAnchoredPositionY(glm::mix(e.From.y, e.To.y, p));
        },
    };
    Tween tween = MakeCustom(ops, target, &target, duration);
    ExtraOf(tween).To.y = end;
    return tween;
}

Tween Tweens::FillAmount(Image& target, float end, float duration) {
    static constexpr Ops ops{
        [](Extra& e) { e.From.x = TargetOf<Image>(e.Target).FillAmount(); },
        [](Extra& e, float p) {
            // SetFillAmount clamps, so a p beyond 1 can't overfill: from 0 to 1 at p = 1.1 stores
            // 1.
            TargetOf<Image>(e.Target).SetFillAmount(glm::mix(e.From.x, e.To.x, p));
        },
    };
    Tween tween = MakeCustom(ops, target, &target, duration);
    ExtraOf(tween).To.x = end;
    return tween;
}

Tween Tweens::Fade(Graphic& target, float end, float duration) {
    static constexpr Ops ops{
        [](Extra& e) { e.From.x = TargetOf<Graphic>(e.Target).Alpha(); },
        [](Extra& e, float p) {
            // Graphic stores the alpha unclamped, so a p outside 0..1 can carry it past the end
            // value.
            TargetOf<Graphic>(e.Target).SetAlpha(glm::mix(e.From.x, e.To.x, p));
        },
    };
    Tween tween = MakeCustom(ops, target, &target, duration);
    ExtraOf(tween).To.x = end;
    return tween;
}

Tween Tweens::Fade(SpriteRenderer& target, float end, float duration) {
    static constexpr Ops ops{
        [](Extra& e) { e.From.x = TargetOf<SpriteRenderer>(e.Target).Color().a; },
        [](Extra& e, float p) {
            SpriteRenderer& sprite = TargetOf<SpriteRenderer>(e.Target);
            // The colour is read afresh at each step and only its alpha replaced, so a tint
            // changed during the fade is kept.
            glm::vec4 colour = sprite.Color();
            colour.a = glm::mix(e.From.x, e.To.x, p);
            sprite.SetColor(colour);
        },
    };
    Tween tween = MakeCustom(ops, target, &target, duration);
    ExtraOf(tween).To.x = end;
    return tween;
}

// Fades a whole subtree through one value, since CanvasGroupState multiplies this alpha into
// everything below; the setter clamps it to 0..1.
Tween Tweens::Fade(CanvasGroup& target, float end, float duration) {
    static constexpr Ops ops{
        [](Extra& e) { e.From.x = TargetOf<CanvasGroup>(e.Target).Alpha(); },
        [](Extra& e, float p) {
            TargetOf<CanvasGroup>(e.Target).SetAlpha(glm::mix(e.From.x, e.To.x, p));
        },
    };
    Tween tween = MakeCustom(ops, target, &target, duration);
    ExtraOf(tween).To.x = end;
    return tween;
}

}  // namespace engine
