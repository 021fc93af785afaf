// The level manager: loading the stored level, the end marker, progress and the debug hooks.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "level/ChunkFixtures.h"
#include "level/ILevelFlow.h"
#include "level/LevelComposed.h"
#include "level/LevelManager.h"
#include "platform/core/Files.h"
#include "support/TestWorld.h"
#include "template/DataManagerImpl.h"
#include "template/DebugOptionsEvents.h"

using namespace KOZ::PrototypeTemplate;
using leveltest::StraightChunk;

namespace {

// Stands in for the game root and the flow: the playing flag and the character's z are set by
// the test; the flow's calls are recorded, and its LoadLevel loads the level as the real one does.
class RecordingFlow final : public ILevelFlow {
public:
    // The flow keeps a reference, so the store has to outlive it; the fixture declares the store
    // first for that reason.
    explicit RecordingFlow(IDataManager& store) : _store(store) {}

    bool Playing = true;
    float Z = 0.0f;
    // Grows by one position per call, so a repeated end report shows up as a second element.
    std::vector<glm::vec3> Ends;
    int Saves = 0;
    int Loads = 0;
    ILevel* ShownLevel = nullptr;
    // Filled in by the fixture's SetUp once the manager exists. LoadLevel below dereferences it,
    // so it must be set before a level override is invoked.
    LevelManager* Manager = nullptr;

    bool IsGamePlaying() const override { return Playing; }
    float CharacterZ() const override { return Z; }
    void InitLevelUI(ILevel& level) override { ShownLevel = &level; }
    void ReachEndLevel(const glm::vec3& endPosition) override { Ends.push_back(endPosition); }
    // Writes the store to disk, which lets a test read the file back and compare it with the value
    // held in memory.
    void OnEndScreenClosed() override {
        _store.SaveData();
        ++Saves;
    }
    // Counts loads that come through the flow. The fixture's Start calls the manager directly, so
    // that first load leaves the count at 0.
    void LoadLevel() override {
        ++Loads;
        Manager->LoadLevel();
    }

private:
    IDataManager& _store;
};

LevelDataPtr FixedEntry(LevelChunkTemplatePtr chunk) {
    auto entry = std::make_shared<LevelData>();
    entry->Init({std::move(chunk)});
    return entry;
}

class LevelManagerTest : public ::testing::Test {
protected:
    // Member order matters: the store takes its path from the world, the flow refers to the store,
    // and the objects live in the world's scene. Members are destroyed in reverse, so the world
    // goes last.
    engine::testing::World world;
    DataManagerImpl store{"quorvane_game_data", world.DataPath()};
    RecordingFlow flow{store};
    engine::GameObject& holder = world.GetScene().CreateGameObject("LevelHolder");
    engine::GameObject& tileStart = world.GetScene().CreateGameObject("TileStart");
    engine::GameObject& tileEnd = world.GetScene().CreateGameObject("TileEnd");
    LevelManager& manager =
        world.GetScene().CreateGameObject("LevelManager").AddComponent<LevelManager>();
    std::vector<LevelDataPtr> entries{FixedEntry(StraightChunk("Track 0", 100.0f)),
                                      FixedEntry(StraightChunk("Track 1", 150.0f)),
                                      FixedEntry(StraightChunk("Track 2", 200.0f))};

    // Connects the manager to the flow, the holder and the two tiles before any test calls Start,
    // since loading places levels under the holder and moves the end tile.
    void SetUp() override {
        flow.Manager = &manager;
        manager.SetFlow(&flow);
        manager.SetLevelHolder(&holder.GetTransform());
        manager.SetTileStart(&tileStart.GetTransform());
        manager.SetTileEnd(&tileEnd.GetTransform());
    }

    // Kept apart from SetUp so that a test can first replace `entries` or put a level number in
    // the store. Init must come before LoadLevel, because the load uses the number taken from the
    // store.
    void Start(std::shared_ptr<const LevelChunkSet> chunkSet = nullptr) {
        manager.SetLevelDataSet(std::make_shared<const LevelDataSet>(entries, chunkSet));
        manager.Init(store);
        manager.LoadLevel();
    }

    // The fallback of -99 is a number no test expects, so a missing or unreadable value fails the
    // comparison instead of passing for level 0.
    int StoredLevel() { return TryReadInt32(&store, "Level_quorvane_level").value_or(-99); }
    // A replaced level can still hang under the holder while it waits to be destroyed, so marked
    // children are left out of the count.
    std::size_t LiveLevels() const {
        std::size_t live = 0;
        for (const engine::Transform* child : holder.GetTransform().Children())
            live += child->GetGameObject().IsMarkedForDestroy() ? 0 : 1;
        return live;
    }
};

// Numbers 3 and 4 come back to entries 0 and 1, since 3 % 3 = 0 and 4 % 3 = 1, while the stored
// number runs on to 5 instead of wrapping.
TEST_F(LevelManagerTest, PlaysTheFixedEntriesInTurnThenLoopsWhileTheNumberGrows) {
    Start();
    for (int played = 0; played < 5; ++played) {
        // Stepping first lets the level replaced by the previous pass leave the holder, which the
        // exact child count of 1 depends on.
        world.Step();
        SCOPED_TRACE("level number " + std::to_string(played));
        EXPECT_EQ(manager.LevelId(), played);
        EXPECT_EQ(manager.CurrentLevelData(), entries[played % 3].get());
        ASSERT_EQ(holder.GetTransform().ChildCount(), 1u);
        EXPECT_EQ(manager.CurrentLevelObject(), &holder.GetTransform().GetChild(0).GetGameObject());
        EXPECT_EQ(manager.CurrentLevelObject()->Name(), "Track " + std::to_string(played % 3));
        manager.LevelUp();
        manager.LoadLevel();
    }
    EXPECT_EQ(StoredLevel(), 5);
}

TEST_F(LevelManagerTest, MeasuresProgressAgainstTheEndTileAndReportsTheEndOnce) {
    Start();
    const glm::vec3 marker = tileEnd.GetTransform().Position();
    // The track ends at z 100 and the marker stands 2 before it. Progress is measured against the
    // 100, not the 98, so z 50 gives 0.5.
    EXPECT_EQ(marker, glm::vec3(0.0f, 0.0f, 98.0f));

    flow.Z = 50.0f;
    world.Step();
    EXPECT_FLOAT_EQ(manager.Level()->Progression(), 0.5f);
    // This is already past the marker at 98 but short of the end at 100, so nothing may be
    // reported yet.
    flow.Z = 99.9f;
    world.Step();
    EXPECT_TRUE(flow.Ends.empty());

    flow.Z = 100.0f;
    world.Step();
    EXPECT_THAT(flow.Ends, ::testing::ElementsAre(marker));
    // Staying beyond the end for three more frames must not report it again.
    flow.Z = 101.0f;
    world.StepFrames(3);
    EXPECT_EQ(flow.Ends.size(), 1u);

    // The next load (same number after a loss) measures afresh.
    manager.LoadLevel();
    // The character's z is still 101, so the freshly loaded level reports its end on the first
    // step and brings the total to 2.
    world.Step();
    EXPECT_EQ(flow.Ends.size(), 2u);
}

// At z 150 the character is well past the end at 100, so a manager that ignored the playing flag
// would show progress and report the end.
TEST_F(LevelManagerTest, MeasuresNothingWhileNoLevelIsPlayed) {
    Start();
    flow.Playing = false;
    flow.Z = 150.0f;
    world.StepFrames(2);
    EXPECT_FLOAT_EQ(manager.Level()->Progression(), 0.0f);
    EXPECT_TRUE(flow.Ends.empty());
}

TEST_F(LevelManagerTest, HandsTheStoredLevelToTheInterface) {
    // The number has to be in the store before Start, because Init picks it up from there.
    store.SetData("Level_quorvane_level", 2);
    Start();
    ASSERT_EQ(flow.ShownLevel, manager.Level());
    EXPECT_EQ(flow.ShownLevel->Level(), 2);
    EXPECT_EQ(manager.CurrentLevelData(), entries[2].get());
}

// The debug panel counts levels from one and the store from zero, so Stored is normally PanelLevel
// minus one. Entry is the index in `entries` that number leads to.
struct OverrideCase {
    int PanelLevel;
    int Stored;
    std::size_t Entry;
};

void PrintTo(const OverrideCase& c, std::ostream* os) {
    *os << "panel level " << c.PanelLevel;
}

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class DebugLevelOverride : public LevelManagerTest,
                           public ::testing::WithParamInterface<OverrideCase> {};

TEST_P(DebugLevelOverride, StoresWritesAndReloadsAtOnce) {
    Start();
    world.Step();

    // The checks follow without a step in between, so the number, the file and the reload must all
    // be done by the time Invoke returns.
    DebugOptionsEvents::OnLevelChanged.Invoke(GetParam().PanelLevel);

    EXPECT_EQ(manager.LevelId(), GetParam().Stored);
    EXPECT_EQ(flow.Saves, 1);
    EXPECT_EQ(engine::files::ReadAll(store.Path()),
              "{\"Level_quorvane_level\":" + std::to_string(GetParam().Stored) + "}");
    EXPECT_EQ(flow.Loads, 1);
    EXPECT_EQ(manager.CurrentLevelData(), entries[GetParam().Entry].get());
    world.Step();
    EXPECT_EQ(LiveLevels(), 1u);
}

// Panel 5 stores 4, and 4 % 3 = 1 picks entry 1. Panel 0 stores -1, which leads to entry 0 like
// any negative number. INT_MIN is stored unchanged, because taking one from it would overflow.
INSTANTIATE_TEST_SUITE_P(PanelCountsFromOne, DebugLevelOverride,
                         ::testing::Values(OverrideCase{5, 4, 1}, OverrideCase{0, -1, 0},
                                           OverrideCase{3, 2, 2},
                                           OverrideCase{INT_MIN, INT_MIN, 0}));

// After a reset, a panel level of 3 would store 2 and load once if the manager still listened. The
// manager's own reset handler stays subscribed, hence the count of 1.
TEST_F(LevelManagerTest, ResetStopsAnsweringLevelOverrides) {
    Start();
    DebugOptionsEvents::OnReset.Invoke();
    DebugOptionsEvents::OnLevelChanged.Invoke(3);
    EXPECT_EQ(manager.LevelId(), 0);
    EXPECT_EQ(flow.Loads, 0);
    EXPECT_EQ(DebugOptionsEvents::OnReset.Count(), 1u);
}

// The debug events belong to no instance and outlive the scene object, so a handler left behind
// would call into a destroyed manager. The step lets the scene carry out the destruction.
TEST_F(LevelManagerTest, ADestroyedManagerLeavesTheDebugHooks) {
    Start();
    world.GetScene().Destroy(manager.GetGameObject());
    world.Step();
    EXPECT_TRUE(DebugOptionsEvents::OnLevelChanged.Empty());
    EXPECT_TRUE(DebugOptionsEvents::OnReset.Empty());
}

TEST_F(LevelManagerTest, TilesTheGroundArrowsToTheGroundLength) {
    engine::MaterialPtr arrows = leveltest::PlainMaterial("Arrows");
    arrows->SetMainTextureScale({2.0f, 1.0f});
    leveltest::ChunkShape shape;
    shape.Name = "Grounded";
    shape.EndTile = {0.0f, 0.0f, 50.0f};
    shape.GroundLength = 50.0f;
    shape.ArrowsMaterial = arrows;
    entries = {FixedEntry(leveltest::MakeChunk(shape))};
    Start();

    const auto* ground = manager.CurrentLevelObject()->GetComponentInChildren<LevelGround>();
    ASSERT_NE(ground, nullptr);
    // The loaded ground must have a material of its own. Scaling the shared one would change the
    // template and any other level that uses it, so the last check expects the source still at (2,
    // 1).
    const engine::MaterialPtr own = ground->ArrowsRenderer()->SharedMaterial();
    ASSERT_NE(own, arrows);
    EXPECT_FLOAT_EQ(own->MainTextureScale().x, 2.0f);
    EXPECT_FLOAT_EQ(own->MainTextureScale().y, 6.0f);
    EXPECT_EQ(arrows->MainTextureScale(), glm::vec2(2.0f, 1.0f));
}

TEST_F(LevelManagerTest, ComposesRandomEntriesWholeAndMeasuresToTheLastChunk) {
    auto random = std::make_shared<LevelData>();
    random->SetLevelType(LevelType::Random);
    random->SetLevelCount(2);
    // The range includes both ends, so {3, 3} fixes the count at three. The set holds one chunk of
    // length 40, which is used three times: the end lies at 120 and the marker at 118.
    random->SetChunkCount({3, 3});
    entries = {random};
    Start(std::make_shared<const LevelChunkSet>(
        std::vector<LevelChunkTemplatePtr>{StraightChunk("Piece", 40.0f)}));

    const engine::GameObject* level = manager.CurrentLevelObject();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->GetComponent<LevelComposed>(), nullptr);
    EXPECT_EQ(&level->GetTransform().Parent()->GetGameObject(), &holder);
    EXPECT_EQ(level->GetTransform().ChildCount(), 3u);
    EXPECT_FLOAT_EQ(manager.EndTileZ(), 120.0f);
    EXPECT_EQ(tileEnd.GetTransform().Position(), glm::vec3(0.0f, 0.0f, 118.0f));

    flow.Z = 60.0f;
    world.Step();
    EXPECT_FLOAT_EQ(manager.Level()->Progression(), 0.5f);
}

TEST_F(LevelManagerTest, RefusesEntriesItCannotLoad) {
    entries = {std::make_shared<LevelData>()};
    EXPECT_THAT([&] { Start(); }, ::testing::ThrowsMessage<std::runtime_error>(
                                      ::testing::HasSubstr("has no chunks")));

    // An end tile at z -10 lies behind the start, which leaves no forward distance to measure
    // progress against.
    entries = {FixedEntry(StraightChunk("Backwards", -10.0f))};
    EXPECT_THAT(
        [&] {
            manager.SetLevelDataSet(std::make_shared<const LevelDataSet>(entries, nullptr));
            manager.LoadLevel();
        },
        ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr("positive z")));
    // A refused load leaves no current entry, so callers can't mistake the rejected one for a
    // running level.
    EXPECT_EQ(manager.CurrentLevelData(), nullptr);
}

}  // namespace
