/*
 * Sends log lines to one of two places and turns caught exceptions into text for them. StdErrLog
 * prints a line at once, while CapturingLog appends it to a vector that its queries scan from the
 * front.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace engine {

void StdErrLog::Write(LogType type, std::string_view message) {
    const char* prefix = type == LogType::Error     ? "error: "
                         : type == LogType::Warning ? "warning: "
                                                    : "";
    // A string_view need not end in a zero byte, so the precision argument bounds what fprintf
    // reads.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}

void CapturingLog::Write(LogType type, std::string_view message) {
    _entries.push_back({type, std::string(message)});
}

std::vector<std::string> CapturingLog::Messages(LogType type) const {
    std::vector<std::string> out;
    for (const auto& e : _entries) {
        if (e.Type == type)
            out.push_back(e.Message);
    }
    return out;
}

bool CapturingLog::Contains(std::string_view text, LogType type) const {
    for (const auto& e : _entries) {
        if (e.Type == type && e.Message.find(text) != std::string::npos)
            return true;
    }
    return false;
}

bool CapturingLog::Contains(std::string_view text) const {
    for (const auto& e : _entries) {
        if (e.Message.find(text) != std::string::npos)
            return true;
    }
    return false;
}

std::string DescribeException(std::exception_ptr error) {
    try {
        // An exception_ptr gives no direct access to its exception, so it is rethrown here and
        // sorted by the handlers below.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown exception";
}

}  // namespace engine
