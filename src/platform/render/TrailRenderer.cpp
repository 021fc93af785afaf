#include "platform/render/TrailRenderer.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace engine {

namespace {

constexpr float kAssumedFrameStep = 1.0f / 60.0f;
constexpr double kMostReservedPoints = 1024.0;

}  // namespace

std::size_t TrailRenderer::RoomFor(float frameStep) const {
    if (!(frameStep > 0.0f) || !(_time > 0.0f))
        return 0;
    const double points = std::ceil(static_cast<double>(_time) / frameStep) + 2.0;
    return static_cast<std::size_t>(std::min(points, kMostReservedPoints));
}

void TrailRenderer::Awake() {
    _points.reserve(RoomFor(kAssumedFrameStep));
}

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
        // Full: room for a whole trail at this frame rate at once, not one doubling per frame.
        if (_points.size() == _points.capacity()) {
            const std::size_t room = RoomFor(GetTime().deltaTime());
            if (room > _points.size())
                _points.reserve(room);
        }
        _points.push_back({position, now});
    }
}

}  // namespace engine
