// File helpers every writer uses: atomic replacement (a crash leaves the old file or the new one,
// never half of one) and moving an unreadable file aside so that nothing is deleted.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::files {

/// Writes the bytes to a temporary file beside `path`, flushes it and renames it over `path`.
/// Throws std::runtime_error naming the path when any step fails; the temporary file is then
/// closed and removed.
void WriteAtomically(const std::filesystem::path& path, std::string_view bytes);

/// Called after every successful WriteAtomically and MoveAside with the path that changed (not
/// owned state: a plain function). The browser build copies its data folder to persistent
/// storage there. nullptr (the default) calls nothing.
using ChangeObserver = void (*)(const std::filesystem::path& changed);
void SetChangeObserver(ChangeObserver observer);

/// The whole content of a file, or nothing when it does not exist or cannot be opened.
std::optional<std::string> ReadAll(const std::filesystem::path& path);

/// The whole content of a file, or nothing when it does not exist. Any other failure to open or
/// read it (permission, too many open files, a folder in its place) throws std::runtime_error
/// naming the path and the reason: such a file is not damaged and must not be replaced.
std::optional<std::string> ReadIfExists(const std::filesystem::path& path);

/// Removes the temporary files that WriteAtomically leaves in `folder` when the program is killed
/// mid-write. Returns how many were removed; a folder that does not exist has none.
std::size_t RemoveStaleTemporaries(const std::filesystem::path& folder);

/// Renames an unreadable file to `NAME.corrupt-<UTC timestamp>` beside it and returns the new
/// path. Never overwrites an earlier moved-aside file.
std::filesystem::path MoveAside(const std::filesystem::path& path);

/// UTC timestamp as used in moved-aside names, e.g. "20261222T215500Z".
std::string UtcStamp();

}  // namespace engine::files
