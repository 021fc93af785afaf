#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/StaticState.h"
#include "platform/core/Transform.h"
#include "platform/render/IScreen.h"
#include "platform/ui/UiLayout.h"

namespace engine {

ActiveSet<Canvas>& Canvas::EnabledSet() {
    static ActiveSet<Canvas> enabled;
    static const bool registered = StaticState::Register("engine::Canvas", [] { enabled.Clear(); });
    (void)registered;
    return enabled;
}

std::size_t& Canvas::LiveCount() {
    static std::size_t live = 0;
    return live;
}

// The interface walk lists the enabled root canvases, never more than there are canvases.
Canvas::Canvas() {
    detail::ReserveUiRoots(++LiveCount());
}
Canvas::~Canvas() {
    --LiveCount();
}

void Canvas::OnEnable() {
    EnabledSet().Add(*this);
}
void Canvas::OnDisable() {
    EnabledSet().Remove(*this);
}

float Canvas::ScaleFactor(const IScreen& screen) const {
    if (_scaling == Scaling::ConstantPixelSize)
        return _constantScale > 0.0f ? _constantScale : 1.0f;
    if (_referenceResolution.x <= 0.0f || _referenceResolution.y <= 0.0f)
        return 1.0f;
    // Blend in log space, so a screen twice as wide and half as high matches at 1.
    const float logWidth = std::log2(static_cast<float>(screen.Width()) / _referenceResolution.x);
    const float logHeight = std::log2(static_cast<float>(screen.Height()) / _referenceResolution.y);
    const float match = std::clamp(_match, 0.0f, 1.0f);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

bool Canvas::IsRootCanvas() const {
    const Transform* parent = GetTransform().Parent();
    return parent == nullptr || parent->GetGameObject().GetComponentInParent<Canvas>() == nullptr;
}

}  // namespace engine
