/*
 * Plays timed feedback sequences in a stepped test world and checks when effects start, when a
 * sequence ends and which sounds it asks for. A sequence comes from a file or from JSON text and
 * is handed to a Feedbacks component; PlayFeedbacks starts the effects without delay at once, and
 * stepping the world brings on the later ones. One fixture records started effects through an
 * event, the other puts a recording sound service into the platform. Bad sequence files are then
 * checked for errors that name the file, the field and the reason.
 */
#include <gtest/gtest.h>

#include "support/CaseName.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/animation/FeedbackSequence.h"
#include "platform/animation/Feedbacks.h"
#include "platform/audio/ISoundPlayer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/json/Content.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using engine::FeedbackEffect;
using engine::FeedbackEffectType;
using engine::Feedbacks;
using engine::FeedbackSequence;
using engine::content::ContentError;

namespace {

std::filesystem::path DataFile(const char* name) {
    // ctest names the source tree; run by hand, the data sits beside this file.
    const char* source = std::getenv("QV_SOURCE_DIR");
    const std::filesystem::path data =
        source != nullptr ? std::filesystem::path(source) / "tests/platform/animation/data"
                          : std::filesystem::path(__FILE__).parent_path() / "data";
    return data / name;
}

// Each test gets its own world and a player whose sequence is read from KillDash.json. The tests
// count on its contents: five effects, two of them without delay, the third started by 0.2 s, all
// started by 0.45 s, and a total of 0.5 s.
class FeedbackPlayer : public ::testing::Test {
protected:
    engine::testing::World world;
    Feedbacks& dash = world.GetScene().CreateGameObject("Player").AddComponent<Feedbacks>();
    std::vector<FeedbackEffectType> started;

    // The listener is added before any test plays the sequence, because effects without delay
    // report themselves from inside PlayFeedbacks and would otherwise be missed.
    void SetUp() override {
        dash.LoadSequence(DataFile("KillDash.json"));
        dash.OnEffectStarted.Add([this](const FeedbackEffect& e) { started.push_back(e.Type()); });
    }
};

}  // namespace

TEST(FeedbackSequence, LoadsTheAuthoredFile) {
    const FeedbackSequence s = FeedbackSequence::LoadFile(DataFile("KillDash.json"));
    EXPECT_EQ(s.Name(), "KillDash");
    EXPECT_FLOAT_EQ(s.TotalDuration(), 0.5f);
    // This has to stop the test on failure, since the lines below index up to element 4.
    ASSERT_EQ(s.Effects().size(), 5u);
    // std::get throws when the effect holds another type, so the order of effects in the file is
    // checked along with their values.
    const auto& burst = std::get<engine::ParticleBurstEffect>(s.Effects()[4].Params);
    EXPECT_EQ(burst.Count, 24);
    EXPECT_EQ(burst.Particles, "Sparks");
    const auto& flash = std::get<engine::FlashEffect>(s.Effects()[3].Params);
    EXPECT_EQ(flash.Color, glm::vec4(1, 0.9f, 0.7f, 0.5f));
    EXPECT_EQ(s.Effects()[0].Label, "squash");
}

TEST(FeedbackSequence, WithoutAnAuthoredTotalTheLastEffectEndsTheSequence) {
    const FeedbackSequence s = FeedbackSequence::Parse(
        R"({"name": "Hurt", "effects": [
              {"type": "flash", "duration": 0.2},
              {"type": "cameraShake", "delay": 0.15, "duration": 0.3}]})",
        "Hurt.json");
    EXPECT_FLOAT_EQ(s.TotalDuration(), 0.45f);
}

TEST_F(FeedbackPlayer, EffectsStartOnTheirDelayAndTheSequenceEndsAfterItsTotalDuration) {
    dash.PlayFeedbacks();
    EXPECT_TRUE(dash.IsPlaying());
    // No step has run yet: the two effects without delay have started during the call itself, in
    // the order of the file.
    EXPECT_EQ(started, (std::vector<FeedbackEffectType>{FeedbackEffectType::ScalePunch,
                                                        FeedbackEffectType::SoundCue}));
    int completions = 0;
    // A listener added while the sequence is already playing must still hear its end.
    dash.OnComplete.Add([&] { ++completions; });

    world.StepFor(0.2f, 0.05f);
    EXPECT_EQ(started.size(), 3u);
    EXPECT_TRUE(dash.IsEffectActive(2));
    world.StepFor(0.25f, 0.05f);  // 0.45 s in
    // All five effects have started by now, but the sequence goes on until its total of 0.5 s; the
    // next 0.1 s takes it to 0.55 s and past the end.
    EXPECT_EQ(started.size(), 5u);
    EXPECT_TRUE(dash.IsPlaying());
    world.StepFor(0.1f, 0.05f);
    EXPECT_FALSE(dash.IsPlaying());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(dash.PlayCount(), 1);
}

TEST_F(FeedbackPlayer, StopEndsItAtOnceAndPlayRestartsFromTheTop) {
    dash.PlayFeedbacks();
    world.StepFor(0.2f, 0.05f);
    dash.StopFeedbacks();
    EXPECT_FALSE(dash.IsPlaying());
    EXPECT_FALSE(dash.IsEffectActive(2));
    // Long enough for the rest of the sequence to have run, had the stop not held.
    world.StepFor(0.5f, 0.05f);
    EXPECT_EQ(started.size(), 3u) << "a stopped sequence starts nothing more";

    started.clear();
    dash.PlayFeedbacks();
    // Playing again resets the clock without waiting for a step, and the two effects without delay
    // start once more. The restart adds to PlayCount, while StopCount keeps to the one explicit
    // stop.
    EXPECT_FLOAT_EQ(dash.Elapsed(), 0.0f);
    EXPECT_EQ(started.size(), 2u);
    EXPECT_EQ(dash.PlayCount(), 2);
    EXPECT_EQ(dash.StopCount(), 1);
}

// At half speed, 0.6 s of stepping is 0.3 s of game time, short of the 0.5 s total, so the
// sequence still plays. In unscaled time 0.55 s counts in full and ends it, although the scale is
// still 0.5; scaled, it would have been 0.275 s.
TEST_F(FeedbackPlayer, GameTimeScaleSlowsItUnlessTimedInRealSeconds) {
    world.GetTime().SetTimeScale(0.5f);
    dash.PlayFeedbacks();
    world.StepFor(0.6f, 0.05f);
    EXPECT_TRUE(dash.IsPlaying());

    dash.SetUseUnscaledTime(true);
    dash.PlayFeedbacks();
    world.StepFor(0.55f, 0.05f);
    EXPECT_FALSE(dash.IsPlaying());
}

// PlayCount counts requests, so it rises to 1 even though the inactive object starts no effect.
TEST_F(FeedbackPlayer, NothingPlaysOnASwitchedOffObject) {
    dash.GetGameObject().SetActive(false);
    dash.PlayFeedbacks();
    EXPECT_FALSE(dash.IsPlaying());
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(dash.PlayCount(), 1);
}

namespace {

/// The sound service as the platform gives it: records what is played and stopped.
class RecordingSoundPlayer : public engine::ISoundPlayer {
public:
    struct Play {
        std::string Cue;
        float Volume;
        float At;  ///< the sequence's elapsed seconds when it was asked for
    };
    // The sequence whose clock is noted with each cue. While it is null, a cue is recorded at 0
    // seconds.
    const Feedbacks* Timer = nullptr;
    std::vector<Play> Plays;
    std::vector<engine::SoundVoiceId> Stopped;

    // The cue arrives as a view, so its text is copied into the record. The voice number is taken
    // after the record is added: the first cue gets 101, the second 102. Numbers stay distinct
    // because Plays is not cleared between plays in a test.
    engine::SoundVoiceId PlayCue(std::string_view cue, float volume) override {
        Plays.push_back({std::string(cue), volume, Timer != nullptr ? Timer->Elapsed() : 0.0f});
        return Plays.size() + 100;
    }
    void StopVoice(engine::SoundVoiceId voice) override { Stopped.push_back(voice); }
};

// Two cues, at 0 s and at 0.2 s, with a silent flash between them, in a sequence of 0.3 s. The
// second cue gives no volume, which must come out as 1.
class FeedbackSounds : public ::testing::Test {
protected:
    engine::testing::World world;
    RecordingSoundPlayer sound;
    Feedbacks& hurt = world.GetScene().CreateGameObject("Enemy").AddComponent<Feedbacks>(
        FeedbackSequence::Parse(R"({"name": "Hurt", "totalDuration": 0.3, "effects": [
              {"type": "soundCue", "cue": "hit", "volume": 0.7},
              {"type": "flash", "duration": 0.1},
              {"type": "soundCue", "cue": "groan", "delay": 0.2}]})",
                                "Hurt.json"));

    // The recorder has to be in place before a test plays the sequence, because the first cue is
    // asked for from inside PlayFeedbacks.
    void SetUp() override {
        world.GetPlatform().Sound = &sound;
        sound.Timer = &hurt;
    }
};

}  // namespace

TEST_F(FeedbackSounds, EachCuePlaysAtItsDelayInGameTimeWithItsVolume) {
    world.GetTime().SetTimeScale(0.5f);
    hurt.PlayFeedbacks();
    ASSERT_EQ(sound.Plays.size(), 1u);
    EXPECT_EQ(sound.Plays[0].Cue, "hit");
    EXPECT_FLOAT_EQ(sound.Plays[0].Volume, 0.7f);
    world.StepFor(0.35f, 0.05f);  // 0.175 s of game time
    EXPECT_EQ(sound.Plays.size(), 1u) << "the delay runs in scaled game time";
    // Another 0.05 s of game time brings the sequence to 0.225 s, past the delay of 0.2 s.
    world.StepFor(0.1f, 0.05f);
    ASSERT_EQ(sound.Plays.size(), 2u);
    EXPECT_EQ(sound.Plays[1].Cue, "groan");
    EXPECT_FLOAT_EQ(sound.Plays[1].Volume, 1.0f);
    // Each step is worth 0.05 x 0.5 = 0.025 s of game time, so the cue can come up to that much
    // after its delay. The tolerance of 0.026 covers one step and a little rounding.
    EXPECT_NEAR(sound.Plays[1].At, 0.2f, 0.026f);
    world.StepFor(0.5f, 0.05f);
    EXPECT_EQ(sound.Plays.size(), 2u);
    EXPECT_TRUE(sound.Stopped.empty()) << "a sequence that ends lets its sounds ring out";
}

TEST_F(FeedbackSounds, StopAndRestartCutTheSoundsItStartedButSwitchingOffDoesNot) {
    hurt.PlayFeedbacks();
    // At 0.25 s both cues have played and the sequence, 0.3 s long, is still running, so the stop
    // below has two voices to cut.
    world.StepFor(0.25f, 0.05f);
    ASSERT_EQ(sound.Plays.size(), 2u);
    hurt.StopFeedbacks();
    EXPECT_EQ(sound.Stopped, (std::vector<engine::SoundVoiceId>{101, 102}));
    hurt.StopFeedbacks();
    EXPECT_EQ(sound.Stopped.size(), 2u) << "each voice is stopped once";

    sound.Stopped.clear();
    hurt.PlayFeedbacks();  // voice 103
    hurt.PlayFeedbacks();  // a restart retriggers: 103 stops, 104 plays
    EXPECT_EQ(sound.Stopped, (std::vector<engine::SoundVoiceId>{103}));
    ASSERT_EQ(sound.Plays.size(), 4u);

    sound.Stopped.clear();
    // Voice 104 was started by the restart and has not been stopped, so there is a voice that
    // switching off could have cut.
    hurt.GetGameObject().SetActive(false);
    EXPECT_TRUE(sound.Stopped.empty()) << "a death sound outlives the object that played it";
}

// The started event must be raised whether or not a sound service is there to play the cue, so
// other listeners are not affected by its absence.
TEST_F(FeedbackSounds, WithoutASoundServiceTheCueIsStillAnEffect) {
    world.GetPlatform().Sound = nullptr;
    std::vector<FeedbackEffectType> started;
    hurt.OnEffectStarted.Add([&](const FeedbackEffect& e) { started.push_back(e.Type()); });
    hurt.PlayFeedbacks();
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.front(), FeedbackEffectType::SoundCue);
    // Nothing was started, so a service that appears later is asked to stop nothing.
    world.GetPlatform().Sound = &sound;
    hurt.StopFeedbacks();
    EXPECT_TRUE(sound.Stopped.empty());
    EXPECT_TRUE(sound.Plays.empty());
}

namespace {

struct BadFile {
    const char* Name;
    const char* Json;
    const char* Field;  ///< the field the error must name ("" for the whole file)
    const char* Says;   ///< text the message must contain
};

// Positions in the messages are line and column, counted from 1. The first text is 26 characters
// long, so its error is at column 27, just after the end. For the misspelt field, column 80 is
// where the value 2 stands, not where the name begins. In the last case the flash ends at 0.1 +
// 0.2 = 0.3 s, beyond the total of 0.2 s.
const BadFile kBadFiles[] = {
    {"not json", R"({"name": "X", "effects": [)", "effects[0]",
     ":1:27: effects[0]: not valid JSON"},
    {"no effects", R"({"name": "X"})", "effects", "missing"},
    {"unknown type", R"({"name": "X", "effects": [{"type": "explode"}]})", "effects[0].type",
     "unknown effect type (known:"},
    {"negative delay",
     R"({"name": "X", "effects": [{"type": "flash", "delay": -1, "duration": 0.1}]})",
     "effects[0].delay", "must be within"},
    {"duration as text",
     R"({"name": "X", "effects": [{"type": "soundCue", "cue": "a"}, {"type": "flash", "duration": "long"}]})",
     "effects[1].duration", "expected a number"},
    {"misspelt field",
     R"({"name": "X", "effects": [{"type": "cameraShake", "duration": 0.1, "amplitud": 2}]})",
     "effects[0].amplitud", ":1:80: effects[0].amplitud: unknown field"},
    {"colour out of range",
     R"({"name": "X", "effects": [{"type": "flash", "duration": 0.1, "color": [1, 2, 0]}]})",
     "effects[0].color[1]", "within 0..1"},
    {"punch without three numbers",
     R"({"name": "X", "effects": [{"type": "scalePunch", "duration": 0.1, "punch": [1, 1]}]})",
     "effects[0].punch", "[x, y, z]"},
    {"effect past the total",
     R"({"name": "X", "totalDuration": 0.2, "effects": [{"type": "flash", "delay": 0.1, "duration": 0.2}]})",
     "effects[0]", "after totalDuration"},
};

// Shows a failing case by its name in place of the bytes of the struct.
void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.Name;
}

class BadFeedbackFiles : public ::testing::TestWithParam<BadFile> {};

}  // namespace

TEST_P(BadFeedbackFiles, NameTheFileAndTheField) {
    const BadFile& c = GetParam();
    testsupport::TempDir dir;
    const auto path = dir / "Broken.json";
    std::ofstream(path) << c.Json;
    try {
        FeedbackSequence::LoadFile(path);
        FAIL() << c.Name << ": loaded without an error";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.File(), path.string()) << c.Name;
        // The place is compared as a whole, whereas the text in Says may stand anywhere in the
        // message.
        EXPECT_EQ(e.Place(), c.Field) << c.Name;
        const std::string message = e.what();
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.Says), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Feedbacks, BadFeedbackFiles, ::testing::ValuesIn(kBadFiles),
                         testsupport::CaseName());

TEST(FeedbackSequence, AMissingFileIsAContentErrorNamingIt) {
    testsupport::TempDir dir;
    const auto path = dir / "Nowhere.json";
    try {
        FeedbackSequence::LoadFile(path);
        FAIL() << "loaded a missing file";
    } catch (const ContentError& e) {
        // The whole message is compared: a file that could not be opened has no line, column or
        // field to report.
        EXPECT_EQ(std::string(e.what()), path.string() + ": cannot open the file");
    }
}
