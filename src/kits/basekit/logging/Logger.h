// The template's logger: "[KOZ]" and the service tag in front of each line, the service colour
// on verbose lines, a tag filter, and the platform log at the matching level.
#pragma once

#include <concepts>
#include <sstream>
#include <string>
#include <string_view>

#include "kits/basekit/logging/LogLevel.h"
#include "kits/basekit/logging/LoggerSettings.h"

namespace engine {
class ILog;
}

namespace KOZ::PrototypeTemplate {

class Logger {
public:
    Logger() = delete;

    /// Logs `message` at `logLevel` with the service's tag and colour, unless the tag filter
    /// (LoggerPrefs) holds it back. Levels other than the three known ones log nothing.
    static void Log(std::string_view message, LogLevel logLevel, const LoggerSettings& settings);
    /// Refuses a null text with "Object is null".
    static void Log(const char* message, LogLevel logLevel, const LoggerSettings& settings);
    static void Log(const std::string& message, LogLevel logLevel, const LoggerSettings& settings) {
        Log(std::string_view(message), logLevel, settings);
    }
    /// Any other printable object is logged by its text form.
    template <typename T>
    requires(!std::convertible_to<const T&, std::string_view>) &&
        requires(std::ostream& os, const T& v) {
        os << v;
    }
    static void Log(const T& message, LogLevel logLevel, const LoggerSettings& settings) {
        std::ostringstream text;
        text << message;
        Log(std::string_view(text.str()), logLevel, settings);
    }
    /// Untagged, white.
    template <typename T>
    static void Log(const T& message, LogLevel logLevel) {
        Log(message, logLevel, LoggerSettings(std::string()));
    }

    /// Where lines go; nullptr restores the default, standard error.
    static void SetPlatformLog(engine::ILog* log);
    /// The platform log lines currently go to.
    static engine::ILog& PlatformLog();

    /// "<color=#RRGGBBAA>" markup around the tagged line.
    static std::string FormatLog(std::string_view log, std::string_view tag,
                                 std::string_view color);
    /// "[KOZ] log", or "[KOZ][tag] log".
    static std::string FormatWithTag(std::string_view log, std::string_view tag);
    /// `log` unchanged when `color` is empty, else wrapped in the console's colour markup.
    static std::string FormatWithColor(std::string_view log, std::string_view color);
    /// True when the tag list is empty or holds `tag` exactly.
    static bool ShouldDisplayLog(std::string_view tag);
    /// Eight upper-case hex digits, red, green, blue, alpha; each channel clamped to 0..1.
    static std::string ColorToHex(const glm::vec4& color);

    /// Back to the start-up state: default tag list and default platform log.
    static void ResetForTests();
};

}  // namespace KOZ::PrototypeTemplate
