#include "platform/render/TrailRenderer.h"

#include <glm/geometric.hpp>

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace engine {

void TrailRenderer::Clear() {
    _points.clear();
    ++_clearCount;
}

void TrailRenderer::LateUpdate() {
    const double now = GetTime().timeAsDouble();
    // Erasing from the front moves the survivors down and keeps the buffer.
    const auto firstAlive = std::find_if(_points.begin(), _points.end(), [&](const Point& p) {
        return now - p.Time < static_cast<double>(_time);
    });
    _points.erase(_points.begin(), firstAlive);
    if (!_emitting)
        return;
    const glm::vec3 position = GetTransform().Position();
    if (_points.empty() || glm::distance(_points.back().Position, position) >= _minVertexDistance) {
        _points.push_back({position, now});
    }
}

}  // namespace engine
