/*
 * Counts each message before the quiet check, then prints it with its type's prefix.
 */
#include "app/ConsoleLog.h"

namespace engine {

void ConsoleLog::Write(LogType type, std::string_view message) {
    ++_lines;
    const char* prefix = "";
    switch (type) {
        case LogType::Log:
            if (_quiet)
                return;
            break;
        case LogType::Warning:
            ++_warnings;
            prefix = "warning: ";
            break;
        case LogType::Error:
            ++_errors;
            prefix = "error: ";
            break;
    }
    // A string_view needn't end in a null character, so the precision limits what is read.
    std::fprintf(_out, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}

}  // namespace engine
