// Places the active children of an interface rectangle side by side, centred, in child order
// (the life hearts' container). Re-arranges every frame, so copies added later line up too.
#pragma once

#include <vector>

#include "platform/core/Component.h"

namespace engine {
class RectTransform;
}

class RowLayout : public engine::Component {
public:
    /// Interface units between two neighbours.
    float Spacing() const { return _spacing; }
    void SetSpacing(float spacing) { _spacing = spacing; }

    /// Centres the row on the container's pivot line; each child keeps its size.
    void Arrange();

    void LateUpdate() override { Arrange(); }

private:
    float _spacing = 0.0f;
    std::vector<engine::RectTransform*> _row;  ///< scratch, kept to avoid a per-frame allocation
};
