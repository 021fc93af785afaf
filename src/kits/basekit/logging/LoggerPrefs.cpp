/*
 * Defines the one shared tag list, filled during static initialisation.
 */
#include "kits/basekit/logging/LoggerPrefs.h"

namespace KOZ::PrototypeTemplate {

std::vector<std::string> LoggerPrefs::LogTagsToDisplay = LoggerPrefs::DefaultTags();

}  // namespace KOZ::PrototypeTemplate
