/*
 * Keeps a list of events in one binary file that is rewritten whole on every save. Encode puts a
 * header with length and checksum before a payload of counted, length-prefixed fields; Decode
 * verifies that header before it reads any field, and then rebuilds the events in the same order.
 * GetSavedEvents moves a file that Decode refuses aside and starts empty, while other read errors
 * reach the caller. The layout is written out in both Encode and Decode, so a change to one needs
 * the same change in the other.
 */
#include "kits/eventkit/EventStorage.h"

#include <type_traits>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/json/ObjectStream.h"

namespace KOZ::Kit::EventKit {

namespace {

using engine::serialization::ByteReader;
using engine::serialization::ByteWriter;
using engine::serialization::FormatError;

constexpr std::string_view Magic = "QVES";
// Four bytes each for the magic, the version, the payload length and the checksum.
constexpr std::size_t HeaderSize = 16;
// These numbers are stored in the file, so renumbering them would make existing files read
// wrongly.
enum Kind : std::uint8_t { Absent = 0, Text = 1, Int64 = 2, Bool = 3 };

// The length goes first, so text may hold any byte, zero included: "online" takes 4 + 6 = 10
// bytes.
void WriteText(ByteWriter& out, std::string_view text) {
    if (text.size() > UINT32_MAX)
        throw std::length_error("event storage: text too long");
    out.U32(static_cast<std::uint32_t>(text.size()));
    out.Bytes(text);
}

std::string ReadText(ByteReader& in) {
    const std::uint32_t length = in.U32();
    return std::string(in.Bytes(length));
}

// A count read from the file can never exceed what the remaining bytes could hold.
std::uint32_t ReadCount(ByteReader& in, std::size_t minBytesEach, const char* what) {
    const std::uint32_t count = in.U32();
    // Dividing avoids the overflow that count * minBytesEach could have. With 20 bytes left and 5
    // for each, a count of 4 passes and 5 is refused, before reserve could ask for a huge block.
    if (count > in.Remaining() / minBytesEach) {
        throw FormatError(std::string("event storage: ") + what + " count beyond the file's end");
    }
    return count;
}

}  // namespace

// The path is built from the member because the parameter has been moved from by then, so
// _dataFolder has to be declared before _file.
EventStorage::EventStorage(std::filesystem::path dataFolder, engine::ILog& log)
    : _dataFolder(std::move(dataFolder)), _file(_dataFolder / FileName), _log(log) {}

std::string EventStorage::Encode(const std::vector<Event>& events) {
    ByteWriter payload;
    payload.U32(static_cast<std::uint32_t>(events.size()));
    for (const Event& event : events) {
        const auto& fields = event.GetFields();
        payload.U32(static_cast<std::uint32_t>(fields.size()));
        for (const auto& [name, value] : fields) {
            WriteText(payload, name);
            std::visit(
                [&](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, std::monostate>) {
                        payload.U8(Absent);
                    } else if constexpr (std::is_same_v<V, std::string>) {
                        payload.U8(Text);
                        WriteText(payload, v);
                    } else if constexpr (std::is_same_v<V, std::int64_t>) {
                        payload.U8(Int64);
                        payload.I64(v);
                    } else {
                        // A type added to FieldValue stops the build here instead of being written
                        // as a boolean.
                        static_assert(std::is_same_v<V, bool>);
                        payload.U8(Bool);
                        payload.U8(v ? 1 : 0);
                    }
                },
                value);
        }
    }
    // The payload is completed first, since the header in front of it holds its length and
    // checksum.
    const std::string body = payload.Take();
    ByteWriter out;
    out.Bytes(Magic);
    out.U32(Version);
    out.U32(static_cast<std::uint32_t>(body.size()));
    out.U32(engine::serialization::Crc32(body));
    out.Bytes(body);
    return out.Take();
}

std::vector<Event> EventStorage::Decode(std::string_view bytes) {
    ByteReader header(bytes);
    // The size is tested first, so the header reads below stay within the bytes.
    if (bytes.size() < HeaderSize || header.Bytes(Magic.size()) != Magic) {
        throw FormatError("event storage: not an event storage file");
    }
    const std::uint32_t version = header.U32();
    if (version != Version) {
        throw FormatError("event storage: unsupported version " + std::to_string(version));
    }
    const std::uint32_t length = header.U32();
    const std::uint32_t crc = header.U32();
    // An exact match is required, so a file cut short and one with extra bytes are both refused.
    if (length != header.Remaining()) {
        throw FormatError("event storage: payload of " + std::to_string(header.Remaining()) +
                          " bytes where " + std::to_string(length) + " were written");
    }
    const std::string_view body = header.Bytes(length);
    if (engine::serialization::Crc32(body) != crc) {
        throw FormatError("event storage: checksum mismatch");
    }

    ByteReader in(body);
    std::vector<Event> events;
    // An event takes at least 4 bytes, its field count.
    const std::uint32_t eventCount = ReadCount(in, 4, "event");
    events.reserve(eventCount);
    for (std::uint32_t e = 0; e < eventCount; ++e) {
        Event::Fields fields;
        // A field takes at least 5 bytes: 4 for the length of an empty name and 1 for the kind, as
        // an absent value adds none.
        const std::uint32_t fieldCount = ReadCount(in, 5, "field");
        fields.reserve(fieldCount);
        for (std::uint32_t f = 0; f < fieldCount; ++f) {
            std::string name = ReadText(in);
            FieldValue value;
            switch (const std::uint8_t kind = in.U8()) {
                case Absent:
                    break;
                case Text:
                    value = ReadText(in);
                    break;
                case Int64:
                    value = in.I64();
                    break;
                case Bool: {
                    const std::uint8_t flag = in.U8();
                    if (flag > 1)
                        throw FormatError("event storage: bad boolean");
                    value = flag == 1;
                    break;
                }
                default:
                    // An unknown kind cannot be skipped, because the length of its value is not
                    // known.
                    throw FormatError("event storage: unknown field kind " + std::to_string(kind));
            }
            fields.emplace_back(std::move(name), std::move(value));
        }
        // The constructor is private and open to this class as a friend; emplace_back would call
        // it from library code, which has no access. No builder is involved, so repeated names are
        // not checked here.
        events.push_back(Event(std::move(fields)));
    }
    // Leftover bytes mean that the counts do not fit the contents, even though the checksum
    // matched.
    if (!in.AtEnd())
        throw FormatError("event storage: bytes after the last event");
    return events;
}

std::vector<Event> EventStorage::GetSavedEvents() {
    // A file that cannot be opened (permission, too many open files) is not damaged: the error
    // goes to the caller and the file stays.
    const auto bytes = engine::files::ReadIfExists(_file);
    if (!bytes)
        return {};
    try {
        return Decode(*bytes);
    } catch (const FormatError& e) {
        // Without the move, the next SaveEvents would replace the damaged file and its bytes would
        // be lost.
        const auto aside = engine::files::MoveAside(_file);
        _log.LogWarning("Event storage file \"" + _file.string() + "\" is unreadable (" + e.what() +
                        "); moved aside to \"" + aside.string() +
                        "\", starting with no stored events");
        return {};
    }
}

void EventStorage::SaveEvents(const std::vector<Event>& events) {
    std::filesystem::create_directories(_dataFolder);
    // Encode finishes before the write begins, so an error while encoding leaves the previous file
    // as it was. Errors go to the caller; EventSender::Save catches them and keeps the events in
    // memory.
    engine::files::WriteAtomically(_file, Encode(events));
}

}  // namespace KOZ::Kit::EventKit
