/*
 * Checks that an installation gets one identifier and keeps it. The provider does its file work
 * while being constructed: it reads the stored string, or makes a UUID and writes it when there is
 * no file, so a second provider on the same folder plays the next launch. Damaged content is moved
 * aside with a warning and replaced, whereas a file that cannot be opened raises an error, because
 * a new identifier would then overwrite one that may be intact.
 */
#include "kits/basekit/marketdistributions/InstallationIdProvider.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/device/Uuid.h"
#include "platform/json/ObjectStream.h"
#include "support/DescriptorsExhausted.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using engine::serialization::ObjectStream;
using KOZ::Kit::BaseKit::InstallationIdProvider;

namespace {

class InstallationIdTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return _dir / InstallationIdProvider::FileName; }
    // The stream is a temporary, so the file is flushed and closed before the call returns and a
    // provider can read it at once. Binary mode keeps the bytes exactly as given.
    void WriteFile(const std::string& bytes) const {
        std::ofstream(File(), std::ios::binary) << bytes;
    }

    testsupport::TempDir _dir;
    engine::CapturingLog _log;
};

TEST_F(InstallationIdTest, FirstLaunchWritesSixtyBytesThatLaterProvidersRead) {
    const InstallationIdProvider first(_dir.Path(), _log);
    const std::string id = first.GetInstallationId();
    EXPECT_TRUE(engine::IsUuidText(id)) << id;
    // Index 14 is the first digit of the third group: 8 digits, a dash, 4 digits and a dash come
    // before it.
    EXPECT_EQ(id[14], '4');  // version 4
    EXPECT_EQ(id.find_first_of("ABCDEF"), std::string::npos);
    const auto bytes = engine::files::ReadAll(File());
    ASSERT_TRUE(bytes.has_value());
    // The identifier takes 36 of the 60 bytes; the other 24 belong to the stream format around it.
    EXPECT_EQ(bytes->size(), 60u);
    EXPECT_EQ(*bytes, ObjectStream::WriteString(id));
    EXPECT_EQ(InstallationIdProvider(_dir.Path(), _log).GetInstallationId(), id);
    // A first launch is normal, so a missing file must not cause a warning.
    EXPECT_TRUE(_log.Entries().empty());
}

TEST_F(InstallationIdTest, ThePlatformFormUsesThePersistentDataFolder) {
    engine::testing::World world;
    const std::string id = InstallationIdProvider(world.GetPlatform()).GetInstallationId();
    EXPECT_EQ(engine::files::ReadAll(world.DataPath() / InstallationIdProvider::FileName),
              ObjectStream::WriteString(id));
}

TEST_F(InstallationIdTest, AnyStoredStringIsKept) {
    // A stored string need not be a UUID. Replacing it would give an existing installation a new
    // identity, so it is returned as it stands and the file keeps its bytes.
    WriteFile(ObjectStream::WriteString("legacy-installation"));
    EXPECT_EQ(InstallationIdProvider(_dir.Path(), _log).GetInstallationId(), "legacy-installation");
    EXPECT_EQ(engine::files::ReadAll(File()), ObjectStream::WriteString("legacy-installation"));
}

TEST_F(InstallationIdTest, DistinctInstallationsGetDistinctIdentifiers) {
    testsupport::TempDir other;
    EXPECT_NE(InstallationIdProvider(_dir.Path(), _log).GetInstallationId(),
              InstallationIdProvider(other.Path(), _log).GetInstallationId());
}

TEST_F(InstallationIdTest, AnUnreadableFileIsMovedAsideAndReplaced) {
    const std::string valid = ObjectStream::WriteString("3f2a9c1e-7b4d-4e8a-9f10-2c3d4e5f6a7b");
    // The rows fail for different reasons: no bytes, 40 of the 60 bytes, text that is no stream,
    // one changed byte at offset 17 with the length intact, and a well-formed stream whose string
    // is refused for its line break.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"cut", valid.substr(0, 40)},
        {"not a stream", "{\"id\": 1}"},
        {"another object", valid.substr(0, 17) + std::string(1, '\x0F') + valid.substr(18)},
        // It would go out in every session ping's headers.
        {"a line break", ObjectStream::WriteString("3f2a9c1e\r\nX-Injected: 1")},
    };
    for (const auto& [name, bytes] : cases) {
        // Each row has its own folder and log, so the counts of one below refer to that row alone.
        testsupport::TempDir dir;
        { std::ofstream(dir / InstallationIdProvider::FileName, std::ios::binary) << bytes; }
        engine::CapturingLog log;
        const std::string id = InstallationIdProvider(dir.Path(), log).GetInstallationId();
        EXPECT_TRUE(engine::IsUuidText(id)) << name;
        EXPECT_EQ(engine::files::ReadAll(dir / InstallationIdProvider::FileName),
                  ObjectStream::WriteString(id))
            << name;
        std::vector<std::filesystem::path> aside;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            // Only a part of the name is matched, since the rest of it is not fixed by this test.
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
                aside.push_back(entry.path());
            }
        }
        // This has to stop the test on failure, because the first element is read next.
        ASSERT_EQ(aside.size(), 1u) << name;
        // The old bytes must survive unchanged under the new name, so nothing is lost by the
        // replacement.
        EXPECT_EQ(engine::files::ReadAll(aside[0]), bytes) << name;
        EXPECT_EQ(log.Messages(engine::LogType::Warning).size(), 1u) << name;
        EXPECT_TRUE(log.Contains("game_event_iid.dat", engine::LogType::Warning)) << name;
    }
}

TEST_F(InstallationIdTest, AFileThatCannotBeOpenedKeepsTheIdentityAndFails) {
    const std::string id = InstallationIdProvider(_dir.Path(), _log).GetInstallationId();
    {
        // Opening files fails while this object lives. The inner block ends its life before the
        // checks below, which need to open the file themselves.
        testsupport::DescriptorsExhausted exhausted;
        EXPECT_THROW(InstallationIdProvider(_dir.Path(), _log), std::runtime_error);
    }
    // The failed construction must have left the file alone, and the next provider has to return
    // the same identifier as before.
    EXPECT_EQ(engine::files::ReadAll(File()), ObjectStream::WriteString(id));
    EXPECT_EQ(InstallationIdProvider(_dir.Path(), _log).GetInstallationId(), id);

    // A folder in the file's place cannot be read either; it is not damage to move aside.
    testsupport::TempDir other;
    std::filesystem::create_directory(other / InstallationIdProvider::FileName);
    // The error is caught by hand because its text has to name the file, which a plain check for
    // the type would not show.
    try {
        InstallationIdProvider provider(other.Path(), _log);
        ADD_FAILURE() << "a folder was taken for a missing file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("game_event_iid.dat"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(std::filesystem::is_directory(other / InstallationIdProvider::FileName));
    // The folder must be the only entry left, so nothing was renamed and no partial file was
    // written beside it.
    for (const auto& entry : std::filesystem::directory_iterator(other.Path()))
        EXPECT_EQ(entry.path().filename(), InstallationIdProvider::FileName);
    EXPECT_TRUE(_log.Messages(engine::LogType::Warning).empty());
}

TEST_F(InstallationIdTest, MissingFolderIsMadeAndAFolderThatCannotBeMadeFails) {
    // Neither level exists yet, so the provider has to create both folders before it can write.
    const auto nested = _dir / "a" / "b";
    const std::string id = InstallationIdProvider(nested, _log).GetInstallationId();
    EXPECT_EQ(engine::files::ReadAll(nested / InstallationIdProvider::FileName),
              ObjectStream::WriteString(id));

    WriteFile("x");
    const auto blocked = File() / "inside";  // a regular file stands where the folder would be
    EXPECT_THROW(InstallationIdProvider(blocked, _log), std::runtime_error);
}

}  // namespace
