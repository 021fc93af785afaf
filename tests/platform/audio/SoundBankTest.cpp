/*
 * Builds sound banks from folders of definitions and from ready clips, and checks their order,
 * sizes, lookup and refusals. The folder fixture writes small files into a temporary directory and
 * loads it, and one bad file is enough to refuse the whole folder. The last group loads the game's
 * own sounds once for all its tests and measures the synthesised samples for length, clean
 * endings, loudness and rising or falling pitch.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "SoundMeasures.h"
#include "platform/audio/SoundBank.h"
#include "platform/audio/SoundDefinition.h"
#include "platform/audio/SoundSynth.h"
#include "platform/json/Content.h"
#include "support/CaseName.h"
#include "support/CountingNew.h"
#include "support/SourcePath.h"
#include "support/TempDir.h"

using engine::SoundBank;
using engine::content::ContentError;

namespace {

// A sound of 0.01 + 0.01 = 0.02 s, which is 441 samples at 22050 Hz.
constexpr const char* kBeep = R"({"wave": "sine", "sustain": 0.01, "decay": 0.01})";

class SoundFolder : public ::testing::Test {
protected:
    testsupport::TempDir dir;

    // The unnamed stream closes the file at the end of the statement, so the text is on disk when
    // the folder is loaded.
    void Write(const std::string& name, const std::string& text = kBeep) {
        std::ofstream(dir / name) << text;
    }
    /// The ContentError LoadFolder throws, or a failure when it loads.
    ContentError Refusal() {
        try {
            SoundBank::LoadFolder(dir.Path());
        } catch (const ContentError& e) {
            return e;
        }
        // FAIL cannot be used here, as it returns without a value. The failure is recorded and an
        // empty error returned, so the caller's own checks go on to run.
        ADD_FAILURE() << "the folder loaded";
        return ContentError("", "", "");
    }
};

}  // namespace

// The files are written out of order, and the text file, the editor's copy and the directory that
// ends in .json must all be passed over. At 22050 Hz, zap's 0.1 s gives 2205 samples and each beep
// 441, in all 3087 samples of two bytes, or 6174 bytes.
TEST_F(SoundFolder, HoldsOneClipPerDefinitionInNameOrder) {
    Write("zap.json", R"({"sustain": 0.1, "decay": 0, "maxVoices": 2})");
    Write("alert_2.json");
    Write("alert.json");
    Write("notes.txt", "not a sound");
    Write("zap.json~", "an editor's copy");
    std::filesystem::create_directory(dir / "more.json");

    const SoundBank bank = SoundBank::LoadFolder(dir.Path(), 22050);
    ASSERT_EQ(bank.Clips().size(), 3u);
    EXPECT_EQ(bank.Clips()[0].Name, "alert");
    EXPECT_EQ(bank.Clips()[1].Name, "alert_2");
    EXPECT_EQ(bank.Clips()[2].Name, "zap");
    const engine::SoundClip& zap = bank.Clips()[2];
    EXPECT_EQ(zap.SampleRate, 22050);
    EXPECT_EQ(zap.Samples.size(), 2205u);
    EXPECT_EQ(zap.MaxVoices, 2);
    EXPECT_EQ(bank.Bytes(), (441u + 441u + 2205u) * sizeof(std::int16_t));
}

TEST_F(SoundFolder, FindsCuesByNameWithoutAllocating) {
    for (const char* name : {"b.json", "d.json", "bb.json", "a_1.json"})
        Write(name);
    const SoundBank bank = SoundBank::LoadFolder(dir.Path());

    // The lookups store their results and the checks come after the second reading, so that the
    // test macros cannot add allocations of their own to the count.
    const std::uint64_t before = testsupport::HeapAllocations();
    const int a1 = bank.IndexOf("a_1");
    const int b = bank.IndexOf("b");
    const int bb = bank.IndexOf("bb");
    const int d = bank.IndexOf("d");
    // Misses of different kinds: the empty name, names that would sort before, between and after
    // the held ones, a name with its extension, and one in the wrong case.
    const int absent[] = {bank.IndexOf(""),  bank.IndexOf("a"),      bank.IndexOf("c"),
                          bank.IndexOf("e"), bank.IndexOf("b.json"), bank.IndexOf("B")};
    const engine::SoundClip* found = bank.Find("bb");
    const engine::SoundClip* missing = bank.Find("zz");
    EXPECT_EQ(testsupport::HeapAllocations(), before);

    EXPECT_EQ(a1, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(bb, 2);
    EXPECT_EQ(d, 3);
    for (int index : absent)
        EXPECT_EQ(index, -1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Name, "bb");
    EXPECT_EQ(missing, nullptr);
}

// The three samples take 3 x 2 = 6 bytes. A bank without clips answers -1 like any other miss. Two
// clips with one name are refused, since a lookup by name could not tell them apart.
TEST(SoundBank, BuiltFromClipsSortsThemAndRefusesTwins) {
    const SoundBank bank({{"zed", 44100, {1, 2}, 1}, {"alpha", 44100, {3}, 1}});
    EXPECT_EQ(bank.Clips()[0].Name, "alpha");
    EXPECT_EQ(bank.IndexOf("zed"), 1);
    EXPECT_EQ(bank.Bytes(), 6u);
    EXPECT_EQ(SoundBank().IndexOf("zed"), -1);
    EXPECT_THROW(SoundBank({{"a", 44100, {}, 1}, {"a", 44100, {}, 1}}), std::invalid_argument);
}

namespace {

struct BadName {
    const char* Name;
    const char* File;
};

// Uses WithParamInterface and not TestWithParam, because SoundFolder already derives from Test and
// a second Test base would make the class ambiguous.
class SoundFolderBadName : public SoundFolder, public ::testing::WithParamInterface<BadName> {};

}  // namespace

TEST_P(SoundFolderBadName, IsRefusedNamingTheFile) {
    // A valid neighbour, so the folder is not refused for being empty. The badly named file holds
    // a valid beep as well, which leaves its name as the reason.
    Write("good.json");
    Write(GetParam().File);
    const ContentError e = Refusal();
    EXPECT_EQ(e.File(), (dir / GetParam().File).string());
    EXPECT_NE(e.Problem().find("not a cue name"), std::string::npos) << e.what();
}

INSTANTIATE_TEST_SUITE_P(CueNames, SoundFolderBadName,
                         ::testing::Values(BadName{"capital", "Shot.json"},
                                           BadName{"dash", "sniper-shot.json"},
                                           BadName{"space", "big bang.json"},
                                           BadName{"dot", "a.b.json"},
                                           BadName{"accent", "caf\xc3\xa9.json"}),
                         testsupport::CaseName());

TEST_F(SoundFolder, ABadDefinitionNamesItsFile) {
    // This definition is valid and comes first in name order, so the error must name the file that
    // failed and not the first one read.
    Write("a.json");
    Write("b.json", R"({"wave": "pulse"})");
    const ContentError e = Refusal();
    EXPECT_EQ(e.File(), (dir / "b.json").string());
    EXPECT_EQ(e.Place(), "wave");
}

TEST_F(SoundFolder, WithoutDefinitionsIsRefused) {
    // The folder is still empty here; below it holds a file that is not a definition, and the
    // answer must be the same.
    EXPECT_NE(Refusal().Problem().find("holds no sound definition"), std::string::npos);
    Write("readme.md", "# sounds");
    EXPECT_NE(Refusal().Problem().find("holds no sound definition"), std::string::npos);

    try {
        SoundBank::LoadFolder(dir / "nowhere");
        FAIL() << "a missing folder loaded";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.File(), (dir / "nowhere").string());
        EXPECT_NE(e.Problem().find("is missing"), std::string::npos);
    }
    Write("plain.json");
    // The path exists and holds a valid definition, but it is a file and not a folder.
    EXPECT_THROW(SoundBank::LoadFolder(dir / "plain.json"), ContentError);
}

namespace {

// The game's own sounds: one for every cue its feedback sequences play, each short and shaped
// like what it stands for.
class ShippedSounds : public ::testing::Test {
protected:
    // Runs once for the whole group, so the sounds are synthesised a single time. The tests share
    // the bank and must leave it unchanged.
    static void SetUpTestSuite() {
        bank = new SoundBank(SoundBank::LoadFolder(testsupport::SourcePath("assets/sounds")));
    }
    static void TearDownTestSuite() {
        delete bank;
        bank = nullptr;
    }
    // Throws for an unknown cue instead of handing out a null pointer, so a misspelt name fails
    // the test with the cue in the message.
    static const soundtest::Samples& Of(const char* cue) {
        const engine::SoundClip* clip = bank->Find(cue);
        if (clip == nullptr)
            throw std::runtime_error(std::string("no sound ") + cue);
        return clip->Samples;
    }
    static inline SoundBank* bank = nullptr;
};

}  // namespace

// The list is written out by hand, so a cue newly used by a feedback sequence has to be added here
// to be covered.
TEST_F(ShippedSounds, HoldEveryCueOfTheFeedbackSequences) {
    for (const char* cue : {"enemy_hurt", "shield_punch", "sniper_shot", "enemy_alert", "enemy_die",
                            "bomb_explosion", "level_win", "player_hurt", "sneak_step", "kill_dash",
                            "dash_whoosh", "pickup_rifle", "player_heal"}) {
        EXPECT_GE(bank->IndexOf(cue), 0) << cue;
    }
}

TEST_F(ShippedSounds, AreShortAndEndWithoutAClick) {
    for (const engine::SoundClip& clip : bank->Clips()) {
        const bool long_ = clip.Name == "bomb_explosion" || clip.Name == "level_win";
        EXPECT_LE(clip.Seconds(), long_ ? 1.2 : 0.4) << clip.Name;
        // The last sample must be under a fiftieth of the peak: with a peak of 30000, below 600. A
        // sound cut off at a higher level would be heard as a click.
        EXPECT_LT(std::abs(clip.Samples.back()), soundtest::Peak(clip.Samples) / 50) << clip.Name;
    }
}

TEST_F(ShippedSounds, LoudOnesPeakAboveTheFrequentSmallOnes) {
    for (const char* loud : {"bomb_explosion", "level_win"}) {
        for (const char* small : {"sneak_step", "dash_whoosh", "kill_dash", "enemy_hurt"})
            EXPECT_GT(soundtest::Peak(Of(loud)), soundtest::Peak(Of(small))) << loud << small;
    }
}

TEST_F(ShippedSounds, RiseOrFallAsDesigned) {
    constexpr int kRate = engine::kSoundSampleRate;
    struct Case {
        const char* Cue;
        bool Rises;
    };
    for (const Case& c :
         {Case{"pickup_rifle", true}, Case{"player_heal", true}, Case{"level_win", true},
          Case{"kill_dash", true}, Case{"player_hurt", false}, Case{"enemy_die", false},
          Case{"sniper_shot", false}, Case{"bomb_explosion", false}}) {
        const soundtest::Samples& s = Of(c.Cue);
        // The first and last fifths are compared: for 10000 samples, 0 to 2000 against 8000 to
        // 10000.
        const std::size_t fifth = s.size() / 5;
        // Over the noise some of them carry, crossings counted past a third of the peak.
        const double start = soundtest::CrossingRate(s, 0, fifth, kRate, 0.3);
        const double end = soundtest::CrossingRate(s, s.size() - fifth, s.size(), kRate, 0.3);
        // A margin of 1.3 keeps small differences from counting. From a starting rate of 1000, a
        // rising sound must end above 1300 and a falling one below about 769.
        if (c.Rises) {
            EXPECT_GT(end, start * 1.3) << c.Cue << ": " << start << " -> " << end;
        } else {
            EXPECT_LT(end * 1.3, start) << c.Cue << ": " << start << " -> " << end;
        }
    }
}
