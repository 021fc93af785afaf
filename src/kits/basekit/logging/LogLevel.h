// Severity of a line written through the template logger.
#pragma once

namespace KOZ::PrototypeTemplate {

enum class LogLevel : int {
    Verbose = 0,
    Warning = 1,
    Error = 2,
};

}  // namespace KOZ::PrototypeTemplate
