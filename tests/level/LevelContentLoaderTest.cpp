// Reading the authored level content: the shipped files, a template built from its description,
// and bad files that must be reported with their place.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "level/ChunkFixtures.h"
#include "level/LevelChunk.h"
#include "level/LevelContentLoader.h"
#include "level/LevelGround.h"
#include "level/LevelManager.h"
#include "level/LevelTile.h"
#include "platform/json/Content.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/Renderer.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"
#include "template/DataManagerImpl.h"

using namespace KOZ::PrototypeTemplate;
using engine::content::ContentError;
using Json = nlohmann::ordered_json;

namespace {

std::filesystem::path ShippedLevelsFile() {
    // ctest names the source tree; run by hand, the assets sit three folders up.
    const char* source = std::getenv("QV_SOURCE_DIR");
    // The fallback climbs from tests/level to the source root. __FILE__ is the path the compiler
    // was given, so when that path is relative the result depends on the working directory.
    const std::filesystem::path root =
        source != nullptr ? std::filesystem::path(source)
                          : std::filesystem::path(__FILE__).parent_path() / "../..";
    return root / "assets/levels/levels.json";
}

void Write(const std::filesystem::path& path, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before a loader opens the file. Opening it truncates, which lets tests write the same name
    // again and again.
    std::ofstream(path, std::ios::binary) << text;
}

// --- the shipped content ---------------------------------------------------------------------

class ShippedLevels : public ::testing::Test {
protected:
    // The loader must stay declared before the set, because members are initialised in declaration
    // order and the set's initialiser calls it. GoogleTest builds a new fixture for each test, so
    // the shipped file is read anew each time.
    LevelContentLoader loader;
    std::shared_ptr<const LevelDataSet> set = loader.LoadLevelDataSet(ShippedLevelsFile());
};

TEST_F(ShippedLevels, EveryFixedEntryIsOneTrackOfPlayableLength) {
    int fixedEntries = 0;
    for (std::size_t i = 0; i < set->LevelData().size(); ++i) {
        const LevelData& entry = *set->LevelData()[i];
        if (entry.LevelType() != LevelType::Fixed)
            continue;
        ++fixedEntries;
        // The ASSERT leaves the test when the count is wrong, so front() below is not reached on
        // an empty list.
        ASSERT_EQ(entry.FixedChunks().size(), 1u) << "entry " << i;
        const float length = entry.FixedChunks().front()->EndTilePosition().z;
        EXPECT_GE(length, 100.0f) << "entry " << i;
        EXPECT_LE(length, 300.0f) << "entry " << i;
    }
    // Without this check the test would also pass on content that has no fixed entry, since the
    // loop would then skip everything.
    EXPECT_GT(fixedEntries, 0);
}

TEST_F(ShippedLevels, HaveAChunkSetOfEveryDifficulty) {
    ASSERT_NE(set->LevelChunkSet(), nullptr);
    std::set<int> difficulties;
    for (const LevelChunkTemplatePtr& chunk : set->LevelChunkSet()->LevelChunks()) {
        difficulties.insert(chunk->Difficulty());
        EXPECT_GE(chunk->EndTilePosition().z, 30.0f) << chunk->Name();
        EXPECT_LE(chunk->EndTilePosition().z, 60.0f) << chunk->Name();
    }
    // The set drops repeats, so several chunks may share a difficulty. Comparing the whole set
    // fails both when one of 0, 1 and 2 is absent and when some other difficulty turns up.
    EXPECT_EQ(difficulties, (std::set<int>{0, 1, 2}));
}

TEST_F(ShippedLevels, EveryLevelLoadsWithCoverWallsInTheRightLaneAtPlayableIntervals) {
    engine::testing::World world;
    engine::Physics physics(world);
    auto& holder = world.GetScene().CreateGameObject("LevelHolder");
    auto& tileEnd = world.GetScene().CreateGameObject("TileEnd");
    auto& manager = world.GetScene().CreateGameObject("LevelManager").AddComponent<LevelManager>();
    DataManagerImpl store("quorvane_game_data", world.DataPath());
    manager.SetLevelDataSet(set);
    manager.SetLevelHolder(&holder.GetTransform());
    manager.SetTileEnd(&tileEnd.GetTransform());
    manager.Init(store);

    int total = 0;
    // This counts level numbers rather than entries: a fixed entry takes one number and any other
    // entry takes LevelCount of them. Entries of Fixed, Random with a count of 2, and Fixed would
    // give 4 numbers, 0 to 3.
    for (const LevelDataPtr& entry : set->LevelData())
        total += entry->LevelType() == LevelType::Fixed ? 1 : entry->LevelCount();
    for (int level = 0; level < total; ++level) {
        // The same checks run for every level number, so the trace is what tells which level a
        // failure belongs to.
        SCOPED_TRACE("level number " + std::to_string(level));
        // The number has to be set before LoadLevel, and the same manager loads one level after
        // another. The checks below thus also cover replacing a level that is already loaded.
        manager.Level()->SetLevel(level);
        ASSERT_NO_THROW(manager.LoadLevel());
        world.Step();

        std::vector<float> walls;
        for (auto* box :
             manager.CurrentLevelObject()->GetComponentsInChildren<engine::BoxCollider>()) {
            if (!box->GetGameObject().CompareTag("Wall"))
                continue;
            EXPECT_FALSE(box->IsTrigger());
            EXPECT_NEAR(box->GetTransform().Position().x, 2.0f, 0.01f);
            walls.push_back(box->GetTransform().Position().z);
        }
        // The colliders come in the order of the object tree, which need not be their order along
        // the track. The intervals, and the use of front() and back() as nearest and farthest
        // wall, depend on this sort.
        std::sort(walls.begin(), walls.end());
        // Two walls are the least that give one interval to measure. The ASSERT also keeps front()
        // and back() from being called on an empty vector.
        ASSERT_GE(walls.size(), 2u);
        for (std::size_t i = 1; i < walls.size(); ++i) {
            EXPECT_GE(walls[i] - walls[i - 1], 20.0f);
            EXPECT_LE(walls[i] - walls[i - 1], 35.0f);
        }
        EXPECT_LT(walls.back(), manager.EndTileZ());

        // A runner in the right lane meets the first wall; the open left lane is clear.
        const auto right = physics.Raycast({2.5f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 400.0f);
        // The raycast returns an optional, so a miss has to end the test here, before the hit is
        // dereferenced.
        ASSERT_TRUE(right.has_value());
        EXPECT_TRUE(right->GetGameObject().CompareTag("Wall"));
        // The ray stops at the near face of the wall while the list holds centres. The difference
        // of 0.25 is half of a depth of 0.5: a wall centred at z 30 is hit at 29.75.
        EXPECT_NEAR(right->Point.z, walls.front() - 0.25f, 0.01f);
        // The tag is not looked at here: whatever collider this ray met within 400 units would
        // fill the optional and fail the check.
        EXPECT_FALSE(physics.Raycast({-2.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 400.0f));
    }
}

// --- a template built from its description ---------------------------------------------------

constexpr const char* kChunkFile = R"({
  "chunks": [{
    "name": "Turning",
    "difficulty": 2,
    "position": [1, 0, 4],
    "rotation": [0, 90, 0],
    "scale": [2, 2, 2],
    "children": [
      {"name": "Start", "components": [{"type": "LevelStartTile", "point": "Mark/Point"}],
       "children": [{"name": "Mark", "children": [{"name": "Point"}]}]},
      {"name": "Ground", "position": [0, 0, 5], "scale": [4, 1, 10],
       "components": [{"type": "MeshRenderer", "material": "Ground", "mesh": "Plane"},
                      {"type": "LevelGround", "arrows": "Arrows", "tilingFactor": 0.5}],
       "children": [{"name": "Arrows", "components": [{"type": "MeshRenderer", "material": "Arrows"}]}]},
      {"name": "Wall", "tag": "Wall", "position": [2, 1, 3], "rotation": [0, 0, 0],
       "components": [{"type": "BoxCollider", "size": [1.5, 2, 0.5]},
                      {"type": "MeshRenderer", "material": "Wall"}]},
      {"name": "Pickup Zone", "tag": "Pickup", "active": false, "position": [-2, 1, 6],
       "components": [{"type": "SphereCollider", "radius": 0.75, "trigger": true}]},
      {"name": "Other Wall", "tag": "Wall", "position": [2, 1, 7],
       "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "material": "Wall"}]},
      {"name": "Bend", "position": [0, 0, 6], "rotation": [0, 30, 0], "children": [
        {"name": "End", "position": [0, 0, 4], "components": [{"type": "LevelEndTile"}]}]}
    ]
  }]
})";

// Every built-in mesh can be named by content, and a name the engine does not know is refused.
TEST(LevelChunkDescription, EveryBuiltInMeshCanBeNamedAndOthersAreRefused) {
    const std::string file = kChunkFile;
    const std::string ground = R"("mesh": "Plane")";
    // The offset is taken once from the untouched text and used for every replacement, which works
    // because each replacement is made on a copy.
    const auto at = file.find(ground);
    ASSERT_NE(at, std::string::npos);
    testsupport::TempDir dir;
    for (const std::string& name : engine::PrimitiveMeshes::Names()) {
        SCOPED_TRACE(name);
        Write(dir / "chunk.json",
              std::string(file).replace(at, ground.size(), R"("mesh": ")" + name + "\""));
        LevelContentLoader loader;
        const auto chunks = loader.LoadChunkFile(dir / "chunk.json");
        engine::testing::World world;
        engine::GameObject& copy = world.GetScene().Instantiate(chunks.front()->Prefab());
        const auto* filter =
            copy.GetTransform().Find("Ground")->GetGameObject().GetComponent<engine::MeshFilter>();
        ASSERT_NE(filter, nullptr);
        ASSERT_NE(filter->GetMesh(), nullptr);
        EXPECT_EQ(filter->GetMesh()->Name(), name);
    }
    Write(dir / "chunk.json", std::string(file).replace(at, ground.size(), R"("mesh": "Torus")"));
    LevelContentLoader loader;
    // The name is refused with a message that lists the meshes content may use. The refused name
    // itself must not appear in it, which the last check in the handler makes sure of.
    try {
        loader.LoadChunkFile(dir / "chunk.json");
        // This line is reached only when the load did not throw. Without it a loader that accepted
        // the name would pass the test unnoticed.
        ADD_FAILURE() << "an unknown mesh was accepted";
    } catch (const engine::content::ContentError& e) {
        EXPECT_THAT(
            e.what(),
            ::testing::HasSubstr("unknown mesh (Cube, Plane, Sphere, Cylinder, Capsule or Blade)"));
        EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr("Torus")));
    }
}

TEST(LevelChunkDescription, BuildsTheDescribedTreeAndKnowsWhereItsEndTileStands) {
    testsupport::TempDir dir;
    Write(dir / "chunk.json", kChunkFile);
    LevelContentLoader loader;
    const auto chunks = loader.LoadChunkFile(dir / "chunk.json");
    ASSERT_EQ(chunks.size(), 1u);
    // This reference points into an object owned by chunks, so that vector has to stay alive for
    // the rest of the test.
    const LevelChunkTemplate& chunk = *chunks.front();
    EXPECT_EQ(chunk.Name(), "Turning");
    EXPECT_EQ(chunk.Difficulty(), 2);

    engine::testing::World world;
    engine::GameObject& copy = world.GetScene().Instantiate(chunk.Prefab());
    const LevelChunk* levelChunk = copy.GetComponent<LevelChunk>();
    ASSERT_NE(levelChunk, nullptr);
    EXPECT_EQ(levelChunk->Difficulty(), 2);
    ASSERT_NE(levelChunk->StartTile(), nullptr);
    // The point path in the description starts at the object that carries the component, so
    // "Mark/Point" on Start is "Start/Mark/Point" seen from the root.
    EXPECT_EQ(levelChunk->StartTile()->StartPoint(), copy.GetTransform().Find("Start/Mark/Point"));
    ASSERT_NE(levelChunk->EndTile(), nullptr);
    // The description gives the end tile no point, and in that case the tile's own transform
    // serves as the end point.
    EXPECT_EQ(levelChunk->EndTile()->EndPoint(), &levelChunk->EndTile()->GetTransform());

    const glm::vec3 end = levelChunk->EndTile()->GetTransform().Position();
    // The template must give the same position as a real copy, with every transform above the end
    // tile applied. Bend puts End at (2, 0, 9.46) below the root; the scale of 2 makes that (4, 0,
    // 18.93), the turn of 90 degrees (18.93, 0, -4), and the root position (19.93, 0, 0). Leaving
    // out the scale or either rotation would move the point.
    EXPECT_NEAR(glm::distance(end, chunk.EndTilePosition()), 0.0f, 1e-4f);
    EXPECT_NEAR(copy.GetTransform().Position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(copy.GetTransform().EulerAngles().y, 90.0f, 1e-3f);

    const engine::GameObject& wall = copy.GetTransform().Find("Wall")->GetGameObject();
    EXPECT_EQ(wall.Tag(), "Wall");
    EXPECT_EQ(wall.GetComponent<engine::BoxCollider>()->Size(), glm::vec3(1.5f, 2.0f, 0.5f));
    EXPECT_FALSE(wall.GetComponent<engine::BoxCollider>()->IsTrigger());
    const engine::GameObject& otherWall = copy.GetTransform().Find("Other Wall")->GetGameObject();
    // Two renderers that name the same material must end up sharing one material object, not two
    // that merely have equal names.
    EXPECT_EQ(wall.GetComponent<engine::Renderer>()->SharedMaterial(),
              otherWall.GetComponent<engine::Renderer>()->SharedMaterial());
    EXPECT_EQ(wall.GetComponent<engine::Renderer>()->SharedMaterial()->Name(), "Wall");

    const engine::GameObject& pickup = copy.GetTransform().Find("Pickup Zone")->GetGameObject();
    // The object is described as inactive, yet Find still has to reach it and its collider must
    // have been built.
    EXPECT_FALSE(pickup.ActiveSelf());
    EXPECT_TRUE(pickup.GetComponent<engine::SphereCollider>()->IsTrigger());

    const auto* ground = copy.GetComponentInChildren<LevelGround>();
    ASSERT_NE(ground, nullptr);
    EXPECT_FLOAT_EQ(ground->TilingFactor(), 0.5f);
    // The arrows path is resolved from the Ground object, and the component stores the renderer
    // found on that child rather than the child itself.
    EXPECT_EQ(ground->ArrowsRenderer(), copy.GetTransform()
                                            .Find("Ground/Arrows")
                                            ->GetGameObject()
                                            .GetComponent<engine::Renderer>());
}

TEST(LevelChunkDescription, TakesItsMaterialsFromTheResolver) {
    testsupport::TempDir dir;
    Write(dir / "chunk.json", kChunkFile);
    // One material object is kept for "Wall", so the comparison below can show that the renderer
    // holds the resolver's own object and not another of the same name.
    const engine::MaterialPtr wall = leveltest::PlainMaterial("Wall");
    const auto known = [&](bool withGround) {
        // The inner lambda copies what it uses, because it outlives this call and a reference to
        // the withGround parameter would dangle. Returning null is how the resolver says that it
        // does not know a name.
        return [=](const std::string& name) -> engine::MaterialPtr {
            if (name == "Wall")
                return wall;
            if (name == "Arrows" || (withGround && name == "Ground"))
                return leveltest::PlainMaterial(name);
            return nullptr;
        };
    };

    LevelContentLoader full(known(true));
    engine::testing::World world;
    engine::GameObject& copy =
        world.GetScene().Instantiate(full.LoadChunkFile(dir / "chunk.json").front()->Prefab());
    EXPECT_EQ(copy.GetTransform()
                  .Find("Wall")
                  ->GetGameObject()
                  .GetComponent<engine::Renderer>()
                  ->SharedMaterial(),
              wall);

    // Only "Ground" is unknown to this resolver, so the fault can lie in one place alone:
    // children[1] is the Ground object and components[0] its MeshRenderer.
    LevelContentLoader partial(known(false));
    try {
        partial.LoadChunkFile(dir / "chunk.json");
        FAIL() << "an unknown material was accepted";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.Place(), "chunks[0].children[1].components[0].material");
        EXPECT_THAT(e.Problem(), ::testing::HasSubstr("unknown material"));
    }
}

// --- bad files -------------------------------------------------------------------------------

Json ChunkJson(const std::string& name, float startZ, float endZ, int difficulty = 0) {
    // The order of the children is part of the contract with the table of bad files, whose places
    // count on Start at index 0, Wall at 1 and End at 2. Json::array is spelled out because
    // nlohmann reads a braced list of pairs that begin with strings as an object.
    return Json{
        {"name", name},
        {"difficulty", difficulty},
        {"children",
         Json::array({
             {{"name", "Start"},
              {"position", {0, 0, startZ}},
              {"components", Json::array({{{"type", "LevelStartTile"}}})}},
             {{"name", "Wall"},
              {"tag", "Wall"},
              {"position", {2, 1, startZ + 10.0f}},
              {"components", Json::array({{{"type", "BoxCollider"}, {"size", {1.5, 2, 0.5}}}})}},
             {{"name", "End"},
              {"position", {0, 0, endZ}},
              {"components", Json::array({{{"type", "LevelEndTile"}}})}},
         })}};
}

// One row of the table: Break damages one or both documents, and the other fields say which file,
// which place and what wording the error must carry. Name also becomes part of the test's name, so
// it has to be unique and made of characters GoogleTest allows there.
struct BadFile {
    const char* Name;
    std::function<void(Json& levels, Json& chunks)> Break;
    const char* File;
    const char* Place;
    const char* Problem;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// BadFile. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.Name;
}

class BadLevelFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadLevelFiles, AreReportedWithFilePlaceAndProblem) {
    // The three entries give the table something to break of each kind: a fixed entry using a
    // chunk of this file, a random entry drawing by difficulty, and a fixed entry using "Easy",
    // which only the chunk set defines.
    Json levels = {
        {"chunks", Json::array({ChunkJson("Track", 0.0f, 100.0f)})},
        {"chunkSet", "chunks.json"},
        {"levels", Json::array({
                       {{"type", "Fixed"}, {"chunks", {"Track"}}},
                       {{"type", "Random"},
                        {"levelCount", 2},
                        {"difficulties", Json::array({{{"difficulty", 0}, {"weight", 1}}})}},
                       {{"type", "Fixed"}, {"chunks", {"Easy"}}},
                   })}};
    // Difficulties 0 and 2 are present and 1 is left out on purpose, for the case that asks for
    // it. Chunk names must be unique across both files: NameUsedTwice renames "Hard" to "Track",
    // which clashes with the chunk in levels.json.
    Json chunks = {{"chunks", Json::array({ChunkJson("Easy", 0.0f, 40.0f, 0),
                                           ChunkJson("Hard", 0.0f, 60.0f, 2)})}};
    testsupport::TempDir dir;
    // The same loader reads both the good and the broken files. The second load must therefore
    // start afresh, or the names left from the first would be reported as used twice.
    LevelContentLoader loader;
    Write(dir / "levels.json", levels.dump());
    Write(dir / "chunks.json", chunks.dump());
    // Proves that the base documents are good, so that an error after Break comes from the change
    // made there and not from the setup.
    ASSERT_NO_THROW(loader.LoadLevelDataSet(dir / "levels.json")) << "the unbroken files load";

    GetParam().Break(levels, chunks);
    // Both files are written again because a case may have changed either one. dump() without an
    // indent puts all the text on one line, which is why the position checked below has to begin
    // with "1:".
    Write(dir / "levels.json", levels.dump());
    Write(dir / "chunks.json", chunks.dump());
    try {
        loader.LoadLevelDataSet(dir / "levels.json");
        FAIL() << "the broken files were accepted";
    } catch (const ContentError& e) {
        // Only the file name is compared, since the folder is a temporary one.
        EXPECT_EQ(std::filesystem::path(e.File()).filename(), GetParam().File);
        EXPECT_EQ(e.Place(), GetParam().Place);
        EXPECT_THAT(e.Problem(), ::testing::HasSubstr(GetParam().Problem));
        // The field is found in the text, so the line says where to look.
        EXPECT_THAT(e.Position(), ::testing::MatchesRegex("1:[0-9]+")) << e.what();
    }
}

// Each case changes one thing in the good documents, and its indexes refer to their layout, so
// moving an entry or a child there means changing the places here. The lambda at the end uses the
// case's Name as the suffix of the test name, so that a single case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(
    Table, BadLevelFiles,
    ::testing::Values(
        BadFile{"MissingField", [](Json& l, Json&) { l["levels"][0].erase("chunks"); },
                "levels.json", "levels[0].chunks", "missing"},
        BadFile{"WrongType", [](Json& l, Json&) { l["levels"][1]["levelCount"] = "2"; },
                "levels.json", "levels[1].levelCount", "expected an integer"},
        BadFile{"NegativeLength",
                [](Json& l, Json&) {
                    // Child 2 is the end tile; with the start at z 0 the length becomes -5, a
                    // fault of the chunk itself. EndTileNotPositive differs: from -50 to -10 the
                    // length is a valid 40, but the end lies at -10, so the error is placed at the
                    // entry that uses the chunk.
                    l["chunks"][0]["children"][2]["position"] = {0, 0, -5};
                },
                "levels.json", "chunks[0]", "length must be positive"},
        BadFile{"NegativeSize",
                [](Json& l, Json&) {
                    // One negative component is enough for the whole size to be refused, and the
                    // place names the field rather than the index within it.
                    l["chunks"][0]["children"][1]["components"][0]["size"] = {1.5, -2, 0.5};
                },
                "levels.json", "chunks[0].children[1].components[0].size", "must be positive"},
        BadFile{"EndTileNotPositive",
                [](Json& l, Json&) { l["chunks"][0] = ChunkJson("Track", -50.0f, -10.0f); },
                "levels.json", "levels[0].chunks[0]", "must lie at a positive z"},
        BadFile{"NoEntries", [](Json& l, Json&) { l["levels"] = Json::array(); }, "levels.json",
                "levels", "no entries"},
        BadFile{"UnknownChunk", [](Json& l, Json&) { l["levels"][2]["chunks"][0] = "Nowhere"; },
                "levels.json", "levels[2].chunks[0]", "unknown chunk"},
        BadFile{"FixedWithoutChunks",
                [](Json& l, Json&) { l["levels"][0]["chunks"] = Json::array(); }, "levels.json",
                "levels[0].chunks", "at least one chunk"},
        BadFile{"DifficultyWithoutChunk",
                [](Json& l, Json&) {
                    // The new element lands at index 1, behind the valid one. The chunk set holds
                    // only difficulties 0 and 2, so nothing could be drawn for 1.
                    l["levels"][1]["difficulties"].push_back({{"difficulty", 1}, {"weight", 1}});
                },
                "levels.json", "levels[1].difficulties[1].difficulty", "no chunk of difficulty 1"},
        BadFile{"RandomWithoutChunkSet", [](Json& l, Json&) { l.erase("chunkSet"); }, "levels.json",
                "levels[1]", "needs a chunk set"},
        BadFile{"MissingChunkSetFile", [](Json& l, Json&) { l["chunkSet"] = "elsewhere.json"; },
                "levels.json", "chunkSet", "no such chunk set file"},
        // Named files are relative to the naming file: an absolute name or a device is refused
        // (a device such as /dev/zero was read without end).
        BadFile{"AbsoluteChunkSet", [](Json& l, Json&) { l["chunkSet"] = "/dev/zero"; },
                "levels.json", "chunkSet", "must be relative"},
        BadFile{"ChunkSetThatIsADevice",
                [](Json& l, Json&) { l["chunkSet"] = "../../../../../../../../../../dev/zero"; },
                "levels.json", "chunkSet", "names no regular file"},
        BadFile{"AbsolutePrefabFolder", [](Json& l, Json&) { l["prefabs"] = "/"; }, "levels.json",
                "prefabs", "must be relative"},
        BadFile{"UnknownMemberInTheChunkSet", [](Json&, Json& c) { c["chunks"][1]["colour"] = 1; },
                "chunks.json", "chunks[1].colour", "unknown field"},
        BadFile{"NameUsedTwice", [](Json&, Json& c) { c["chunks"][1]["name"] = "Track"; },
                "chunks.json", "chunks[1].name", "used twice"},
        BadFile{"UnknownComponent",
                [](Json&, Json& c) {
                    c["chunks"][0]["children"][1]["components"][0]["type"] = "Collider";
                },
                "chunks.json", "chunks[0].children[1].components[0].type",
                "unknown component type"},
        BadFile{"PointPathNotBelowTheTile",
                [](Json&, Json& c) {
                    // The Start object has no children in the base document, so no path below it
                    // can be resolved.
                    c["chunks"][0]["children"][0]["components"][0]["point"] = "Marker";
                },
                "chunks.json", "chunks[0].children[0].components[0].point",
                "no such object below"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.Name); });

}  // namespace

// Trees nested without bound overflowed the stack while they were read (a chunk's children, or
// prefabs each placing the one before); they are refused past 64 levels, whichever way they nest.
TEST(LevelContentNesting, TreesNestedTooDeepAreRefusedAndReasonableOnesLoad) {
    // An object with `levels` levels of children (text: deep trees are not built as Json here).
    const auto chain = [](int levels) {
        // The loop adds levels - 1 wrappers around the leaf, so chain(60) is exactly 60 objects
        // deep and chain(1) is the leaf alone.
        std::string open, close;
        for (int i = 1; i < levels; ++i) {
            open += R"({"name": "Level", "children": [)";
            close += "]}";
        }
        return open + R"({"name": "Leaf"})" + close;
    };
    // Prefab i places prefab i - 1 as its child; `leafFirst` lists them in that order.
    const auto prefabChain = [](int count, bool leafFirst) {
        // The text of this file stays shallow however large count is. The depth appears only when
        // the references are followed: P59 contains P58, and so on down to P0, which makes 60
        // levels.
        std::vector<std::string> prefabs;
        for (int i = 0; i < count; ++i) {
            std::string prefab = R"({"name": "P)" + std::to_string(i) + "\"";
            if (i > 0)
                prefab += R"(, "children": [{"prefab": "P)" + std::to_string(i - 1) +
                          R"(", "name": "Inner"}])";
            prefabs.push_back(prefab + "}");
        }
        // Reversed, each prefab is listed before the one it places, so the loader has to resolve
        // names that come later in the file. The limit must hold in that order too.
        if (!leafFirst)
            std::reverse(prefabs.begin(), prefabs.end());
        std::string list;
        for (const std::string& p : prefabs)
            list += (list.empty() ? "" : ", ") + p;
        return R"({"prefabs": [)" + list + "]}";
    };
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "prefabs");
    const auto loadPrefabs = [&](const std::string& file) {
        Write(dir / "prefabs" / "chain.json", file);
        // A new loader for each call keeps the names of an earlier chain out of the count that is
        // returned.
        LevelContentLoader loader;
        loader.LoadPrefabs(dir / "prefabs");
        return loader.PrefabNames().size();
    };

    // The nested objects are plain children and only the outermost one is a prefab, hence a count
    // of 1. In the prefab chains every link is a prefab of its own, hence 60.
    EXPECT_EQ(loadPrefabs(R"({"prefabs": [)" + chain(60) + "]}"), 1u);
    EXPECT_EQ(loadPrefabs(prefabChain(60, true)), 60u);
    EXPECT_EQ(loadPrefabs(prefabChain(60, false)), 60u);
    // The three texts cover the ways to nest: children written inside one another, references to
    // earlier prefabs and references to later ones.
    for (const std::string& deep : {R"({"prefabs": [)" + chain(3000) + "]}",
                                    prefabChain(3000, true), prefabChain(3000, false)}) {
        try {
            loadPrefabs(deep);
            ADD_FAILURE() << "a tree 3000 levels deep was accepted";
        } catch (const ContentError& e) {
            EXPECT_THAT(e.Problem(), ::testing::HasSubstr("nest more than 64 levels"));
            EXPECT_EQ(std::filesystem::path(e.File()).filename(), "chain.json");
        }
    }
    // Chunk files are read through another entry point, so the deep tree is tried there as well. A
    // stack overflow would end the test process instead of throwing.
    Write(dir / "chunk.json", R"({"chunks": [)" + chain(3000) + "]}");
    LevelContentLoader loader;
    EXPECT_THROW(loader.LoadChunkFile(dir / "chunk.json"), ContentError);
}

// A pipe named like a prefab file would be read without end: only regular files are prefab files.
TEST(LevelContentPrefabFolder, ReadsOnlyRegularFiles) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "prefabs");
    Write(dir / "prefabs" / "crate.json", R"({"prefabs": [{"name": "Crate"}]})");
    // The pipe has the same extension as a real prefab file, so only its file type tells them
    // apart. Opening a pipe for reading normally blocks until a writer appears, and none does
    // here, so a loader that tried would hang. The ASSERT makes sure that the pipe really exists.
    ASSERT_EQ(::mkfifo((dir / "prefabs" / "pipe.json").c_str(), 0600), 0);
    LevelContentLoader loader;
    loader.LoadPrefabs(dir / "prefabs");
    // Comparing the whole list shows both that the regular file was still read and that the pipe
    // added nothing.
    EXPECT_EQ(loader.PrefabNames(), std::vector<std::string>{"Crate"});
}
