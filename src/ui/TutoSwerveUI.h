// The swerve tutorial: a hand sweeping from side to side, forever, until hidden.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"
#include "ui/ITutoUI.h"
#include "ui/TutoTrailUI.h"

namespace KOZ::PrototypeTemplate {

class TutoSwerveUI : public engine::Component, public ITutoUI {
public:
    /// Anchored x of the two ends of the sweep.
    static constexpr float StartX = -300.0f;
    static constexpr float EndX = 300.0f;
    /// Seconds of one sweep across.
    static constexpr float SweepDuration = 0.75f;

    /// Places the hand at (StartX, 0), starts the sweep and shows the trail.
    void Show() override;
    /// Hides the trail and stops every tween of the rectangle.
    void Hide() override;

    engine::RectTransform& Rect() const { return *_rect; }

    // Authored references.
    void SetRect(engine::RectTransform& rect) { _rect = rect; }
    void SetTrail(TutoTrailUI& trail) { _trail = trail; }

private:
    engine::Ref<engine::RectTransform> _rect;
    engine::Ref<TutoTrailUI> _trail;
};

}  // namespace KOZ::PrototypeTemplate
