/*
 * Chooses the folder for the game's data and makes it ready. Resolve only works out a path, from
 * the first source that offers one: command line, the game's own variable, XDG_DATA_HOME, then
 * HOME. Prepare calls it, creates the folder and checks the result, reporting failure as a
 * DataFolderError.
 */
#include "app/DataFolder.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {

namespace {

// A variable set to an empty string counts as unset, so the search moves on.
const char* Lookup(const EnvironmentLookup& getEnv, const char* name) {
    const char* v = getEnv ? getEnv(name) : std::getenv(name);
    return v != nullptr && *v != '\0' ? v : nullptr;
}

std::filesystem::path Clean(const std::filesystem::path& p) {
    // Relative paths start from the working directory, and ".." is removed from the text without
    // consulting the disk: "/a/b/../c/" becomes "/a/c/".
    std::filesystem::path out = std::filesystem::absolute(p).lexically_normal();
    // "dir/" normalises to "dir/" with an empty last element; the platform wants no separator.
    if (!out.has_filename() && out.has_parent_path() && out != out.root_path())
        out = out.parent_path();
    return out;
}

}  // namespace

std::filesystem::path DataFolder::Resolve(const std::optional<std::filesystem::path>& commandLine,
                                          const EnvironmentLookup& getEnv) {
    if (commandLine) {
        // An empty name given explicitly is an error and doesn't fall through to the environment.
        if (commandLine->empty())
            throw DataFolderError("--data-dir: the folder name is empty");
        return Clean(*commandLine);
    }
    if (const char* dir = Lookup(getEnv, EnvironmentVariable))
        return Clean(dir);
    if (const char* xdg = Lookup(getEnv, "XDG_DATA_HOME")) {
        // A relative XDG_DATA_HOME is ignored and HOME is tried next.
        if (std::filesystem::path(xdg).is_absolute())
            return Clean(std::filesystem::path(xdg) / "quorvane");
    }
    if (const char* home = Lookup(getEnv, "HOME"))
        return Clean(std::filesystem::path(home) / ".local" / "share" / "quorvane");
    throw DataFolderError(
        "no data folder: give --data-dir or set QUORVANE_DATA_DIR (HOME is not set)");
}

std::filesystem::path DataFolder::Prepare(const std::optional<std::filesystem::path>& commandLine,
                                          const EnvironmentLookup& getEnv) {
    const std::filesystem::path folder = Resolve(commandLine, getEnv);
    // Names the source of the path, so an error tells the user which setting to change.
    const std::string origin = commandLine ? "--data-dir"
                               : Lookup(getEnv, EnvironmentVariable) != nullptr
                                   ? EnvironmentVariable
                                   : "data folder";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        throw DataFolderError(origin + ": cannot create '" + folder.string() +
                              "': " + ec.message());
    }
    if (!std::filesystem::is_directory(folder, ec)) {
        throw DataFolderError(origin + ": '" + folder.string() + "' is not a folder");
    }
    return folder;
}

}  // namespace engine
