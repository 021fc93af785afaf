// The installation identifier file (game_event_iid.dat) holding the input. ObjectStream::ReadString
// refuses with its own FormatError only, and a string it reads is valid UTF-8 that WriteString
// writes back to the same string. The provider keeps the string of a file it reads, untouched,
// unless it holds a control character; a file it cannot use is moved aside with a warning naming
// it, and a new identifier (a UUID) is written in its place that the next provider reads back;
// nothing else in the folder changes.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "kits/basekit/marketdistributions/InstallationIdProvider.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/device/Uuid.h"
#include "platform/json/ObjectStream.h"

namespace {

namespace fs = std::filesystem;
using engine::serialization::FormatError;
using engine::serialization::ObjectStream;
using KOZ::Kit::BaseKit::InstallationIdProvider;

constexpr const char* kOtherFile = "other.dat";
constexpr const char* kOtherBytes = "other";

std::string Read(const fs::path& path) {
    return engine::files::ReadAll(path).value_or("<missing>");
}

std::optional<std::string> ReadStream(std::string_view bytes) {
    try {
        return ObjectStream::ReadString(bytes);
    } catch (const FormatError& e) {
        fuzz::CheckLogLine(e.what());
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::Text(data, size);
    const std::optional<std::string> stored = ReadStream(bytes);
    if (stored) {
        QV_FUZZ_CHECK(engine::serialization::IsValidUtf8(*stored), "a string that is not UTF-8");
        QV_FUZZ_CHECK(ReadStream(ObjectStream::WriteString(*stored)) == stored,
                      stored->substr(0, 100));
    }

    const fs::path folder = fuzz::FreshFolder("iid");
    const fs::path file = InstallationIdProvider::InstallationIdFilePath(folder);
    fuzz::WriteFile(folder / kOtherFile, kOtherBytes);
    fuzz::WriteFile(file, bytes);
    engine::CapturingLog log;
    const std::string id = InstallationIdProvider(folder, log).GetInstallationId();

    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(file.filename().string() + ".corrupt-"))
            aside.push_back(entry.path());
    }
    // An identifier goes into request headers: one with a control character is not kept.
    const bool keepable =
        stored && std::none_of(stored->begin(), stored->end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F;
        });
    if (keepable) {
        QV_FUZZ_CHECK(id == *stored, "the provider did not keep the stored string");
        QV_FUZZ_CHECK(log.Entries().empty(), log.Entries()[0].Message);
        QV_FUZZ_CHECK(aside.empty(), "a readable file was moved aside");
        QV_FUZZ_CHECK(Read(file) == bytes, "a readable file was changed");
    } else {
        QV_FUZZ_CHECK(engine::IsUuidText(id), id);
        QV_FUZZ_CHECK(Read(file) == ObjectStream::WriteString(id), "the new identifier's file");
        QV_FUZZ_CHECK(aside.size() == 1 && Read(aside[0]) == bytes, "the original is not aside");
        QV_FUZZ_CHECK(log.Entries().size() == 1, "no single warning for a damaged file");
        QV_FUZZ_CHECK(log.Entries()[0].Type == engine::LogType::Warning, log.Entries()[0].Message);
        fuzz::CheckRefusal(log.Entries()[0].Message, file.string());
        engine::CapturingLog again;
        QV_FUZZ_CHECK(InstallationIdProvider(folder, again).GetInstallationId() == id,
                      "the next launch has another identifier");
        QV_FUZZ_CHECK(again.Entries().empty(), again.Entries()[0].Message);
    }
    QV_FUZZ_CHECK(Read(folder / kOtherFile) == kOtherBytes, "another file was changed");
    return 0;
}
