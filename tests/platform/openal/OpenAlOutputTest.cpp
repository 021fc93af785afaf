// The mixer on a real OpenAL Soft device: its wave writer records what is mixed, in real time, and
// the tests find each play in the file (moment, length, level).
#include "platform/openal/OpenAlOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/animation/FeedbackSequence.h"
#include "platform/animation/Feedbacks.h"
#include "platform/audio/SoundMixer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"
#include "support/WaveDevice.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::SoundClip;
using testsupport::WaveDevice;
using testsupport::WaveFile;

constexpr int kRate = WaveDevice::SampleRate;
/// Onsets land within a mixing period or two of the play call (under 8 ms on an idle machine);
/// the device writes by the wall clock, so a stalled thread on a busy host moves them further.
constexpr int kTolerance = kRate * 40 / 1000;

/// A clip of one constant level: its onset, end and peak read plainly off the file.
SoundClip Flat(std::string name, std::int16_t level, double seconds, int maxVoices = 4) {
    SoundClip clip;
    clip.Name = std::move(name);
    clip.SampleRate = kRate;
    clip.Samples.assign(static_cast<std::size_t>(seconds * kRate), level);
    clip.MaxVoices = maxVoices;
    return clip;
}

int SamplesBetween(Clock::time_point from, Clock::time_point to) {
    return static_cast<int>(std::chrono::duration<double>(to - from).count() * kRate);
}

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

/// A stretch of sound in the file: samples [Begin, End) above the noise floor, and its peak.
struct Sound {
    int Begin = 0;
    int End = 0;
    int Peak = 0;
    int Length() const { return End - Begin; }
};

std::vector<Sound> SoundsIn(const std::vector<std::int16_t>& samples) {
    constexpr int kFloor = 16;
    std::vector<Sound> sounds;
    for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
        const int level = std::abs(static_cast<int>(samples[static_cast<std::size_t>(i)]));
        if (level <= kFloor)
            continue;
        if (sounds.empty() || i > sounds.back().End)
            sounds.push_back({i, i + 1, level});
        sounds.back().End = i + 1;
        sounds.back().Peak = std::max(sounds.back().Peak, level);
    }
    return sounds;
}

class OpenAlOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        WaveDevice::Install();
        Open();
    }

    void Open() {
        std::string why;
        output = engine::OpenAlOutput::TryOpen(16, why);
        ASSERT_NE(output, nullptr) << why;
        ASSERT_TRUE(why.empty());
    }

    /// Closes the device (the file is then complete) and reads what it wrote.
    std::vector<std::int16_t> Recorded() {
        mixer.SetOutput(nullptr);
        output.reset();
        const WaveFile wave = WaveFile::Read(WaveDevice::File());
        EXPECT_EQ(wave.FormatTag, 0xFFFE);
        EXPECT_EQ(wave.Channels, 1);
        EXPECT_EQ(wave.SampleRate, kRate);
        return wave.Samples;
    }

    /// Until every voice has played out (at gain 0 too), however slow the host.
    void WaitUntilQuiet() {
        while (mixer.ActiveVoices() > 0)
            Sleep(0.005);
        Sleep(0.02);
    }

    void UseBank(std::vector<SoundClip> clips) {
        mixer.SetBank(std::make_shared<const engine::SoundBank>(std::move(clips)));
        mixer.SetOutput(output.get());
    }

    std::unique_ptr<engine::OpenAlOutput> output;
    engine::SoundMixer mixer;
};

TEST_F(OpenAlOutputTest, EachPlayIsHeardAtItsMomentForItsLengthAtItsGain) {
    UseBank({Flat("tone", 8000, 0.10), Flat("long", 12000, 0.15)});
    EXPECT_FALSE(output->DeviceName().empty());
    EXPECT_EQ(output->VoiceCount(), 16);

    const Clock::time_point first = Clock::now();
    mixer.PlayCue("tone", 1.0f);
    EXPECT_EQ(mixer.ActiveVoices(), 1);
    Sleep(0.25);
    EXPECT_EQ(mixer.ActiveVoices(), 0) << "a clip past its end still sounds";
    const Clock::time_point second = Clock::now();
    mixer.PlayCue("long", 0.5f);
    Sleep(0.25);
    mixer.SetMasterVolume(0.5f);
    const Clock::time_point third = Clock::now();
    mixer.PlayCue("tone", 0.8f);
    Sleep(0.15);

    const std::vector<Sound> sounds = SoundsIn(Recorded());
    ASSERT_EQ(sounds.size(), 3u);
    struct Expected {
        int at;      ///< samples after the first onset
        int length;  ///< samples
        int peak;
    };
    const Expected expected[] = {{0, 4410, 8000},
                                 {SamplesBetween(first, second), 6615, 6000},
                                 {SamplesBetween(first, third), 4410, 3200}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("play " + std::to_string(i));
        EXPECT_NEAR(sounds[i].Begin - sounds[0].Begin, expected[i].at, kTolerance);
        EXPECT_NEAR(sounds[i].Length(), expected[i].length, 2);
        EXPECT_NEAR(sounds[i].Peak, expected[i].peak, 4);
    }
}

TEST_F(OpenAlOutputTest, AStopCutsTheSoundAndMasterZeroOrMuteIsSilence) {
    UseBank({Flat("hum", 10000, 0.30), Flat("tone", 5000, 0.05)});

    const Clock::time_point played = Clock::now();
    const engine::SoundVoiceId hum = mixer.PlayCue("hum", 1.0f);
    Sleep(0.10);
    const Clock::time_point stopped = Clock::now();
    mixer.StopVoice(hum);
    Sleep(0.05);
    mixer.SetMasterVolume(0.0f);
    mixer.PlayCue("hum", 1.0f);
    WaitUntilQuiet();
    mixer.SetMasterVolume(1.0f);
    mixer.SetMuted(true);
    mixer.PlayCue("hum", 1.0f);
    WaitUntilQuiet();
    // Heard again once unmuted: the device kept writing all along.
    mixer.SetMuted(false);
    const Clock::time_point marker = Clock::now();
    mixer.PlayCue("tone", 1.0f);
    Sleep(0.10);

    const std::vector<Sound> sounds = SoundsIn(Recorded());
    ASSERT_EQ(sounds.size(), 2u) << "something sounded at master 0 or muted";
    EXPECT_NEAR(sounds[0].Length(), SamplesBetween(played, stopped), kTolerance);
    EXPECT_NEAR(sounds[0].Peak, 10000, 4);
    EXPECT_NEAR(sounds[1].Begin - sounds[0].Begin, SamplesBetween(played, marker), kTolerance);
    EXPECT_NEAR(sounds[1].Peak, 5000, 4);
}

TEST_F(OpenAlOutputTest, ManyPlaysAtOnceSoundOnlyAsManyVoicesAsTheLimit) {
    // 12 in-phase plays of 9000 would clip at full scale; 3 sum to 27000.
    struct Case {
        int maxVoices;
        int voices;  ///< sounding after the plays
        int peak;
    };
    for (const Case& c : {Case{3, 3, 27000}, Case{16, 12, 32767}}) {
        SCOPED_TRACE("limit " + std::to_string(c.maxVoices));
        if (!output)
            Open();
        UseBank({Flat("shot", 9000, 0.15, c.maxVoices)});
        for (int i = 0; i < 12; ++i)
            mixer.PlayCue("shot", 1.0f);
        EXPECT_EQ(mixer.ActiveVoices(), c.voices);
        Sleep(0.25);

        const std::vector<Sound> sounds = SoundsIn(Recorded());
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_NEAR(sounds[0].Peak, c.peak, 4);
        EXPECT_NEAR(sounds[0].Length(), 6615, kTolerance);
    }
}

TEST_F(OpenAlOutputTest, AStaleIdAfterReuseDoesNotStopTheNewSound) {
    UseBank({Flat("beep", 7000, 0.25, 1)});
    const Clock::time_point first = Clock::now();
    const engine::SoundVoiceId old = mixer.PlayCue("beep", 1.0f);
    Sleep(0.10);
    const Clock::time_point second = Clock::now();
    const engine::SoundVoiceId renewed = mixer.PlayCue("beep", 1.0f);
    EXPECT_NE(renewed, old);
    mixer.StopVoice(old);
    EXPECT_EQ(mixer.ActiveVoices(), 1);
    Sleep(0.35);

    // The cut and the restart: the first play's part, then the whole second play. They are one
    // stretch of sound, or two when the device mixed a period between the cut and the restart (a
    // busy host): never a second play cut short by the stale id.
    const std::vector<Sound> sounds = SoundsIn(Recorded());
    ASSERT_GE(sounds.size(), 1u);
    ASSERT_LE(sounds.size(), 2u);
    EXPECT_NEAR(sounds.back().End - sounds.front().Begin, SamplesBetween(first, second) + 11025,
                kTolerance);
    if (sounds.size() == 2) {
        EXPECT_LT(sounds[1].Begin - sounds[0].End, kTolerance);
        EXPECT_NEAR(sounds[1].Length(), 11025, 2) << "the second play was cut";
    }
    for (const Sound& sound : sounds)
        EXPECT_NEAR(sound.Peak, 7000, 4) << "the limit of 1 let two plays overlap";
}

TEST_F(OpenAlOutputTest, AClipThatCannotBeUploadedIsNamed) {
    SoundClip broken = Flat("broken", 1000, 0.01);
    broken.SampleRate = 0;
    try {
        output->LoadClips(std::vector<SoundClip>{Flat("fine", 1000, 0.01), broken});
        FAIL() << "a clip at 0 Hz was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("\"broken\""), std::string::npos) << error.what();
    }
    // Nothing half-loaded stays behind: the output takes a good set afterwards.
    EXPECT_THROW(output->Start(0, 0, 1.0f), std::out_of_range);
    output->LoadClips(std::vector<SoundClip>{Flat("fine", 1000, 0.05)});
    output->Start(0, 0, 1.0f);
    EXPECT_TRUE(output->IsPlaying(0));
}

TEST_F(OpenAlOutputTest, MoreVoicesThanTheDeviceHasIsNoOutput) {
    for (const int voices : {100000, 0}) {
        std::string why;
        EXPECT_EQ(engine::OpenAlOutput::TryOpen(voices, why), nullptr);
        EXPECT_EQ(why.rfind("no audio device: ", 0), 0u) << why;
        EXPECT_NE(why.find(std::to_string(voices)), std::string::npos) << why;
    }
    // The refusals left the open device working.
    UseBank({Flat("tone", 3000, 0.05)});
    EXPECT_NE(mixer.PlayCue("tone", 1.0f), 0u);
    EXPECT_EQ(mixer.ActiveVoices(), 1);
}

TEST_F(OpenAlOutputTest, AFeedbackSequencesCueSoundsAtItsDelayForItsLengthAtItsVolume) {
    UseBank({Flat("tick", 6000, 0.05), Flat("tone", 20000, 0.20)});
    engine::testing::World world;
    world.GetPlatform().Sound = &mixer;
    auto& alert = world.GetScene().CreateGameObject("Enemy").AddComponent<engine::Feedbacks>(
        engine::FeedbackSequence::Parse(R"({"name": "Alert", "effects": [
              {"type": "soundCue", "cue": "tick"},
              {"type": "soundCue", "cue": "tone", "delay": 0.3, "volume": 0.5}]})",
                                        "Alert.json"));
    alert.PlayFeedbacks();
    // Game time follows the wall clock frame by frame, as in the window's loop.
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    while (Clock::now() - start < std::chrono::milliseconds(700)) {
        Sleep(0.005);
        const Clock::time_point now = Clock::now();
        world.Step(std::chrono::duration<float>(now - last).count());
        last = now;
    }

    const std::vector<Sound> sounds = SoundsIn(Recorded());
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_NEAR(sounds[0].Length(), 2205, 2);
    EXPECT_NEAR(sounds[0].Peak, 6000, 4);
    EXPECT_NEAR(sounds[1].Begin - sounds[0].Begin, kRate * 3 / 10, kTolerance);
    EXPECT_NEAR(sounds[1].Length(), 8820, 2) << "the tone's whole clip";
    EXPECT_NEAR(sounds[1].Peak, 10000, 4) << "the effect's volume";
}

TEST_F(OpenAlOutputTest, TwoOpenOutputsEachPlayOnTheirOwnContext) {
    std::string why;
    auto second = engine::OpenAlOutput::TryOpen(4, why);
    ASSERT_NE(second, nullptr) << why;
    const std::vector<SoundClip> clips{Flat("tone", 3000, 0.5)};
    // The first output, used after the second opened, still reaches its own sources.
    output->LoadClips(clips);
    output->Start(0, 0, 1.0f);
    EXPECT_TRUE(output->IsPlaying(0));
    EXPECT_FALSE(second->IsPlaying(0));
    second->LoadClips(clips);
    second.reset();
    EXPECT_TRUE(output->IsPlaying(0)) << "closing one output stopped the other";
    output->Stop(0);
    EXPECT_FALSE(output->IsPlaying(0));
}

/// In a process of its own (a fresh OpenAL), with a config that offers no usable driver: the
/// machine's own sound card, if any, is never tried.
TEST(OpenAlNoDeviceTest, TryOpenSaysWhyWhenThereIsNoDevice) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string why;
            bool none = false;
            {
                testsupport::TempDir folder;
                const auto config = folder / "alsoft.conf";
                std::ofstream(config) << "[general]\ndrivers = nosuch\n";
                ::setenv("ALSOFT_CONF", config.c_str(), 1);
                ::unsetenv("ALSOFT_DRIVERS");
                none = engine::OpenAlOutput::TryOpen(4, why) == nullptr;
            }
            std::fprintf(stderr, "%s\n", why.c_str());
            std::exit(none ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "no audio device: .*\\(.+\\)");
}

}  // namespace
