// Where the desktop keeps its saved files: the folder from the command line, else the one named
// by QUORVANE_DATA_DIR, else $XDG_DATA_HOME/quorvane, else ~/.local/share/quorvane. Created when
// missing.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

namespace engine {

/// No usable data folder; what() names the folder and where it came from.
class DataFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads an environment variable (nullptr when unset); std::getenv by default.
using EnvironmentLookup = std::function<const char*(const char*)>;

struct DataFolder {
    static constexpr const char* EnvironmentVariable = "QUORVANE_DATA_DIR";

    /// The chosen folder, absolute and without a trailing separator, not yet created. Empty
    /// variables count as unset, and a relative $XDG_DATA_HOME is ignored, as the XDG rules say.
    /// Throws DataFolderError when nothing names a folder (no HOME either).
    static std::filesystem::path Resolve(const std::optional<std::filesystem::path>& commandLine,
                                         const EnvironmentLookup& getEnv = nullptr);
    /// Resolve, then creates the folder (and its parents) when missing. Throws DataFolderError
    /// when it cannot be created or exists as something other than a folder.
    static std::filesystem::path Prepare(const std::optional<std::filesystem::path>& commandLine,
                                         const EnvironmentLookup& getEnv = nullptr);
};

}  // namespace engine
