// What a store does when its file cannot be written, or cannot be read at all: the failure
// reaches its caller and every listener of OnAnyFailure, and nothing that was not read is
// replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"
#include "template/DataManagerImpl.h"

namespace {

namespace fs = std::filesystem;
using KOZ::PrototypeTemplate::DataFileFailure;
using KOZ::PrototypeTemplate::DataManagerImpl;

// The failure event is static and outlives each test, while its listener captures this fixture.
// TearDown therefore has to remove it, or a store in a later test would call into a destroyed
// object.
class DataManagerImplSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        _token = DataManagerImpl::OnAnyFailure().Add(
            [this](const DataFileFailure& f) { _failures.push_back(f); });
    }
    void TearDown() override { DataManagerImpl::OnAnyFailure().Remove(_token); }

    // Where a store of this name keeps its data inside _dir: the store name plus ".data".
    fs::path File() const { return _dir / "quorvane_game_data.data"; }

    testsupport::TempDir _dir;
    engine::CapturingLog _log;
    std::vector<DataFileFailure> _failures;
    engine::EventToken _token = 0;
};

TEST_F(DataManagerImplSaveTest, ASaveThatCannotBeWrittenThrowsAndIsReported) {
    // Each way the file or its folder can be taken away while the game runs.
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> cases = {
        {"a folder in the file's place",
         [](const fs::path& dir) {
             // The first save left a regular file here, and a folder of the same name can only be
             // made once it is gone. The inner folder keeps the place from being empty.
             fs::remove(dir / "quorvane_game_data.data");
             fs::create_directories(dir / "quorvane_game_data.data" / "inside");
         }},
        {"a file in the folder's place",
         [](const fs::path& dir) {
             // With a regular file named like the folder, no path below it can be opened or
             // created.
             fs::remove_all(dir);
             std::ofstream(dir) << "x";
         }},
    };
    for (const auto& [name, breakIt] : cases) {
        SCOPED_TRACE(name);
        testsupport::TempDir root;
        const fs::path dir = root / "data";
        fs::create_directories(dir);
        // Both rounds share the fixture's list, so it is emptied to let the count of one below
        // belong to this round.
        _failures.clear();
        DataManagerImpl store("quorvane_game_data", dir, &_log);
        store.SetData("Level_quorvane_level", 3);
        // This save must succeed first, so that the later failure can only come from breakIt.
        store.SaveData();
        ASSERT_TRUE(_failures.empty());

        breakIt(dir);
        EXPECT_THROW(store.SaveData(), std::exception);
        ASSERT_EQ(_failures.size(), 1u);
        EXPECT_EQ(_failures[0].Path, (dir / "quorvane_game_data.data").string());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that leaves the rest of the text open.
        EXPECT_EQ(_failures[0].What.rfind("not saved: ", 0), 0u) << _failures[0].What;
    }
}

TEST_F(DataManagerImplSaveTest, AFolderInTheFilesPlaceAtStartIsReportedAndNeverReplaced) {
    fs::create_directories(File() / "keep");
    std::ofstream(File() / "keep" / "note") << "mine";

    DataManagerImpl store("quorvane_game_data", _dir.Path(), &_log);
    EXPECT_FALSE(store.HasData("Level_quorvane_level"));
    ASSERT_EQ(_failures.size(), 1u);
    EXPECT_EQ(_failures[0].Path, File().string());
    EXPECT_EQ(_failures[0].What, "not read: a folder stands in its place");
    EXPECT_EQ(_log.Messages(engine::LogType::Error).size(), 1u);

    // Setting a value still works after the failed read; only the write is refused, and it is
    // reported as a second failure.
    store.SetData("Level_quorvane_level", 4);
    EXPECT_THROW(store.SaveData(), std::runtime_error);
    ASSERT_EQ(_failures.size(), 2u);
    EXPECT_EQ(_failures[1].What.rfind("not saved: ", 0), 0u) << _failures[1].What;
    EXPECT_EQ(engine::files::ReadAll(File() / "keep" / "note"), "mine");
    // The store still serves the game from memory.
    EXPECT_TRUE(store.HasData("Level_quorvane_level"));
}

TEST_F(DataManagerImplSaveTest, ARemovedListenerHearsNoMore) {
    // TearDown removes the same token again, so the test also relies on a repeated Remove being
    // harmless.
    DataManagerImpl::OnAnyFailure().Remove(_token);
    fs::create_directories(File());
    DataManagerImpl store("quorvane_game_data", _dir.Path(), &_log);
    EXPECT_THROW(store.SaveData(), std::runtime_error);
    EXPECT_TRUE(_failures.empty());
}

}  // namespace
