// Composing a level object by chaining chunk copies end point to start point.
#include <stdexcept>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "level/ChunkFixtures.h"
#include "level/LevelComposed.h"
#include "level/LevelData.h"
#include "level/LevelDataSet.h"
#include "support/TestWorld.h"

using namespace KOZ::PrototypeTemplate;
using leveltest::ChunkShape;
using leveltest::EndPointOf;
using leveltest::MakeChunk;
using leveltest::StartPointOf;

namespace {

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// A quaternion and its negation describe the same rotation, so the dot product may come out as 1
// or -1 and the absolute value accepts both. The dot product is the cosine of half the angle
// between them, so a tolerance of 1e-5 admits about half a degree.
void ExpectSameRotation(const glm::quat& a, const glm::quat& b) {
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f);
}

class Composition : public ::testing::Test {
protected:
    engine::testing::World world;

    // The first two chunks end in a turn, and the last two have start tiles away from their roots.
    // A chain that ignored either the rotation or the start offset would therefore miss the
    // expected points.
    std::vector<LevelChunkTemplatePtr> ThreeTurningChunks() {
        ChunkShape first;
        first.Name = "first";
        first.EndTile = {0.0f, 0.0f, 10.0f};
        first.EndPointEuler = {0.0f, 90.0f, 0.0f};  // turn right
        ChunkShape second;
        second.Name = "second";
        // Starting at -2 and ending at 20 makes this chunk 22 units long, which is where the 22 in
        // the end point expected below comes from.
        second.StartTile = {0.0f, 0.0f, -2.0f};
        second.EndTile = {0.0f, 0.0f, 20.0f};
        second.EndPointEuler = {0.0f, -45.0f, 0.0f};
        ChunkShape third;
        third.Name = "third";
        third.StartTile = {1.0f, 0.0f, 0.0f};
        third.EndTile = {0.0f, 0.0f, 8.0f};
        return {MakeChunk(first), MakeChunk(second), MakeChunk(third)};
    }
};

TEST_F(Composition, ChainsEachStartPointOntoThePreviousEndPoint) {
    LevelData entry;
    const auto chunks = ThreeTurningChunks();
    entry.Init(chunks);

    LevelComposed& composed = entry.BuildLevel(world.GetScene(), nullptr, 7, world.Rng());

    EXPECT_EQ(composed.GetGameObject().Name(), "Level 7");
    EXPECT_EQ(composed.Chunks(), chunks);
    const engine::Transform& root = composed.GetTransform();
    // This has to be an ASSERT, because the GetChild calls below index children 0 to 2.
    ASSERT_EQ(root.ChildCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(root.GetChild(i).GetGameObject().Name(), chunks[i]->Name());

    const engine::GameObject& a = root.GetChild(0).GetGameObject();
    const engine::GameObject& b = root.GetChild(1).GetGameObject();
    const engine::GameObject& c = root.GetChild(2).GetGameObject();
    ExpectNear(StartPointOf(a), {0.0f, 0.0f, 0.0f});
    ExpectNear(StartPointOf(b), EndPointOf(a).Position());
    ExpectNear(StartPointOf(c), EndPointOf(b).Position());
    // None of the shapes sets a rotation for its start point, so a copy's own rotation must equal
    // that of the end point it hangs on.
    ExpectSameRotation(b.GetTransform().Rotation(), EndPointOf(a).Rotation());
    ExpectSameRotation(c.GetTransform().Rotation(), EndPointOf(b).Rotation());
    // Turned right after the first chunk, the second runs 22 units along +x from (0, 0, 10).
    ExpectNear(EndPointOf(b).Position(), {22.0f, 0.0f, 10.0f});
    // The turns add up along the chain: 90 from the first chunk and -45 from the second leave the
    // third at 45 degrees.
    EXPECT_NEAR(c.GetTransform().EulerAngles().y, 45.0f, 1e-3f);
}

TEST_F(Composition, PutsTheStartPointOnTheChainEvenWhenTheTemplateRootIsOffTheOrigin) {
    ChunkShape shifted;
    shifted.Name = "shifted";
    shifted.RootPosition = {3.0f, 0.0f, 5.0f};
    shifted.StartTile = {0.0f, 0.0f, 1.0f};
    shifted.EndTile = {0.0f, 0.0f, 12.0f};
    LevelData entry;
    entry.Init({leveltest::StraightChunk("plain", 10.0f), MakeChunk(shifted)});

    LevelComposed& composed = entry.BuildLevel(world.GetScene(), nullptr, 0, world.Rng());

    const engine::GameObject& second = composed.GetTransform().GetChild(1).GetGameObject();
    // The plain chunk ends at z 10. The shifted one is 12 - 1 = 11 units long and so ends at z 21,
    // and its root position (3, 0, 5) must leave no trace.
    ExpectNear(StartPointOf(second), {0.0f, 0.0f, 10.0f});
    ExpectNear(EndPointOf(second).Position(), {0.0f, 0.0f, 21.0f});
}

TEST_F(Composition, TheDataSetBuildsTheEntryOfTheNumberWithoutLooping) {
    auto a = std::make_shared<LevelData>();
    a->Init({leveltest::StraightChunk("a", 10.0f)});
    auto b = std::make_shared<LevelData>();
    b->Init({leveltest::StraightChunk("b", 10.0f)});
    const LevelDataSet set({a, b}, nullptr);

    // Number 4 lies past the two entries. Wrapping round would give 4 % 2 = 0 and so entry a, but
    // the chunks expected are those of b, the last entry.
    LevelComposed& composed = set.BuildLevel(world.GetScene(), 4, world.Rng());

    EXPECT_EQ(composed.GetGameObject().Name(), "Level 4");
    EXPECT_EQ(composed.Chunks(), b->FixedChunks());
}

TEST_F(Composition, AFaultyEntryLeavesNothingBehind) {
    ChunkShape bare;
    bare.Name = "bare";
    bare.WithLevelChunk = false;
    LevelData faulty;
    // The good chunk comes first, so the fault sits behind a chunk that could already have been
    // copied into the scene.
    faulty.Init({leveltest::StraightChunk("fine", 10.0f), MakeChunk(bare)});
    const LevelData empty;
    const std::size_t before = world.GetScene().ObjectCount();

    EXPECT_THAT([&] { faulty.BuildLevel(world.GetScene(), nullptr, 1, world.Rng()); },
                ::testing::ThrowsMessage<std::runtime_error>(
                    ::testing::HasSubstr("\"bare\" has no LevelChunk")));
    EXPECT_THAT([&] { empty.BuildLevel(world.GetScene(), nullptr, 2, world.Rng()); },
                ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr("no chunks")));
    // A frame passes before the count, so that a removal put off until the frame's end is not
    // mistaken for a leftover.
    world.Step();
    EXPECT_EQ(world.GetScene().ObjectCount(), before);
}

}  // namespace
