// A screen or interface rectangle: lower-left corner and size, y pointing up (pixels from the
// bottom-left corner of the screen, or interface units inside a canvas).
#pragma once

#include <glm/vec2.hpp>

namespace engine {

struct Rect {
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;

    glm::vec2 Min() const { return {X, Y}; }
    glm::vec2 Max() const { return {X + Width, Y + Height}; }
    glm::vec2 Size() const { return {Width, Height}; }
    glm::vec2 Center() const { return {X + Width * 0.5f, Y + Height * 0.5f}; }
    /// Edges included, so a point on the border of two touching rectangles hits both.
    bool Contains(const glm::vec2& p) const {
        return p.x >= X && p.y >= Y && p.x <= X + Width && p.y <= Y + Height;
    }

    static Rect FromMinMax(const glm::vec2& min, const glm::vec2& max) {
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }
    bool operator==(const Rect&) const = default;
};

}  // namespace engine
