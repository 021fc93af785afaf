/*
 * Builds log settings, the tag-only constructor going through the full one, and scales byte
 * colours.
 */
#include "kits/basekit/logging/LoggerSettings.h"

#include <utility>

namespace KOZ::PrototypeTemplate {

LoggerSettings::LoggerSettings(std::string tag) : LoggerSettings(std::move(tag), glm::vec4(1.0f)) {}

LoggerSettings::LoggerSettings(std::string tag, const glm::vec4& color)
    : Tag(std::move(tag)), Color(color) {}

glm::vec4 LoggerSettings::ColorFromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                         std::uint8_t a) {
    // The float divisor avoids integer division: 51 gives 0.2 rather than 0.
    return glm::vec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

}  // namespace KOZ::PrototypeTemplate
