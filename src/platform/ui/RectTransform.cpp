/*
 * Reads and writes scale through the object's Transform, finds the enclosing rectangle, and takes
 * the screen rectangle from the frame UiFrameOf builds.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Platform.h"
#include "platform/core/Transform.h"
#include "platform/render/IScreen.h"
#include "platform/ui/UiLayout.h"

namespace engine {

glm::vec2 RectTransform::LocalScale() const {
    const glm::vec3& s = GetTransform().LocalScale();
    return {s.x, s.y};
}

void RectTransform::SetLocalScale(const glm::vec2& scale) {
    Transform& t = GetTransform();
    // The current z is passed back in, so a two-dimensional scale leaves depth as it was.
    t.SetLocalScale({scale.x, scale.y, t.LocalScale().z});
}

RectTransform* RectTransform::ParentRect() const {
    const Transform* parent = GetTransform().Parent();
    // The search starts at the parent's object, so this rectangle can't find itself.
    return parent != nullptr ? parent->GetGameObject().GetComponentInParent<RectTransform>()
                             : nullptr;
}

Rect RectTransform::ScreenRect(const IScreen& screen) const {
    return UiFrameOf(GetGameObject(), screen).ToScreen();
}

Rect RectTransform::ScreenRect() const {
    return ScreenRect(Platform::Require(GetPlatform().Screen, "Screen"));
}

}  // namespace engine
