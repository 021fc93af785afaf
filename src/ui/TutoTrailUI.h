// The path a tutorial hand leaves behind: an outline streak and a streak over it, both started
// afresh on every Show so no old path joins the new one.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/TrailRenderer.h"

namespace KOZ::PrototypeTemplate {

class TutoTrailUI : public engine::Component {
public:
    /// Clears both streaks and enables them.
    void Show();
    /// Clears both streaks and disables them.
    void Hide();

    engine::TrailRenderer& OutlineTrail() const { return *_outlineTrail; }
    engine::TrailRenderer& Trail() const { return *_trail; }

    // Authored references.
    void SetOutlineTrail(engine::TrailRenderer& trail) { _outlineTrail = trail; }
    void SetTrail(engine::TrailRenderer& trail) { _trail = trail; }

private:
    void Reset(bool enabled);

    engine::Ref<engine::TrailRenderer> _outlineTrail;
    engine::Ref<engine::TrailRenderer> _trail;
};

}  // namespace KOZ::PrototypeTemplate
