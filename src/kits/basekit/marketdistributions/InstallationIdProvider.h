// The installation identifier: a random UUID made on the first launch, kept in
// "game_event_iid.dat" in the persistent data folder and read back on every later launch.
#pragma once

#include <filesystem>
#include <string>

namespace engine {
class ILog;
struct Platform;
}  // namespace engine

namespace KOZ::Kit::BaseKit {

class InstallationIdProvider {
public:
    /// Name of the identifier file inside the persistent data folder.
    static constexpr const char* FileName = "game_event_iid.dat";

    /// Reads the identifier file of the platform's persistent data folder, or makes it.
    explicit InstallationIdProvider(engine::Platform& platform);
    /// Reads `dataFolder`/game_event_iid.dat, or makes it (and the folder). A file that cannot be
    /// read as one stored string, or whose string holds a control character (it goes out in
    /// request headers), is moved aside, a warning is logged and a new identifier is made. A file
    /// that exists but cannot be opened or read (permission, too many open files) is left alone and
    /// throws std::runtime_error naming it, as does a failure to write the new file.
    InstallationIdProvider(const std::filesystem::path& dataFolder, engine::ILog& log);

    const std::string& GetInstallationId() const { return _installationId; }

    /// Where the identifier of a data folder lives.
    static std::filesystem::path InstallationIdFilePath(const std::filesystem::path& dataFolder);

private:
    std::string _installationId;
};

}  // namespace KOZ::Kit::BaseKit
