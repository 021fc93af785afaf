/*
 * Filters log lines by tag, formats them and sends them to the platform's log. Both Log overloads
 * meet in the string_view one, which drops hidden tags before any formatting is done and then
 * picks the sink's method by level. The tag list and the sink are shared by the whole process, so
 * changing either affects every later caller.
 */
#include "kits/basekit/logging/Logger.h"

#include <algorithm>
#include <cmath>

#include "kits/basekit/logging/LoggerPrefs.h"
#include "kits/basekit/utils/Precondition.h"
#include "platform/core/Log.h"
#include "platform/core/StaticState.h"

namespace KOZ::PrototypeTemplate {

namespace {

// Not owned; null means that DefaultLog is used.
engine::ILog* g_platformLog = nullptr;

// The tag list and the log sink are process-wide; tests and world teardown put them back.
const bool g_registered = engine::StaticState::Register("KOZ::PrototypeTemplate::Logger",
                                                        [] { Logger::ResetForTests(); });

// Built on first use, so logging also works during static initialisation.
engine::ILog& DefaultLog() {
    static engine::StdErrLog log;
    return log;
}

// Clamped to 0..1, scaled, rounded half to even; NaN counts as 0.
unsigned ChannelByte(float channel) {
    // Written as a negated comparison so that NaN, for which every comparison is false, ends here
    // too.
    if (!(channel > 0.0f))
        return 0;
    if (channel >= 1.0f)
        return 255;
    return static_cast<unsigned>(std::nearbyint(channel * 255.0f));
}

}  // namespace

void Logger::Log(std::string_view message, LogLevel logLevel, const LoggerSettings& settings) {
    if (!ShouldDisplayLog(settings.Tag))
        return;
    switch (logLevel) {
        case LogLevel::Error:
            PlatformLog().LogError(FormatWithTag(message, settings.Tag));
            break;
        case LogLevel::Warning:
            PlatformLog().LogWarning(FormatWithTag(message, settings.Tag));
            break;
        // Only verbose lines get colour markup; warnings and errors carry just the tag.
        case LogLevel::Verbose:
            PlatformLog().Log(FormatLog(message, settings.Tag, ColorToHex(settings.Color)));
            break;
        default:
            break;
    }
}

void Logger::Log(const char* message, LogLevel logLevel, const LoggerSettings& settings) {
    // Must come before the conversion, since building a string_view from a null pointer is
    // undefined.
    Kit::BaseKit::Utils::Precondition::CheckNotNull(message);
    Log(std::string_view(message), logLevel, settings);
}

// The log must stay valid until it is replaced or reset, as only its address is kept.
void Logger::SetPlatformLog(engine::ILog* log) {
    g_platformLog = log;
}

engine::ILog& Logger::PlatformLog() {
    return g_platformLog != nullptr ? *g_platformLog : DefaultLog();
}

std::string Logger::FormatLog(std::string_view log, std::string_view tag, std::string_view color) {
    return FormatWithColor(FormatWithTag(log, tag), color);
}

std::string Logger::FormatWithTag(std::string_view log, std::string_view tag) {
    // Tag "Net" and text "hello" give "[KOZ][Net] hello"; without a tag the line is "[KOZ] hello".
    std::string line = "[KOZ]";
    if (!tag.empty()) {
        line += '[';
        line += tag;
        line += ']';
    }
    line += ' ';
    line += log;
    return line;
}

std::string Logger::FormatWithColor(std::string_view log, std::string_view color) {
    if (color.empty())
        return std::string(log);
    std::string line = "<color=#";
    line += color;
    line += '>';
    line += log;
    line += "</color>";
    return line;
}

bool Logger::ShouldDisplayLog(std::string_view tag) {
    const auto& tags = LoggerPrefs::LogTagsToDisplay;
    if (tags.empty())
        return true;
    // Tags must match exactly, case included. Once the list has entries, untagged lines are hidden
    // too, unless it contains an empty tag.
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Two digits per channel in the order red, green, blue, alpha: (1, 0.5, 0, 1) gives "FF8000FF", as
// 0.5 scales to 127.5 and rounds to 128.
std::string Logger::ColorToHex(const glm::vec4& color) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(8);
    for (int i = 0; i < 4; ++i) {
        const unsigned byte = ChannelByte(color[i]);
        hex.push_back(kHex[byte >> 4]);
        hex.push_back(kHex[byte & 0xF]);
    }
    return hex;
}

void Logger::ResetForTests() {
    LoggerPrefs::LogTagsToDisplay = LoggerPrefs::DefaultTags();
    g_platformLog = nullptr;
}

}  // namespace KOZ::PrototypeTemplate
