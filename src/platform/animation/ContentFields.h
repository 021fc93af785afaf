// The animation readers use the shared field checks of the content reader: one set of checks
// and one message style for every authored file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/json/Content.h"

namespace engine::detail {

using content::AllowOnly;
using content::Bool;
using content::Colour;
using content::Integer;
using content::Node;
using content::Number;
using content::ShowNumber;
using content::String;
using content::Vec3;
using Json = content::Json;

/// The text of a content file (ContentError when missing, a folder or unreadable).
inline std::string ReadContent(const std::filesystem::path& path) {
    return content::ReadFile(path);
}
/// Parses JSON text that came from `file` (ContentError at the line and column).
inline Json ParseContent(std::string_view text, const std::string& file) {
    return content::ParseText(text, file);
}

}  // namespace engine::detail
