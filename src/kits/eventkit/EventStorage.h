// The file of events made while offline: the whole list, each event with its fields in order,
// written atomically and checked when read back.
//
// Layout (integers little-endian): "QVES", version (u32, 1), payload length (u32), CRC-32 of the
// payload (u32), then the payload: event count (u32); per event its field count (u32); per field
// the name (u32 length + UTF-8), a kind byte (0 absent, 1 string, 2 int64, 3 bool) and the value
// (string: u32 length + UTF-8; int64: 8 bytes; bool: one byte 0 or 1).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "kits/eventkit/Event.h"

namespace engine {
class ILog;
}

namespace KOZ::Kit::EventKit {

class EventStorage {
public:
    /// Name of the storage file inside the persistent data folder.
    static constexpr const char* FileName = "event-storage-path-4.dat";
    static constexpr std::uint32_t Version = 1;

    /// The storage file of `dataFolder`; `log` receives the warning about a damaged file.
    EventStorage(std::filesystem::path dataFolder, engine::ILog& log);

    /// The stored events, oldest first; empty when there is no file. A file that cannot be read
    /// back (damaged, cut, of another version) is moved aside with a warning and counts as empty;
    /// one that cannot be opened or read at all is left alone and throws std::runtime_error.
    std::vector<Event> GetSavedEvents();
    /// Replaces the file with `events` atomically. Throws std::runtime_error when writing fails.
    void SaveEvents(const std::vector<Event>& events);

    const std::filesystem::path& EventStorageFilePath() const { return _file; }

    /// The file's bytes for a list of events.
    static std::string Encode(const std::vector<Event>& events);
    /// The events of a file's bytes. Throws engine::serialization::FormatError.
    static std::vector<Event> Decode(std::string_view bytes);

private:
    std::filesystem::path _dataFolder;
    std::filesystem::path _file;
    engine::ILog& _log;
};

}  // namespace KOZ::Kit::EventKit
