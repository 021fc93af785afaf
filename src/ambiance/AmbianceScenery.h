// Keeps the themes' scenery around the character: the scenery repeats every `period` units
// along z, so the holder jumps forward by whole periods as the character runs and the jump is
// never seen. The scenery then covers a level of any length with a fixed number of objects.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

class AmbianceScenery final : public engine::Component {
public:
    /// The transform followed (the character) and the scenery's period along z (world units,
    /// positive).
    void SetFollow(engine::Ref<engine::Transform> target, float period);
    /// Moves this object to the last whole period at or before the target's z.
    void LateUpdate() override;

private:
    engine::Ref<engine::Transform> _target;
    float _period = 0.0f;
};
