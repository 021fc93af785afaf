// The game's debug options in the platform's panel, pressed and filled in as a developer would,
// against a whole game scene.
#include "ui/DebugOptions.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/GameTestWorld.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/render/RecordingDebugPanel.h"
#include "support/TempDir.h"
#include "template/DebugOptionsEvents.h"
#include "template/TemplateGraph.h"
#include "ui/IWindow.h"

namespace {

namespace fs = std::filesystem;

using gametest::GameTestWorld;
using KOZ::PrototypeTemplate::DebugOptionsEvents;
using KOZ::PrototypeTemplate::TemplateGraph;
using KOZ::PrototypeTemplate::WindowVisibilityStatus;

// Builds a running game with its debug options registered in a recording panel, so tests act
// through the panel and look at the game, the events and the data file. The options are created
// last, once the scene has been built and stepped for one frame.
class DebugOptionsTest : public ::testing::Test {
protected:
    DebugOptionsTest() {
        world.GetPlatform().DebugPanel = &panel;
        gametest::GameSceneOptions options;
        // Subscribed before the game starts up, so the scene's own first load is counted and loads
        // is already 1 when a test begins.
        options.BeforeStartUp = [this](GameTestWorld& w) {
            w.flow->OnLoadLevel.Add([this] { ++loads; });
        };
        world.BuildGameScene(options);
        world.Step(GameTestWorld::Dt);
        options_ = &DebugOptions::OnStartup(world.GetPlatform());
    }

    std::string DataFileText() {
        return engine::files::ReadAll(world.GameDataFile()).value_or("<no file>");
    }

    GameTestWorld world;
    engine::RecordingDebugPanel panel;
    DebugOptions* options_ = nullptr;
    int loads = 0;
};

TEST_F(DebugOptionsTest, TheContainerListsTheCheatsAndTheResetWithTheCurrencyInStepsOfAHundred) {
    EXPECT_EQ(DebugOptions::Current(), options_);
    ASSERT_EQ(panel.Containers().size(), 1u);
    const engine::DebugOptionContainer& container = panel.Containers()[0];
    EXPECT_EQ(container.Name, "DebugOptions");
    struct Expected {
        const char* Category;
        const char* Name;
        engine::DebugOption::Kind Kind;
        int Step;
    };
    // Compared position by position, so the order of registration matters. Step is checked only
    // for the Int options; the 1 given for an action is not compared.
    const std::vector<Expected> expected = {
        {"Cheats", "WinGame", engine::DebugOption::Kind::Action, 1},
        {"Cheats", "LoseGame", engine::DebugOption::Kind::Action, 1},
        {"Cheats", "CurrencyCoins", engine::DebugOption::Kind::Int, 100},
        {"Cheats", "Level", engine::DebugOption::Kind::Int, 1},
        {"Debug", "Reset", engine::DebugOption::Kind::Action, 1},
    };
    ASSERT_EQ(container.Options.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const engine::DebugOption& option = container.Options[i];
        EXPECT_EQ(option.Category, expected[i].Category) << option.Name;
        EXPECT_EQ(option.Name, expected[i].Name);
        EXPECT_EQ(option.Type, expected[i].Kind) << option.Name;
        if (option.Type == engine::DebugOption::Kind::Int) {
            EXPECT_EQ(option.Step, expected[i].Step) << option.Name;
        }
    }
    // The field does not mirror the game: it reads 0 although level 1 is being shown.
    EXPECT_EQ(panel.Read("Level"), 0);
    EXPECT_EQ(panel.Read("CurrencyCoins"), 0);
}

TEST_F(DebugOptionsTest, EnteringALevelReloadsTheGameThereAndSavesIt) {
    ASSERT_EQ(loads, 1);
    // Levels are entered counting from 1 but kept counting from 0, so entering 3 gives the id 2,
    // and 2 is what the file stores.
    EXPECT_EQ(panel.Enter("Level", 3), 3);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(world.level->LevelId() + 1, 3) << "the level shown";
    EXPECT_EQ(DataFileText(), R"({"Level_quorvane_level":2})");
    // Some frames for the reloaded game to run, to see that it is being played and stays on the
    // level entered.
    world.StepFrames(10, GameTestWorld::Dt);
    EXPECT_TRUE(GameManager::IsGamePlaying());
    EXPECT_EQ(world.level->LevelId(), 2);
}

TEST_F(DebugOptionsTest, NegativeValuesChangeNothingAndTheFieldsKeepTheLastValue) {
    int levelRaises = 0;
    std::vector<int> currencies;
    DebugOptionsEvents::OnLevelChanged.Add([&](int) { ++levelRaises; });
    DebugOptionsEvents::OnCurrencyChanged.Add([&](int v) { currencies.push_back(v); });

    EXPECT_EQ(panel.Enter("Level", 2), 2);
    EXPECT_EQ(panel.Enter("CurrencyCoins", 300), 300);
    // Taken after the two accepted entries, so any later difference must come from a refused one.
    const std::string saved = DataFileText();
    const int loadsBefore = loads;
    // Enter returns what the field holds afterwards, so a refused value gives back the earlier
    // one: 2 here and 300 for the coins.
    EXPECT_EQ(panel.Enter("Level", -1), 2);
    EXPECT_EQ(panel.Enter("CurrencyCoins", -100), 300);
    EXPECT_EQ(levelRaises, 1);
    EXPECT_EQ(currencies, std::vector<int>{300});
    EXPECT_EQ(loads, loadsBefore);
    EXPECT_EQ(world.level->LevelId(), 1);
    EXPECT_EQ(DataFileText(), saved);
    // Zero is not negative: it is kept and raised.
    EXPECT_EQ(panel.Enter("CurrencyCoins", 0), 0);
    EXPECT_EQ(currencies, (std::vector<int>{300, 0}));
}

TEST_F(DebugOptionsTest, WinAndLoseAreRaisedButChangeNothingInPlay) {
    int wins = 0, losses = 0;
    DebugOptionsEvents::OnWinLevel.Add([&] { ++wins; });
    DebugOptionsEvents::OnLoseLevel.Add([&] { ++losses; });
    const std::string saved = DataFileText();
    panel.Press("WinGame");
    panel.Press("LoseGame");
    // Thirty frames give a late reaction time to appear, such as a window opening or the level
    // moving on.
    world.StepFrames(30, GameTestWorld::Dt);
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(losses, 1);
    EXPECT_TRUE(GameManager::IsGamePlaying());
    EXPECT_EQ(world.ui->GetWinWindow().VisibilityStatus(), WindowVisibilityStatus::Closed);
    EXPECT_EQ(world.ui->GetLoseWindow().VisibilityStatus(), WindowVisibilityStatus::Closed);
    EXPECT_EQ(world.level->LevelId(), 0);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(DataFileText(), saved);
}

TEST_F(DebugOptionsTest, AStartUpReplacesTheOptionsAndThePanelFollows) {
    // Leaves a value in the old options, so the 0 read below can only belong to the new ones.
    panel.Enter("Level", 2);
    DebugOptions& again = DebugOptions::OnStartup(world.GetPlatform());
    EXPECT_EQ(DebugOptions::Current(), &again);
    EXPECT_EQ(panel.Containers().size(), 1u);
    EXPECT_EQ(panel.Read("Level"), 0) << "the new options start afresh";
    // The entry must reach the new object: a panel still tied to the replaced options would leave
    // its coins at 0.
    panel.Enter("CurrencyCoins", 100);
    EXPECT_EQ(again.CurrencyCoins(), 100);

    // A copy, so taking the panel away does not touch the platform the world uses.
    engine::Platform none = world.GetPlatform();
    none.DebugPanel = nullptr;
    EXPECT_THROW(DebugOptions::OnStartup(none), std::logic_error);
}

// The data folder as a played game leaves it (the game's level saved, the identifier, the haptics
// switch, the stored events), with a sub-folder of the player's, links that point out of it and a
// preference set.
class DebugOptionsResetTest : public DebugOptionsTest {
protected:
    DebugOptionsResetTest() : data(world.DataPath()) {
        // Makes the game save its level, which puts the game's data file in the folder along with
        // what the start-up wrote.
        panel.Enter("Level", 3);
        fs::create_directories(data / "screens" / "old");
        Write(data / "screens" / "a.png", "png");
        Write(data / "screens" / "old" / "b.png", "png");
        Write(outside / "keep.txt", "mine");
        fs::create_directories(outside / "folder");
        Write(outside / "folder" / "inner.txt", "mine too");
        // Both links lead out of the data folder. A wipe that followed them would destroy files it
        // does not own, so the tests look at the targets afterwards.
        fs::create_symlink(outside / "keep.txt", data / "link-to-file");
        fs::create_directory_symlink(outside / "folder", data / "link-to-folder");
        world.Preferences().SetInt("volume", 7);
        DebugOptionsEvents::OnReset.Add([this] { ++resets; });
        // The test world builds its scene in place, so there is no first scene to load again:
        // the request is only counted.
        world.App().SetReloadHandler(nullptr);
    }

    // Does not create folders, so the parent must exist before the call.
    static void Write(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(data))
            names.push_back(e.path().filename().string());
        return names;
    }

    const fs::path data;
    testsupport::TempDir outside;
    int resets = 0;
};

TEST_F(DebugOptionsResetTest, TheResetWipesTheDataFolderInOrderThenAsksForTheFirstScene) {
    // Checked first, because an empty folder after the reset proves little if these files had
    // never been written.
    for (const char* file : {"quorvane_game_data.data", "game_event_iid.dat", "haptics_data.data",
                             "event-storage-path-4.dat"}) {
        ASSERT_TRUE(fs::exists(data / file)) << file;
    }
    // Setting up may already have saved the preferences, so only the difference from this count is
    // judged.
    const int savesBefore = world.Preferences().SaveCount();
    // What the hook's subscribers find: the files gone, the panel and the graph not yet.
    struct AtOnReset {
        bool FolderEmpty = false;
        bool PreferencesKept = true;
        int PreferenceSaves = 0;
        int PanelDestroys = -1;
        bool GraphReady = false;
        int ReloadRequests = -1;
    } seen;
    DebugOptionsEvents::OnReset.Add([&] {
        seen.FolderEmpty = fs::is_empty(data);
        seen.PreferencesKept = world.Preferences().HasKey("volume");
        seen.PreferenceSaves = world.Preferences().SaveCount() - savesBefore;
        seen.PanelDestroys = panel.DestroyCount();
        seen.GraphReady = TemplateGraph::ReadyCoordinator() != nullptr;
        seen.ReloadRequests = world.App().ReloadRequests();
    });

    // The order expected is: folder and preferences cleared and saved, then the hook, and after it
    // the panel destroyed, the graph taken down and the reload requested. A subscriber can
    // therefore still use the graph but finds no saved data.
    panel.Press("Reset");

    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(seen.FolderEmpty) << ::testing::PrintToString(Names());
    EXPECT_FALSE(seen.PreferencesKept);
    EXPECT_EQ(seen.PreferenceSaves, 1);
    EXPECT_EQ(seen.PanelDestroys, 0);
    EXPECT_TRUE(seen.GraphReady);
    EXPECT_EQ(seen.ReloadRequests, 0);

    EXPECT_TRUE(fs::is_empty(data)) << ::testing::PrintToString(Names());
    EXPECT_EQ(panel.DestroyCount(), 1);
    EXPECT_EQ(TemplateGraph::ReadyCoordinator(), nullptr);
    EXPECT_EQ(world.App().ReloadRequests(), 1);
    // The links went, not what they point at.
    EXPECT_EQ(engine::files::ReadAll(outside / "keep.txt"), "mine");
    EXPECT_EQ(engine::files::ReadAll(outside / "folder" / "inner.txt"), "mine too");

    // The options and the panel's list outlive the reset, with the values last entered; the
    // level manager no longer answers the level field.
    EXPECT_EQ(DebugOptions::Current(), options_);
    ASSERT_EQ(panel.Containers().size(), 1u);
    EXPECT_EQ(panel.Containers()[0].Options.size(), 5u);
    EXPECT_EQ(panel.Read("Level"), 3);
    const int loadsBefore = loads;
    // The field still takes the value, but no load follows and no data file is written again, so
    // the wiped folder does not gain a new save.
    panel.Enter("Level", 2);
    EXPECT_EQ(loads, loadsBefore);
    EXPECT_FALSE(fs::exists(world.GameDataFile()));
}

TEST_F(DebugOptionsResetTest, AnEntryThatCannotBeDeletedStopsTheResetThereNamingIt) {
    // "locked" comes before "screens": the folders go first, in name order.
    fs::create_directories(data / "locked");
    // Removing an entry needs write permission on the folder that holds it, so taking that away
    // from the folder protects this file.
    Write(data / "locked" / "stuck.txt", "x");
    fs::permissions(data / "locked",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Restores the permissions and removes the replaced delete function however the test ends, so
    // the data folder can be cleaned up and later tests delete normally.
    struct Unlock {
        fs::path Folder;
        ~Unlock() {
            fs::permissions(Folder, fs::perms::owner_all, fs::perm_options::add);
            DebugOptions::SetRemoveForTesting(nullptr);
        }
    } unlock{data / "locked"};
    if (::geteuid() == 0) {
        // Root deletes from a read-only folder: the file system's refusal is played instead.
        DebugOptions::SetRemoveForTesting(
            [locked = data / "locked"](const fs::path& path, std::error_code& ec) {
                // Only entries directly inside the locked folder are refused; the rest are really
                // deleted, so the reset gets as far as it would with a true refusal.
                if (path.parent_path() == locked)
                    ec = std::make_error_code(std::errc::permission_denied);
                else
                    fs::remove(path, ec);
            });
    }

    try {
        panel.Press("Reset");
        // Reached only if the press returns normally. The failure is recorded without leaving, so
        // the checks below still run.
        ADD_FAILURE() << "the reset went through";
    } catch (const fs::filesystem_error& e) {
        // The error names the file and not its folder, because a folder's contents are deleted
        // before the folder itself.
        EXPECT_EQ(e.path1(), data / "locked" / "stuck.txt");
        EXPECT_EQ(e.code(), std::errc::permission_denied);
        EXPECT_NE(std::string(e.what()).find((data / "locked" / "stuck.txt").string()),
                  std::string::npos)
            << e.what();
    }
    // Nothing after that point: the rest of the folder, the hook, the panel, the graph, the
    // reload.
    EXPECT_TRUE(fs::exists(data / "locked" / "stuck.txt"));
    // Folders are taken in name order and before the loose files, so a stop at "locked" leaves
    // "screens" and both data files as they were.
    EXPECT_TRUE(fs::exists(data / "screens" / "old" / "b.png"));
    EXPECT_EQ(DataFileText(), R"({"Level_quorvane_level":2})");
    EXPECT_TRUE(fs::exists(data / "game_event_iid.dat"));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(panel.DestroyCount(), 0);
    EXPECT_NE(TemplateGraph::ReadyCoordinator(), nullptr);
    EXPECT_EQ(world.App().ReloadRequests(), 0);
}

TEST_F(DebugOptionsResetTest, ADataPathThatIsEmptyOrNotAFolderIsRefusedBeforeAnythingIsDeleted) {
    // The reset needs an existing folder to work on. A plain file and a path that leads nowhere
    // fail that test, and the file must survive the attempt.
    Write(outside / "a-file", "x");
    for (const std::string& path :
         {std::string(), (outside / "a-file").string(), (outside / "missing").string()}) {
        SCOPED_TRACE("'" + path + "'");
        engine::ApplicationInfo info;
        info.Identifier = "com.example.test";
        info.PersistentDataPath = path;
        engine::Application app(info);
        // A copy of the platform that differs only in its application, so the reset sees the bad
        // path while the panel and preferences remain the fixture's.
        engine::Platform platform = world.GetPlatform();
        platform.Application = &app;
        // Replaces the options the fixture made, so options_ must not be used after this.
        DebugOptions& options = DebugOptions::OnStartup(platform);
        const int saves = world.Preferences().SaveCount();

        // The path has to be checked before the first change, since the preferences, the hook, the
        // panel and the reload are all expected untouched.
        EXPECT_THROW(options.Reset(), std::runtime_error);
        EXPECT_TRUE(world.Preferences().HasKey("volume"));
        EXPECT_EQ(world.Preferences().SaveCount(), saves);
        EXPECT_EQ(engine::files::ReadAll(outside / "a-file"), "x");
        EXPECT_TRUE(fs::exists(data / "screens" / "a.png"));
        EXPECT_EQ(resets, 0);
        EXPECT_EQ(panel.DestroyCount(), 0);
        EXPECT_NE(TemplateGraph::ReadyCoordinator(), nullptr);
        EXPECT_EQ(app.ReloadRequests(), 0);
        DebugOptions::ClearCurrent();  // it points at this iteration's platform
    }
}

// A data folder given as "." in a checkout or as the home folder: the reset refuses it whole.
TEST_F(DebugOptionsResetTest, TheHomeFolderOrOneHoldingTheWorkingFolderIsNeverWiped) {
    // Lies inside the temporary folder, so a guard that failed would wipe only test files.
    const fs::path guarded = outside / "project";
    fs::create_directories(guarded / "src");
    Write(guarded / "keep.txt", "mine");
    // The working folder and HOME belong to the whole process, so both are saved here and put back
    // in each round before the checks.
    const fs::path cwd = fs::current_path();
    const char* home = std::getenv("HOME");
    // Copied into a string because the pointer from getenv may no longer hold the old value once
    // setenv has run.
    const std::string oldHome = home != nullptr ? home : "";
    struct Case {
        const char* Name;
        fs::path WorkingFolder;
        fs::path Home;
        fs::path DataPath;
    };
    // Each case leaves a single reason for refusal. In the first two HOME is the folder above, so
    // only the working folder can protect the project; in the last the test's own working folder
    // lies elsewhere, so only HOME can. The "." and the trailing slash show that the paths are not
    // compared as plain text.
    const Case cases[] = {
        {"working folder inside", guarded / "src", outside.Path(), guarded},
        {"working folder itself, as a relative path", guarded, outside.Path(), "."},
        {"the home folder, with a trailing slash", cwd, guarded, guarded.string() + "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Must come before the reset, because a data path of "." means whatever the working folder
        // is at that moment.
        fs::current_path(c.WorkingFolder);
        ::setenv("HOME", c.Home.c_str(), 1);
        engine::ApplicationInfo info;
        info.Identifier = "com.example.test";
        info.PersistentDataPath = c.DataPath.string();
        engine::Application app(info);
        engine::Platform platform = world.GetPlatform();
        platform.Application = &app;
        DebugOptions& options = DebugOptions::OnStartup(platform);
        EXPECT_THROW(options.Reset(), std::runtime_error);
        fs::current_path(cwd);
        ::setenv("HOME", oldHome.c_str(), 1);
        EXPECT_EQ(engine::files::ReadAll(guarded / "keep.txt"), "mine");
        EXPECT_TRUE(fs::is_directory(guarded / "src"));
        EXPECT_TRUE(world.Preferences().HasKey("volume"));
        EXPECT_EQ(app.ReloadRequests(), 0);
        DebugOptions::ClearCurrent();
    }
    // The answer is the reason a folder may not be wiped, or null when nothing stands against it,
    // as for the ordinary data folder.
    EXPECT_EQ(DebugOptions::GuardedFolder("/"), std::string("is the root of a file system"));
    EXPECT_EQ(DebugOptions::GuardedFolder(data), nullptr);
}

}  // namespace
