// Which service tags the template logger lets through.
#pragma once

#include <string>
#include <vector>

namespace KOZ::PrototypeTemplate {

class LoggerPrefs {
public:
    LoggerPrefs() = delete;

    /// Tags whose lines are shown; empty lets every tag through. Starts as the single empty
    /// tag, so only untagged lines are shown.
    static std::vector<std::string> LogTagsToDisplay;

    /// The start-up list.
    static std::vector<std::string> DefaultTags() { return {std::string()}; }
};

}  // namespace KOZ::PrototypeTemplate
