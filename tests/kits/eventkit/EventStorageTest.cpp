/*
 * Exercises the event store at two levels: the byte format, through the static Encode and Decode,
 * and the file cycle, through SaveEvents and GetSavedEvents on a temporary directory. The fixture
 * builds a new directory, capturing log and storage for each test, so no saved file carries over.
 * Content that fails to decode is moved aside with one warning and reads as an empty list. A file
 * that cannot be opened instead raises std::runtime_error and stays where it is, since its events
 * may still be good.
 */
#include "kits/eventkit/EventStorage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/json/ObjectStream.h"
#include "support/DescriptorsExhausted.h"
#include "support/TempDir.h"

using engine::serialization::FormatError;
using KOZ::Kit::EventKit::Event;
using KOZ::Kit::EventKit::EventStorage;

namespace {

// Between them the two events hold text, integers, booleans and a null, plus the cases likeliest
// to break a codec: empty text, both int64_t limits, and UTF-8 characters of two, three and four
// bytes beside a newline and a quote.
std::vector<Event> SampleEvents() {
    return {
        Event::Builder("application_start", R"({"app_key":"quorvane"})")
            .Put("installation_id", "3f2a9c1e-7b4d-4e8a-9f10-2c3d4e5f6a7b")
            .Put("local_ts_millis", std::int64_t{1767225600123})
            .Put("online", false)
            .Put("apps_flyer_id", "")
            .Put("absent", nullptr)
            .Build(),
        Event::Builder("advertising_id", "é€𝄞\n\"")
            .Put("min", std::numeric_limits<std::int64_t>::min())
            .Put("max", std::numeric_limits<std::int64_t>::max())
            .Put("yes", true)
            .Build(),
    };
}

class EventStorageTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return _dir / EventStorage::FileName; }
    void WriteFile(const std::string& bytes) const {
        std::ofstream(File(), std::ios::binary) << bytes;
    }
    std::vector<std::filesystem::path> MovedAside() const {
        std::vector<std::filesystem::path> out;
        for (const auto& entry : std::filesystem::directory_iterator(_dir.Path())) {
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
                out.push_back(entry.path());
            }
        }
        return out;
    }

    testsupport::TempDir _dir;
    engine::CapturingLog _log;
    EventStorage _storage{_dir.Path(), _log};
};

TEST_F(EventStorageTest, EventsRoundTripWithTheirFieldsInOrder) {
    EXPECT_TRUE(_storage.GetSavedEvents().empty());
    const auto events = SampleEvents();
    _storage.SaveEvents(events);
    EXPECT_EQ(_storage.EventStorageFilePath(), File());
    // A second storage on the same directory has to return the events, so they must have come from
    // the file.
    EXPECT_EQ(EventStorage(_dir.Path(), _log).GetSavedEvents(), events);
    _storage.SaveEvents({});
    EXPECT_TRUE(_storage.GetSavedEvents().empty());
    EXPECT_TRUE(std::filesystem::exists(File()));
    EXPECT_TRUE(_log.Entries().empty());
}

TEST_F(EventStorageTest, HeaderNamesTheLayoutVersionLengthAndChecksum) {
    const std::string bytes = EventStorage::Encode({});
    const std::string payload(4, '\0');
    const std::uint32_t crc = engine::serialization::Crc32(payload);
    std::string expected = "QVES";
    // Version 1, then payload length 4, both little-endian in four bytes. The explicit size 8
    // keeps the zero bytes, at which a plain C string would end.
    expected += std::string("\x01\x00\x00\x00\x04\x00\x00\x00", 8);
    for (int i = 0; i < 4; ++i)
        expected.push_back(static_cast<char>(crc >> (8 * i)));
    expected += payload;
    EXPECT_EQ(bytes, expected);
}

TEST_F(EventStorageTest, EveryCutAndEveryFlippedByteIsDetected) {
    const std::string valid = EventStorage::Encode(SampleEvents());
    for (std::size_t length = 0; length < valid.size(); ++length) {
        EXPECT_THROW(EventStorage::Decode(valid.substr(0, length)), FormatError) << length;
    }
    for (std::size_t at = 0; at < valid.size(); ++at) {
        std::string damaged = valid;
        // XOR with a non-zero constant changes whatever byte is there, so no round leaves the data
        // intact: 0x00 becomes 0x5A.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        EXPECT_THROW(EventStorage::Decode(damaged), FormatError) << at;
    }
    EXPECT_THROW(EventStorage::Decode(valid + '\0'), FormatError);
}

TEST_F(EventStorageTest, AbsurdCountsWithAValidChecksumAreRefused) {
    // A payload that claims four billion events in four bytes.
    const std::string payload("\xFF\xFF\xFF\xFF", 4);
    std::string bytes = "QVES";
    bytes += std::string("\x01\x00\x00\x00\x04\x00\x00\x00", 8);
    // The checksum matches the payload, so Decode cannot refuse these bytes for damage; the count
    // of 4294967295 itself has to fail, and as FormatError rather than as a failed allocation.
    const std::uint32_t crc = engine::serialization::Crc32(payload);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>(crc >> (8 * i)));
    EXPECT_THROW(EventStorage::Decode(bytes + payload), FormatError);
}

TEST_F(EventStorageTest, AnUnreadableFileIsMovedAsideAndStorageStartsEmpty) {
    const std::string valid = EventStorage::Encode(SampleEvents());
    const std::string damaged = valid.substr(0, valid.size() / 2);
    WriteFile(damaged);
    EXPECT_TRUE(_storage.GetSavedEvents().empty());
    const auto aside = MovedAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(engine::files::ReadAll(aside[0]), damaged);
    EXPECT_FALSE(std::filesystem::exists(File()));
    ASSERT_EQ(_log.Messages(engine::LogType::Warning).size(), 1u);
    EXPECT_TRUE(_log.Contains(EventStorage::FileName, engine::LogType::Warning));

    _storage.SaveEvents(SampleEvents());
    EXPECT_EQ(_storage.GetSavedEvents(), SampleEvents());
}

TEST_F(EventStorageTest, AFileThatCannotBeOpenedIsReportedAndLeftInPlace) {
    _storage.SaveEvents(SampleEvents());
    {
        // The inner scope ends the guard before the checks below, which need descriptors of their
        // own to list the directory and read the file.
        testsupport::DescriptorsExhausted exhausted;
        EXPECT_THROW(_storage.GetSavedEvents(), std::runtime_error);
    }
    EXPECT_TRUE(MovedAside().empty());
    EXPECT_TRUE(_log.Entries().empty());
    EXPECT_EQ(_storage.GetSavedEvents(), SampleEvents());

    testsupport::TempDir other;
    std::filesystem::create_directory(other / EventStorage::FileName);
    EXPECT_THROW(EventStorage(other.Path(), _log).GetSavedEvents(), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_directory(other / EventStorage::FileName));
}

TEST_F(EventStorageTest, AFailedWriteIsReported) {
    // A regular file stands where the storage expects its directory, so no file can be created
    // under that path.
    std::ofstream(_dir / "blocker", std::ios::binary) << "x";
    EventStorage blocked(_dir / "blocker", _log);
    EXPECT_THROW(blocked.SaveEvents(SampleEvents()), std::runtime_error);
}

}  // namespace
