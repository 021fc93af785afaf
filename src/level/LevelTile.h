// The tiles of a level chunk: the start tile where the chunk is entered and the end tile where it
// is left and the next chunk is attached. Each names the transform of its point.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace KOZ::PrototypeTemplate {

/// Common base of the two tiles, so a chunk's tiles can be found as one kind.
class LevelTile : public engine::Component {};

class LevelStartTile final : public LevelTile {
public:
    /// Where the chunk begins (position and rotation); nullptr when unset or destroyed.
    engine::Transform* StartPoint() const { return _startPoint.Get(); }
    void SetStartPoint(engine::Transform* point) { _startPoint = point; }

private:
    engine::Ref<engine::Transform> _startPoint;
};

class LevelEndTile final : public LevelTile {
public:
    /// Where the chunk ends and the next one is attached; nullptr when unset or destroyed.
    engine::Transform* EndPoint() const { return _endPoint.Get(); }
    void SetEndPoint(engine::Transform* point) { _endPoint = point; }

private:
    engine::Ref<engine::Transform> _endPoint;
};

}  // namespace KOZ::PrototypeTemplate
