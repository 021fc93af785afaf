// A streak behind a moving object: it records its object's world position each frame (at stage 7)
// and forgets points older than its time. Clear() drops the streak, so a reused object does not
// draw a line from its old place to its new one.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <vector>

#include "platform/render/Renderer.h"

namespace engine {

class TrailRenderer : public Renderer {
public:
    struct Point {
        glm::vec3 Position{0.0f};
        double Time = 0.0;  ///< game seconds when recorded
    };

    /// Seconds a point stays.
    float Time() const { return _time; }
    void SetTime(float seconds) { _time = seconds; }
    /// Records new points while true; the streak fades out when false.
    bool Emitting() const { return _emitting; }
    void SetEmitting(bool emitting) { _emitting = emitting; }
    /// A new point is recorded once the object has moved this far from the last one.
    float MinVertexDistance() const { return _minVertexDistance; }
    void SetMinVertexDistance(float distance) { _minVertexDistance = distance; }
    float StartWidth() const { return _startWidth; }
    float EndWidth() const { return _endWidth; }
    void SetWidths(float start, float end) {
        _startWidth = start;
        _endWidth = end;
    }
    const glm::vec4& StartColor() const { return _startColor; }
    const glm::vec4& EndColor() const { return _endColor; }
    void SetColors(const glm::vec4& start, const glm::vec4& end) {
        _startColor = start;
        _endColor = end;
    }

    /// Forgets every point.
    void Clear();
    /// Points from oldest to newest.
    const std::vector<Point>& Points() const { return _points; }
    int PositionCount() const { return static_cast<int>(_points.size()); }
    /// Times Clear() was called (tests check that reuse clears the streak).
    int ClearCount() const { return _clearCount; }

    /// Takes room for the points of its time at 60 frames per second, so that a trail (a pooled
    /// bullet's) records its first flight without growing.
    void Awake() override;
    void LateUpdate() override;

private:
    /// Points a trail of this time can hold at one point per frame of `frameStep` seconds, and
    /// the one being added; bounded, so that a very long trail grows as it goes instead.
    std::size_t RoomFor(float frameStep) const;

    std::vector<Point> _points;
    float _time = 0.5f;
    bool _emitting = true;
    float _minVertexDistance = 0.1f;
    float _startWidth = 0.2f;
    float _endWidth = 0.0f;
    glm::vec4 _startColor{1.0f};
    glm::vec4 _endColor{1.0f, 1.0f, 1.0f, 0.0f};
    int _clearCount = 0;
};

}  // namespace engine
