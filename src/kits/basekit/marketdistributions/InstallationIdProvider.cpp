#include "kits/basekit/marketdistributions/InstallationIdProvider.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/device/Uuid.h"
#include "platform/json/ObjectStream.h"

namespace KOZ::Kit::BaseKit {

namespace {

bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

std::optional<std::string> ReadExisting(const std::filesystem::path& file, engine::ILog& log) {
    // Permission, too many open files...: the file may be fine, and replacing it would change
    // the installation's identity for good, so that error (naming the file) goes to the caller.
    const std::optional<std::string> bytes = engine::files::ReadIfExists(file);
    if (!bytes)
        return std::nullopt;
    std::string problem;
    try {
        std::string id = engine::serialization::ObjectStream::ReadString(*bytes);
        // The identifier travels in request headers: one with a line break or another control
        // character would have every session ping refused, for good.
        if (!HasControlCharacter(id))
            return id;
        problem = "the identifier holds a control character";
    } catch (const engine::serialization::FormatError& e) {
        problem = e.what();
    }
    const auto aside = engine::files::MoveAside(file);
    log.LogWarning("Installation identifier file \"" + file.string() + "\" is unreadable (" +
                   problem + "); moved aside to \"" + aside.string() +
                   "\" and a new identifier is made");
    return std::nullopt;
}

std::string ReadOrMake(const std::filesystem::path& dataFolder, engine::ILog& log) {
    const auto file = InstallationIdProvider::InstallationIdFilePath(dataFolder);
    if (auto existing = ReadExisting(file, log))
        return *existing;
    std::filesystem::create_directories(dataFolder);
    std::string id = engine::RandomUuid();
    engine::files::WriteAtomically(file, engine::serialization::ObjectStream::WriteString(id));
    return id;
}

}  // namespace

std::filesystem::path InstallationIdProvider::InstallationIdFilePath(
    const std::filesystem::path& dataFolder) {
    return dataFolder / FileName;
}

InstallationIdProvider::InstallationIdProvider(engine::Platform& platform)
    : InstallationIdProvider(
          engine::Platform::Require(platform.Application, "Application").PersistentDataPath(),
          engine::Platform::Require(platform.Log, "Log")) {}

InstallationIdProvider::InstallationIdProvider(const std::filesystem::path& dataFolder,
                                               engine::ILog& log)
    : _installationId(ReadOrMake(dataFolder, log)) {}

}  // namespace KOZ::Kit::BaseKit
