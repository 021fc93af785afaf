// File helpers every writer uses: atomic replacement (a crash leaves the old file or the new one,
// never half of one) and moving an unreadable file aside so that nothing is deleted.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::files {

/// Writes the bytes to a temporary file beside `path`, flushes it and renames it over `path`.
/// Throws std::runtime_error naming the path when any step fails.
void WriteAtomically(const std::filesystem::path& path, std::string_view bytes);

/// The whole content of a file, or nothing when it does not exist or cannot be opened.
std::optional<std::string> ReadAll(const std::filesystem::path& path);

/// Renames an unreadable file to `NAME.corrupt-<UTC timestamp>` beside it and returns the new
/// path. Never overwrites an earlier moved-aside file.
std::filesystem::path MoveAside(const std::filesystem::path& path);

/// UTC timestamp as used in moved-aside names, e.g. "20261222T215500Z".
std::string UtcStamp();

}  // namespace engine::files
