// The offline event file (EventStorage). The input is read twice: as a whole file, and as the
// payload of a file with a correct header and CRC-32 (random bytes rarely pass the checksum, so
// this is how the payload reader is reached). Decode refuses with its own FormatError only; what
// it accepts, encoded and decoded again, is the same events, and the body the sender posts of
// them is JSON. GetSavedEvents on a file holding the input gives what Decode gives, or moves a
// file it cannot read aside with a warning naming it and starts empty, touching nothing else.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "kits/eventkit/EventStorage.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/json/ObjectStream.h"

namespace {

namespace fs = std::filesystem;
using engine::serialization::FormatError;
using KOZ::Kit::EventKit::Event;
using KOZ::Kit::EventKit::EventStorage;

constexpr const char* kOtherFile = "other.dat";
constexpr const char* kOtherBytes = "other";

std::string Read(const fs::path& path) {
    return engine::files::ReadAll(path).value_or("<missing>");
}

std::optional<std::vector<Event>> Decode(std::string_view bytes) {
    try {
        return EventStorage::Decode(bytes);
    } catch (const FormatError& e) {
        fuzz::CheckLogLine(e.what());
        return std::nullopt;
    }
}

void CheckAccepted(const std::vector<Event>& events) {
    const std::optional<std::vector<Event>> again = Decode(EventStorage::Encode(events));
    QV_FUZZ_CHECK(again.has_value(), "Decode refuses what Encode wrote");
    QV_FUZZ_CHECK(*again == events, "Encode(Decode(x)) decodes to other events");
    const auto body = nlohmann::json::parse(Event::ToJson(events), nullptr, false);
    QV_FUZZ_CHECK(body.is_object() && body["events"].size() == events.size(),
                  Event::ToJson(events).substr(0, 200));
}

// The file a payload with a correct checksum makes.
std::string Wrapped(std::string_view payload) {
    engine::serialization::ByteWriter out;
    out.Bytes("QVES");
    out.U32(EventStorage::Version);
    out.U32(static_cast<std::uint32_t>(payload.size()));
    out.U32(engine::serialization::Crc32(payload));
    out.Bytes(payload);
    return out.Take();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::Text(data, size);
    const std::optional<std::vector<Event>> decoded = Decode(bytes);
    if (decoded)
        CheckAccepted(*decoded);
    if (const auto payload = Decode(Wrapped(bytes)))
        CheckAccepted(*payload);

    const fs::path folder = fuzz::FreshFolder("events");
    engine::CapturingLog log;
    EventStorage storage(folder, log);
    const fs::path& file = storage.EventStorageFilePath();
    fuzz::WriteFile(folder / kOtherFile, kOtherBytes);
    fuzz::WriteFile(file, bytes);
    const std::vector<Event> saved = storage.GetSavedEvents();

    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(file.filename().string() + ".corrupt-"))
            aside.push_back(entry.path());
    }
    if (decoded) {
        QV_FUZZ_CHECK(saved == *decoded, "GetSavedEvents differs from Decode");
        QV_FUZZ_CHECK(log.Entries().empty(), log.Entries()[0].Message);
        QV_FUZZ_CHECK(aside.empty() && Read(file) == bytes, "a readable file was changed");
    } else {
        QV_FUZZ_CHECK(saved.empty(), "a damaged file gave events");
        QV_FUZZ_CHECK(!fs::exists(file), "a damaged file was left in place");
        QV_FUZZ_CHECK(aside.size() == 1 && Read(aside[0]) == bytes, "the original is not aside");
        QV_FUZZ_CHECK(log.Entries().size() == 1, "no single warning for a damaged file");
        QV_FUZZ_CHECK(log.Entries()[0].Type == engine::LogType::Warning, log.Entries()[0].Message);
        fuzz::CheckRefusal(log.Entries()[0].Message, file.string());
        QV_FUZZ_CHECK(storage.GetSavedEvents().empty(), "events after the file went aside");
    }
    QV_FUZZ_CHECK(Read(folder / kOtherFile) == kOtherBytes, "another file was changed");
    return 0;
}
