// Binary object streams: the record layout that a binary object serializer gives a single string
// (the installation identifier file), and the bounds-checked little-endian reader and writer that
// our own binary files share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::serialization {

/// A stream that is cut short, damaged or not of the expected shape.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Appends little-endian integers and length-prefixed text to a byte string.
class ByteWriter {
public:
    void U8(std::uint8_t value);
    void U32(std::uint32_t value);
    void I32(std::int32_t value);
    void I64(std::int64_t value);
    /// Unsigned integer in 7-bit groups, low group first; the high bit marks a following byte.
    void VarUInt(std::uint32_t value);
    void Bytes(std::string_view bytes);

    const std::string& Data() const { return _out; }
    /// Moves the bytes out; the writer starts over empty.
    std::string Take();

private:
    std::string _out;
};

/// Reads what ByteWriter writes; any read past the end throws FormatError.
class ByteReader {
public:
    explicit ByteReader(std::string_view data) : _data(data) {}

    std::uint8_t U8();
    std::uint32_t U32();
    std::int32_t I32();
    std::int64_t I64();
    /// At most five bytes, value within 31 bits (the form a string length takes).
    std::uint32_t VarUInt();
    /// The next `count` bytes, which stay owned by the reader's data.
    std::string_view Bytes(std::size_t count);

    std::size_t Position() const { return _pos; }
    std::size_t Remaining() const { return _data.size() - _pos; }
    bool AtEnd() const { return _pos == _data.size(); }

private:
    void Need(std::size_t count, const char* what) const;

    std::string_view _data;
    std::size_t _pos = 0;
};

/// CRC-32 (IEEE 802.3, as zlib computes it) of the bytes: detects damage in our binary files.
std::uint32_t Crc32(std::string_view bytes);

/// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view text);

/// A stream of one string object: header record, string record, end record.
class ObjectStream {
public:
    /// The stream for `text` (UTF-8). A 36-character text gives 60 bytes.
    static std::string WriteString(std::string_view text);
    /// The text of a stream whose one object is a string. Throws FormatError for anything else:
    /// a cut or overlong stream, another record, a version other than 1.0, invalid UTF-8.
    static std::string ReadString(std::string_view stream);

    /// Record types of the layout.
    static constexpr std::uint8_t SerializedStreamHeader = 0x00;
    static constexpr std::uint8_t BinaryObjectString = 0x06;
    static constexpr std::uint8_t MessageEnd = 0x0B;
};

}  // namespace engine::serialization
