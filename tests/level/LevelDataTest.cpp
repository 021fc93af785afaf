// The level number to entry walk and the random chunk draw.
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "level/ChunkFixtures.h"
#include "level/LevelData.h"
#include "level/LevelDataSet.h"
#include "platform/core/Random.h"

using namespace KOZ::PrototypeTemplate;
using leveltest::StraightChunk;

namespace {

// Builds an entry with one straight chunk, so it answers for one level number: in the walk below,
// A takes 0 and C takes 4.
LevelDataPtr Fixed(const std::string& chunkName) {
    auto entry = std::make_shared<LevelData>();
    entry->Init({StraightChunk(chunkName, 100.0f)});
    return entry;
}

// The default difficulty list is one pair of difficulty 0 and weight 0. A zero total weight still
// yields the first pair, so tests that don't care about difficulty get chunks of difficulty 0.
std::shared_ptr<LevelData> Random(int levelCount,
                                  std::vector<LevelDifficulty> difficulties = {{0, 0}}) {
    auto entry = std::make_shared<LevelData>();
    entry->SetLevelType(LevelType::Random);
    entry->SetLevelCount(levelCount);
    entry->SetLevelDifficulties(std::move(difficulties));
    return entry;
}

// A seed whose first integer draw in [0, max) is `value`, so a test can pick the draw it needs.
std::uint32_t SeedDrawing(int value, int max) {
    // The search repeats the draw the code under test will make, so `max` has to match that draw's
    // exclusive upper bound. Running out of seeds throws, because a made-up seed would let a test
    // check the wrong draw.
    for (std::uint32_t seed = 1; seed < 10000; ++seed) {
        engine::Random probe(seed);
        if (probe.Range(0, max) == value)
            return seed;
    }
    throw std::logic_error("no seed draws that value");
}

// The entries are created inside the test body, after the parameters exist, so a case names its
// entry by letter instead of by pointer.
struct WalkCase {
    int LevelId;
    bool Loop;
    char Expected;  // 'A', 'B' or 'C'
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << "level " << c.LevelId << (c.Loop ? " with loop" : " without loop") << " -> "
        << c.Expected;
}

class LevelNumberWalk : public ::testing::TestWithParam<WalkCase> {};

// A owns number 0, B owns 1 to 3 and C owns 4. With looping, 12 becomes 12 mod 5 = 2, which is B.
// Without looping, 5 and 250 stay on the last entry. Negative numbers give A even with looping: -7
// is not wrapped into the range.
TEST_P(LevelNumberWalk, MapsTheNumberOntoItsEntry) {
    // Fixed A, Random B covering three numbers, Fixed C: five numbers in all.
    const LevelDataPtr a = Fixed("A");
    const LevelDataPtr b = Random(3);
    const LevelDataPtr c = Fixed("C");
    // The walk picks an entry without drawing chunks, so the set can do without a chunk set here.
    const LevelDataSet set({a, b, c}, nullptr);
    const LevelDataPtr expected = GetParam().Expected == 'A'   ? a
                                  : GetParam().Expected == 'B' ? b
                                                               : c;

    EXPECT_EQ(set.GetLevelData(GetParam().LevelId, GetParam().Loop), expected);
}

INSTANTIATE_TEST_SUITE_P(FixedRandomFixed, LevelNumberWalk,
                         ::testing::Values(WalkCase{0, false, 'A'}, WalkCase{1, false, 'B'},
                                           WalkCase{3, false, 'B'}, WalkCase{4, false, 'C'},
                                           WalkCase{5, true, 'A'}, WalkCase{7, true, 'B'},
                                           WalkCase{9, true, 'C'}, WalkCase{12, true, 'B'},
                                           WalkCase{5, false, 'C'}, WalkCase{250, false, 'C'},
                                           WalkCase{-1, false, 'A'}, WalkCase{-7, true, 'A'}));

// An empty set has no entry to fall back on, so even number 0 has to throw.
TEST(LevelDataSetTest, RefusesToMapWithoutEntries) {
    const LevelDataSet empty;
    EXPECT_THAT(
        [&] { empty.GetLevelData(0, true); },
        ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr("no level entries")));
}

// Both entries cover zero numbers, so the total is 0 and there is nothing to take a remainder by.
// The lookup must still return, and it settles on the last entry.
TEST(LevelDataSetTest, RandomEntriesCoveringNoNumberDoNotBreakTheLoop) {
    const LevelDataSet set({Random(0), Random(0)}, nullptr);
    EXPECT_EQ(set.GetLevelData(3, true), set.LevelData().back());
}

class RandomDraw : public ::testing::Test {
protected:
    // Two chunks share difficulty 1, so a draw at that difficulty has a real choice, while 0 and 2
    // have one chunk each.
    LevelChunkSet set{{StraightChunk("easy", 40.0f, 0), StraightChunk("mid-1", 40.0f, 1),
                       StraightChunk("mid-2", 50.0f, 1), StraightChunk("hard", 60.0f, 2)}};
    // GoogleTest builds a new fixture for each test, so the fixed seed gives every test here the
    // same sequence and the repeated draws stay repeatable.
    engine::Random random{20240611};
};

TEST_F(RandomDraw, ChunkCountSpansTheInclusiveRange) {
    const auto entry = Random(1);
    // The helper sets no chunk count, so these two lines pin the default range that the expected
    // sizes 1, 2 and 3 rest on. Difficulty 0 has a single chunk, so sizes 2 and 3 also show that a
    // chunk may repeat.
    ASSERT_EQ(entry->ChunkCount().Min, 1);
    ASSERT_EQ(entry->ChunkCount().Max, 3);
    std::set<std::size_t> counts;
    for (int i = 0; i < 300; ++i)
        counts.insert(entry->GetChunks(&set, random).size());
    EXPECT_EQ(counts, (std::set<std::size_t>{1, 2, 3}));
}

// Difficulty 2 is listed before 1 to show that list order decides, not the smaller difficulty.
TEST_F(RandomDraw, ZeroWeightsAlwaysGiveTheFirstDifficulty) {
    const auto entry = Random(1, {{2, 0}, {1, 0}});
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(entry->GetRandomChunkDifficulty(random), 2);
}

TEST(RandomDifficulty, FirstEntryAlsoTakesTheDrawOfZero) {
    const auto entry = Random(1, {{5, 1}, {9, 1}});
    ASSERT_EQ(entry->GetTotalWeight(), 2);
    // r runs from 0 to the total weight inclusive: 0 and 1 give the first, 2 the second.
    const std::pair<int, int> cases[] = {{0, 5}, {1, 5}, {2, 9}};
    for (const auto& [r, difficulty] : cases) {
        // The total weight is 2 and the draw includes it, so the exclusive bound is 3. The seed
        // makes r the generator's first integer, which holds as long as the difficulty draw comes
        // before any other.
        engine::Random random(SeedDrawing(r, 3));
        EXPECT_EQ(entry->GetRandomChunkDifficulty(random), difficulty) << "r = " << r;
    }
}

TEST_F(RandomDraw, DrawsOnlyChunksOfTheDrawnDifficultyAndEachOfThem) {
    const auto entry = Random(1, {{1, 0}});
    std::set<std::string> drawn;
    for (int i = 0; i < 100; ++i) {
        for (const auto& chunk : entry->GetRandomChunks(&set, random))
            drawn.insert(chunk->Name());
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"mid-1", "mid-2"}));
}

TEST_F(RandomDraw, FixedEntriesReturnTheirChunksWithoutDrawing) {
    const LevelDataPtr entry = Fixed("A");
    // The copy keeps the generator's state from before the call. If both then give the same next
    // number, GetChunks consumed nothing.
    engine::Random before = random;
    EXPECT_EQ(entry->GetChunks(nullptr, random), entry->FixedChunks());
    EXPECT_EQ(random.NextUInt(), before.NextUInt());
}

TEST_F(RandomDraw, ReportsWhatItCannotDrawFrom) {
    const auto entry = Random(1, {{0, 1}, {4, 1}});
    EXPECT_THAT([&] { entry->GetRandomChunks(nullptr, random); },
                ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr("chunk set")));
    // Difficulty 4 is asked for directly, so the failure doesn't depend on which of the two
    // weighted difficulties a draw would pick.
    EXPECT_THAT([&] { entry->GetLevelChunkForDifficulty(set, 4, random); },
                ::testing::ThrowsMessage<std::runtime_error>(
                    ::testing::HasSubstr("no chunk of difficulty 4")));
}

}  // namespace
