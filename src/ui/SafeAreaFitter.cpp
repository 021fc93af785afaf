#include "ui/SafeAreaFitter.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/GameObject.h"
#include "platform/core/Platform.h"
#include "platform/ui/RectTransform.h"

namespace KOZ::PrototypeTemplate {

SafeAreaFitter::Anchors SafeAreaFitter::AnchorsFor(const engine::IScreen& screen) {
    const engine::Rect safe = screen.SafeArea();
    const float width = static_cast<float>(screen.Width());
    const float height = static_cast<float>(screen.Height());
    // The panel reaches up into the top inset by three quarters of the bottom one; on a screen
    // with a bottom inset and little or no top one that would pass the top edge, so it stops
    // there.
    const float top = safe.Y + safe.Height + 0.75f * safe.Y;
    Anchors anchors;
    anchors.Min = {safe.X / width, safe.Y / height};
    anchors.Max = {(safe.X + safe.Width) / width, std::min(top / height, 1.0f)};
    return anchors;
}

void SafeAreaFitter::Awake() {
    auto* rect = GetGameObject().GetComponent<engine::RectTransform>();
    if (rect == nullptr)
        throw std::logic_error("SafeAreaFitter needs a RectTransform on its object");
    const Anchors anchors = AnchorsFor(engine::Platform::Require(GetPlatform().Screen, "Screen"));
    rect->SetAnchorMin(anchors.Min);
    rect->SetAnchorMax(anchors.Max);
}

}  // namespace KOZ::PrototypeTemplate
