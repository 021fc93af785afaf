/*
 * Checks a binary stream that wraps one string, together with the byte reader and writer, CRC-32
 * and UTF-8 validation. The string tests fix the written bytes exactly, then show that reading
 * accepts other ids but throws FormatError for a stream that is cut, damaged or followed by extra
 * bytes.
 */
#include "platform/json/ObjectStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::serialization::ByteReader;
using engine::serialization::ByteWriter;
using engine::serialization::FormatError;
using engine::serialization::ObjectStream;

namespace {

const std::string Identifier = "3f2a9c1e-7b4d-4e8a-9f10-2c3d4e5f6a7b";

// Takes ints so that zero bytes and values above 0x7F can be listed plainly; the cast keeps the
// low eight bits.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

TEST(ObjectStream, IdentifierIsWrittenInTheSixtyByteLayout) {
    // The size adds up as 17 header bytes, a type byte, four id bytes, one length byte (0x24 is
    // 36), 36 characters and the end byte: 60.
    const std::string expected = Bytes({0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0,   0,
                                        0,    0, 0, 0, 0, 0x06, 1,    0,    0,    0, 0x24}) +
                                 Identifier + Bytes({0x0B});
    const std::string stream = ObjectStream::WriteString(Identifier);
    ASSERT_EQ(stream.size(), 60u);
    EXPECT_EQ(stream, expected);
    EXPECT_EQ(ObjectStream::ReadString(stream), Identifier);
}

TEST(ObjectStream, LongAndNonAsciiTextsRoundTripWithMultiByteLengths) {
    // 127 is the longest length that fits one byte and 128 the first that needs two; 20000 is past
    // 16383 and takes three.
    const std::vector<std::string> texts = {"", "é€𝄞", std::string(127, 'a'), std::string(128, 'b'),
                                            std::string(20000, 'c')};
    for (const auto& text : texts) {
        const std::string stream = ObjectStream::WriteString(text);
        EXPECT_EQ(ObjectStream::ReadString(stream), text) << text.size();
    }
    // 128 needs two length bytes: 0x80 0x01.
    const std::string stream = ObjectStream::WriteString(std::string(128, 'b'));
    // The length starts at offset 22, after the header, the type byte and the id. Each byte
    // carries seven bits, low ones first: 128 leaves 0 plus the continuation bit, then 1.
    EXPECT_EQ(stream.substr(22, 2), Bytes({0x80, 0x01}));
}

TEST(ObjectStream, AcceptsOtherObjectAndHeaderIdsOfTheSameLayout) {
    // The root id in the header and the string's own id are both 7: they have to agree, though the
    // number is free.
    const std::string stream =
        Bytes({0x00, 7, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x06, 7, 0, 0, 0, 3}) + "abc" +
        Bytes({0x0B});
    EXPECT_EQ(ObjectStream::ReadString(stream), "abc");
}

TEST(ObjectStream, EveryCutOfAValidStreamIsRefused) {
    const std::string stream = ObjectStream::WriteString(Identifier);
    for (std::size_t length = 0; length < stream.size(); ++length) {
        EXPECT_THROW(ObjectStream::ReadString(stream.substr(0, length)), FormatError) << length;
    }
}

TEST(ObjectStream, DamagedOrForeignStreamsAreRefused) {
    const std::string valid = ObjectStream::WriteString("abc");
    struct Case {
        const char* name;
        std::string stream;
    };
    // Copies the 27-byte valid stream and changes one byte, so a case differs from it in that spot
    // alone.
    auto with = [&](std::size_t at, int byte) {
        std::string s = valid;
        s[at] = static_cast<char>(byte);
        return s;
    };
    // A length of 4 swallows the end byte at offset 26. The overlong entry spends six bytes on
    // zero, and the last one encodes 0xFFFFFFFF.
    const std::vector<Case> cases = {
        {"no header record", with(0, 0x06)},
        {"major version 2", with(9, 2)},
        {"minor version 1", with(13, 1)},
        {"an array instead of a string", with(17, 0x0F)},
        {"object is not the root", with(18, 2)},
        {"length beyond the end", with(22, 4)},
        {"no end record", with(26, 0x06)},
        {"bytes after the end", valid + "x"},
        {"invalid UTF-8", with(23, 0xFF)},
        {"overlong length", valid.substr(0, 22) + Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x00})},
        {"length beyond 31 bits", valid.substr(0, 22) + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(ObjectStream::ReadString(c.stream), FormatError) << c.name;
    }
}

TEST(ByteReader, ReadsWhatTheWriterWroteLittleEndian) {
    ByteWriter out;
    out.U8(0xAB);
    out.U32(0x01020304u);
    out.I32(-2);
    out.I64(-1234567890123456789LL);
    out.VarUInt(300);
    out.Bytes("xyz");
    const std::string data = out.Take();
    EXPECT_EQ(data.substr(1, 4), Bytes({4, 3, 2, 1}));
    ByteReader in(data);
    EXPECT_EQ(in.U8(), 0xAB);
    EXPECT_EQ(in.U32(), 0x01020304u);
    EXPECT_EQ(in.I32(), -2);
    EXPECT_EQ(in.I64(), -1234567890123456789LL);
    EXPECT_EQ(in.VarUInt(), 300u);
    // The writer's Bytes stores no length, so the reader has to know the count.
    EXPECT_EQ(in.Bytes(3), "xyz");
    EXPECT_TRUE(in.AtEnd());
    EXPECT_THROW(in.U8(), FormatError);
}

TEST(Crc32, MatchesTheStandardCheckValue) {
    EXPECT_EQ(engine::serialization::Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(engine::serialization::Crc32(""), 0u);
}

// Besides overlong, surrogate, cut and stray bytes, F4 90 80 80 would be U+110000, one past the
// last code point.
TEST(Utf8, RefusesMalformedSequences) {
    EXPECT_TRUE(engine::serialization::IsValidUtf8("plain é € 𝄞"));
    for (const auto& bad :
         {Bytes({0xC0, 0xAF}), Bytes({0xE0, 0x80, 0x80}), Bytes({0xED, 0xA0, 0x80}),
          Bytes({0xF4, 0x90, 0x80, 0x80}), Bytes({0xE2, 0x82}), Bytes({0x80})}) {
        EXPECT_FALSE(engine::serialization::IsValidUtf8(bad));
    }
}

}  // namespace
