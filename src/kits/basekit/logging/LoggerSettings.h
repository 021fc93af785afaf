// The tag and colour a service logs with; each logging service keeps one static instance.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec4.hpp>

namespace KOZ::PrototypeTemplate {

class LoggerSettings {
public:
    /// Tag with the colour white.
    explicit LoggerSettings(std::string tag);
    LoggerSettings(std::string tag, const glm::vec4& color);

    /// A colour from byte components, each divided by 255.
    static glm::vec4 ColorFromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

    /// Service tag shown in brackets after "[KOZ]"; empty for untagged lines.
    std::string Tag;
    /// Red, green, blue, alpha, each 0 to 1; colours verbose lines only.
    glm::vec4 Color;
};

}  // namespace KOZ::PrototypeTemplate
