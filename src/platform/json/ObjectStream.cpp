/*
 * Wraps one UTF-8 string in a small binary record stream and unwraps it again, with a CRC-32
 * helper alongside. WriteString lays out a header, one string record and an end marker through
 * ByteWriter; ReadString walks the same fields in the same order through ByteReader and throws
 * FormatError at the first mismatch. Both sides store integers least significant byte first, so
 * any change to the layout has to be made in both.
 */
#include "platform/json/ObjectStream.h"

#include <array>
#include <limits>
#include <string>

#include "platform/core/Utf8.h"

namespace engine::serialization {

namespace {
constexpr std::int32_t MajorVersion = 1;
constexpr std::int32_t MinorVersion = 0;
constexpr std::int32_t NoHeaders = -1;
// Written twice, in the header and in the string record. The reader accepts other ids as long as
// the two agree.
constexpr std::int32_t RootObjectId = 1;
}  // namespace

void ByteWriter::U8(std::uint8_t value) {
    _out.push_back(static_cast<char>(value));
}

// Shifting, rather than copying memory, makes the byte order independent of the machine: 1 is
// written as 01 00 00 00.
void ByteWriter::U32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        U8(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ByteWriter::I32(std::int32_t value) {
    U32(static_cast<std::uint32_t>(value));
}

void ByteWriter::I64(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        U8(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// Seven bits per byte, lowest group first, with the high bit set while more follow. 300 becomes AC
// 02: its low seven bits are 0x2C, plus 0x80, then 300 >> 7 = 2.
void ByteWriter::VarUInt(std::uint32_t value) {
    while (value >= 0x80) {
        U8(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    U8(static_cast<std::uint8_t>(value));
}

void ByteWriter::Bytes(std::string_view bytes) {
    _out.append(bytes);
}

std::string ByteWriter::Take() {
    std::string out = std::move(_out);
    _out.clear();
    return out;
}

// Runs before the position moves, so the reported byte is where the failed read began. Comparing
// with what remains avoids a sum that could overflow for a huge count.
void ByteReader::Need(std::size_t count, const char* what) const {
    if (Remaining() < count) {
        throw FormatError(std::string("stream cut short reading ") + what + " at byte " +
                          std::to_string(_pos));
    }
}

std::uint8_t ByteReader::U8() {
    Need(1, "a byte");
    return static_cast<std::uint8_t>(_data[_pos++]);
}

std::uint32_t ByteReader::U32() {
    // Checked for all four bytes at once, so a short stream is reported as a cut integer with
    // nothing consumed.
    Need(4, "a 32-bit integer");
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t{U8()} << (8 * i);
    return value;
}

std::int32_t ByteReader::I32() {
    return static_cast<std::int32_t>(U32());
}

std::int64_t ByteReader::I64() {
    Need(8, "a 64-bit integer");
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= std::uint64_t{U8()} << (8 * i);
    return static_cast<std::int64_t>(value);
}

std::uint32_t ByteReader::VarUInt() {
    std::uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        const std::uint8_t byte = U8();
        // Four bytes carry 28 bits, leaving three for the fifth, hence the limit 0x07. It also
        // refuses a fifth byte with the continuation bit set. The largest accepted value is 2^31 -
        // 1.
        if (i == 4 && byte > 0x07)
            throw FormatError("variable-length integer exceeds 31 bits");
        value |= std::uint32_t{byte & 0x7Fu} << (7 * i);
        if ((byte & 0x80) == 0)
            return value;
    }
    throw FormatError("variable-length integer longer than five bytes");
}

// Returns a view into the input, not a copy, so it is valid only as long as the underlying data.
std::string_view ByteReader::Bytes(std::size_t count) {
    Need(count, "text");
    const auto out = _data.substr(_pos, count);
    _pos += count;
    return out;
}

std::uint32_t Crc32(std::string_view bytes) {
    // Built once, on the first call; C++ makes this initialisation thread-safe. Each entry is the
    // effect of pushing one byte value through eight single-bit steps.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Starts from all ones and is inverted at the end, as in the common CRC-32; empty input gives
    // 0.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFFu] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// Stops at the first malformed sequence. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8::SequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string ObjectStream::WriteString(std::string_view text) {
    // Keeps the length within the 31 bits that ByteReader::VarUInt accepts. The text should be
    // valid UTF-8, since ReadString refuses anything else.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("object stream: string too long");
    }
    ByteWriter out;
    out.U8(SerializedStreamHeader);
    out.I32(RootObjectId);
    out.I32(NoHeaders);
    out.I32(MajorVersion);
    out.I32(MinorVersion);
    out.U8(BinaryObjectString);
    out.I32(RootObjectId);
    // The length counts bytes, not characters. For "abc" it takes one byte and the whole stream is
    // 17 + 5 + 1 + 3 + 1 = 27 bytes.
    out.VarUInt(static_cast<std::uint32_t>(text.size()));
    out.Bytes(text);
    out.U8(MessageEnd);
    return out.Take();
}

std::string ObjectStream::ReadString(std::string_view stream) {
    ByteReader in(stream);
    if (in.U8() != SerializedStreamHeader)
        throw FormatError("object stream: no stream header");
    const std::int32_t rootId = in.I32();
    in.I32();  // header id: no header records follow in this layout either way
    const std::int32_t major = in.I32();
    const std::int32_t minor = in.I32();
    if (major != MajorVersion || minor != MinorVersion) {
        throw FormatError("object stream: unsupported version " + std::to_string(major) + "." +
                          std::to_string(minor));
    }
    const std::uint8_t record = in.U8();
    if (record != BinaryObjectString) {
        throw FormatError("object stream: the object is not a string (record type " +
                          std::to_string(record) + ")");
    }
    const std::int32_t objectId = in.I32();
    if (objectId != rootId)
        throw FormatError("object stream: the string is not the root object");
    // The length comes from the stream, but Bytes checks it against what is left before anything
    // is copied, so an oversized one throws instead of allocating.
    const std::uint32_t length = in.VarUInt();
    const std::string_view text = in.Bytes(length);
    if (!IsValidUtf8(text))
        throw FormatError("object stream: the string is not valid UTF-8");
    if (in.U8() != MessageEnd)
        throw FormatError("object stream: more than one object");
    if (!in.AtEnd())
        throw FormatError("object stream: bytes after the end record");
    // Copied only after all checks have passed, so the result does not depend on the lifetime of
    // the stream.
    return std::string(text);
}

}  // namespace engine::serialization
