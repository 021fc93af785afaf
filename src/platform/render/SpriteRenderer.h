// Draws a flat sprite (by name, from the desktop renderer's sprite table) tinted by a colour.
#pragma once

#include <glm/vec4.hpp>

#include <string>
#include <utility>

#include "platform/render/Renderer.h"

namespace engine {

class SpriteRenderer : public Renderer {
public:
    const glm::vec4& Color() const { return _color; }
    void SetColor(const glm::vec4& colour) { _color = colour; }
    /// Name of the sprite drawn; empty draws a plain quad in the colour.
    const std::string& SpriteName() const { return _spriteName; }
    void SetSpriteName(std::string name) { _spriteName = std::move(name); }
    bool FlipX() const { return _flipX; }
    void SetFlipX(bool flip) { _flipX = flip; }
    bool FlipY() const { return _flipY; }
    void SetFlipY(bool flip) { _flipY = flip; }

private:
    glm::vec4 _color{1.0f};
    std::string _spriteName;
    bool _flipX = false;
    bool _flipY = false;
};

}  // namespace engine
