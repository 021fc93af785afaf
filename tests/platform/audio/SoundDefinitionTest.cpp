/*
 * Parses sound definitions from JSON and checks the values read, the defaults and the refusals.
 * Text goes through Parse with a file name that serves for messages, and LoadFile is checked with
 * real files in a temporary directory. A refused definition must raise a ContentError that begins
 * with the file name and says which field is wrong and why. The rules covered are ranges for
 * single fields as well as rules between fields, such as jumps that must lie within the length of
 * the sound.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/audio/SoundDefinition.h"
#include "platform/json/Content.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

using engine::SoundDefinition;
using engine::SoundWave;
using engine::content::ContentError;

TEST(SoundDefinition, ReadsEveryField) {
    // The values have to satisfy the rules between fields too, or the text would be refused:
    // minFrequency 110 is below frequency 880, and the jumps at 0.1 and 0.2 s are in rising order
    // and inside the length of 0.01 + 0.2 + 0.3 = 0.51 s. The label is accepted, but no field is
    // compared with it.
    const SoundDefinition d = SoundDefinition::Parse(R"({
        "label": "test tone",
        "wave": "sawtooth", "attack": 0.01, "sustain": 0.2, "decay": 0.3, "punch": 0.5,
        "frequency": 880, "slide": -2.5, "minFrequency": 110,
        "jumps": [{"at": 0.1, "ratio": 1.5}, {"at": 0.2, "ratio": 0.5}],
        "vibratoDepth": 0.1, "vibratoSpeed": 6, "duty": 0.25, "dutySweep": -0.5,
        "noise": 0.2, "lowPass": 5000, "highPass": 200, "volume": 0.8, "seed": 42,
        "maxVoices": 3
    })",
                                                     "a.json");
    EXPECT_EQ(d.Wave, SoundWave::Sawtooth);
    EXPECT_FLOAT_EQ(d.Attack, 0.01f);
    EXPECT_FLOAT_EQ(d.Sustain, 0.2f);
    EXPECT_FLOAT_EQ(d.Decay, 0.3f);
    EXPECT_FLOAT_EQ(d.Punch, 0.5f);
    EXPECT_FLOAT_EQ(d.Frequency, 880.0f);
    EXPECT_FLOAT_EQ(d.Slide, -2.5f);
    EXPECT_FLOAT_EQ(d.MinFrequency, 110.0f);
    // Stops the test if the count is wrong, because the second jump is indexed next. Checking the
    // second one shows that the list keeps its order.
    ASSERT_EQ(d.Jumps.size(), 2u);
    EXPECT_FLOAT_EQ(d.Jumps[1].At, 0.2f);
    EXPECT_FLOAT_EQ(d.Jumps[1].Ratio, 0.5f);
    EXPECT_FLOAT_EQ(d.VibratoDepth, 0.1f);
    EXPECT_FLOAT_EQ(d.VibratoSpeed, 6.0f);
    EXPECT_FLOAT_EQ(d.Duty, 0.25f);
    EXPECT_FLOAT_EQ(d.DutySweep, -0.5f);
    EXPECT_FLOAT_EQ(d.Noise, 0.2f);
    EXPECT_FLOAT_EQ(d.LowPass, 5000.0f);
    EXPECT_FLOAT_EQ(d.HighPass, 200.0f);
    EXPECT_FLOAT_EQ(d.Volume, 0.8f);
    EXPECT_EQ(d.Seed, 42u);
    EXPECT_EQ(d.MaxVoices, 3);
}

// Most fields are compared with a default-constructed definition and not with fixed numbers, so a
// default can be changed without touching this test. The two filters are held to 0, the value that
// means off, and the list of jumps to empty. As an empty object is accepted, the defaults together
// must make a valid sound.
TEST(SoundDefinition, AnEmptyObjectTakesTheDefaults) {
    const SoundDefinition d = SoundDefinition::Parse("{}", "a.json");
    const SoundDefinition defaults;
    EXPECT_EQ(d.Wave, defaults.Wave);
    EXPECT_EQ(d.Seconds(), defaults.Seconds());
    EXPECT_EQ(d.Frequency, defaults.Frequency);
    EXPECT_EQ(d.MinFrequency, defaults.MinFrequency);
    EXPECT_EQ(d.Duty, defaults.Duty);
    EXPECT_EQ(d.Volume, defaults.Volume);
    EXPECT_EQ(d.LowPass, 0.0f);
    EXPECT_EQ(d.HighPass, 0.0f);
    EXPECT_TRUE(d.Jumps.empty());
    EXPECT_EQ(d.Seed, defaults.Seed);
    EXPECT_EQ(d.MaxVoices, defaults.MaxVoices);
    // Each wave name must be accepted on its own, with all other fields left at their defaults.
    // The raw string ends after the opening quote of the name, which is why the closing quote and
    // brace are added as ordinary text.
    for (const char* wave : {"square", "sawtooth", "triangle", "sine", "noise"}) {
        EXPECT_NO_THROW(
            SoundDefinition::Parse(std::string(R"({"wave": ")") + wave + "\"}", "a.json"))
            << wave;
    }
}

namespace {

// One definition that must be refused. The name identifies the case, and the message part usually
// starts with the field, so that the place and the reason are checked together.
struct BadFile {
    const char* Name;
    const char* Json;
    const char* Message;  ///< a part of what() after the file name
};

class SoundDefinitionRefuses : public ::testing::TestWithParam<BadFile> {};

}  // namespace

TEST_P(SoundDefinitionRefuses, WithOneMessageNamingFileAndPlace) {
    try {
        // The file name is passed in for the messages; the text comes from the table, and the test
        // creates no such file.
        SoundDefinition::Parse(GetParam().Json, "sounds/x.json");
        FAIL() << "accepted";
    } catch (const ContentError& e) {
        const std::string what = e.what();
        EXPECT_EQ(e.File(), "sounds/x.json");
        // A search backwards from position 0 can match at the start alone, so the message has to
        // begin with the file name and a colon.
        EXPECT_EQ(what.rfind("sounds/x.json:", 0), 0u) << what;
        EXPECT_NE(what.find(GetParam().Message), std::string::npos) << what;
    }
}

// Several cases pass every single range and fail a rule between fields. The parts 4 + 4 + 2.5 make
// 10.5 s, over the limit of 10 s, though each is within 0..10. A minFrequency of 500 is refused
// against the default frequency, which was not given. With sustain and decay of 0.1 s the sound
// ends at 0.2 s, and a jump at exactly 0.2 is refused like one at 0.3. Jumps must strictly rise,
// so two at 0.1 fail. The number 1e39 is valid JSON but beyond the largest float, about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, SoundDefinitionRefuses,
    ::testing::Values(
        BadFile{"not_json", R"({"wave": )", "sounds/x.json:1:"},
        BadFile{"not_an_object", R"([1, 2])", "expected an object"},
        BadFile{"unknown_field", R"({"pitch": 3})", "pitch: unknown field"},
        BadFile{"unknown_wave", R"({"wave": "pulse"})", "wave: unknown wave"},
        BadFile{"wave_not_a_string", R"({"wave": 1})", "wave:"},
        BadFile{"label_not_a_string", R"({"label": 1})", "label:"},
        BadFile{"frequency_too_low", R"({"frequency": 10})", "frequency: must be within 20..20000"},
        BadFile{"frequency_too_high", R"({"frequency": 30000})", "frequency: must be within"},
        BadFile{"negative_attack", R"({"attack": -0.1})", "attack: must be within 0..10"},
        BadFile{"volume_above_one", R"({"volume": 1.5})", "volume: must be within 0..1"},
        BadFile{"duty_at_zero", R"({"duty": 0})", "duty: must be within 0.05..0.95"},
        BadFile{"noise_above_one", R"({"noise": 2})", "noise: must be within 0..1"},
        BadFile{"slide_too_steep", R"({"slide": 100})", "slide: must be within -50..50"},
        BadFile{"punch_negative", R"({"punch": -1})", "punch: must be within"},
        BadFile{"low_pass_of_a_few_hz", R"({"lowPass": 3})", "lowPass: must be 0 (off) or within"},
        BadFile{"high_pass_too_high", R"({"highPass": 25000})", "highPass: must be within"},
        BadFile{"no_voices", R"({"maxVoices": 0})", "maxVoices: must be within 1..16"},
        BadFile{"too_many_voices", R"({"maxVoices": 17})", "maxVoices: must be within 1..16"},
        BadFile{"fractional_voices", R"({"maxVoices": 2.5})", "maxVoices:"},
        BadFile{"negative_seed", R"({"seed": -1})", "seed: must be within"},
        BadFile{"infinite_number", R"({"decay": 1e39})", "decay: number out of range"},
        BadFile{"empty_sound", R"({"attack": 0, "sustain": 0, "decay": 0})", "empty sound"},
        BadFile{"shorter_than_a_sample", R"({"sustain": 1e-8, "decay": 0})", "shorter than 1 ms"},
        BadFile{"longer_than_ten_seconds", R"({"attack": 4, "sustain": 4, "decay": 2.5})",
                "longer than 10 s"},
        BadFile{"min_above_frequency", R"({"frequency": 200, "minFrequency": 300})",
                "minFrequency: minFrequency is above frequency"},
        BadFile{"min_above_default_frequency", R"({"minFrequency": 500})",
                "minFrequency is above frequency"},
        BadFile{"jumps_not_a_list", R"({"jumps": {"at": 0.1}})", "jumps: expected an array"},
        BadFile{"jump_not_an_object", R"({"jumps": [0.1]})", "jumps[0]: expected an object"},
        BadFile{"jump_unknown_field", R"({"jumps": [{"at": 0.1, "ratio": 2, "to": 3}]})",
                "jumps[0].to: unknown field"},
        BadFile{"jump_without_ratio", R"({"jumps": [{"at": 0.1}]})", "jumps[0]"},
        BadFile{"jump_ratio_zero", R"({"jumps": [{"at": 0.1, "ratio": 0}]})",
                "jumps[0].ratio: must be within"},
        BadFile{"jumps_out_of_order",
                R"({"jumps": [{"at": 0.2, "ratio": 2}, {"at": 0.1, "ratio": 2}]})",
                "jumps[1].at: must be after the previous jump's"},
        BadFile{"jumps_at_one_time",
                R"({"jumps": [{"at": 0.1, "ratio": 2}, {"at": 0.1, "ratio": 2}]})",
                "jumps[1].at: must be after"},
        BadFile{"jump_past_the_end",
                R"({"sustain": 0.1, "decay": 0.1, "jumps": [{"at": 0.3, "ratio": 2}]})",
                "jumps[0].at: is not before the end of the sound (0.2 s)"},
        BadFile{"jump_at_the_end",
                R"({"sustain": 0.1, "decay": 0.1, "jumps": [{"at": 0.2, "ratio": 2}]})",
                "jumps[0].at: is not before the end"}),
    testsupport::CaseName());

TEST(SoundDefinition, LoadFileNamesTheFile) {
    testsupport::TempDir dir;
    const auto path = dir / "beep.json";
    std::ofstream(path) << R"({"wave": "sine", "frequency": 1000})";
    EXPECT_EQ(SoundDefinition::LoadFile(path).Wave, SoundWave::Sine);

    std::ofstream(path) << R"({"wave": "sine",
  "frequency": 5})";
    try {
        SoundDefinition::LoadFile(path);
        FAIL() << "accepted";
    } catch (const ContentError& e) {
        // Position 2:16 is where the value stands: two spaces, eleven characters for the quoted
        // name, a colon and a space come before the 5. The value is under the lower limit of 20.
        EXPECT_EQ(std::string(e.what()).rfind(path.string() + ":2:16: frequency:", 0), 0u)
            << e.what();
    }
    // A file that is not there is reported with the same exception type as bad content, so a
    // caller needs one handler for both.
    EXPECT_THROW(SoundDefinition::LoadFile(dir / "missing.json"), ContentError);
}
