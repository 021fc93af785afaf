/*
 * Runs SoundMixer against an in-memory output and reads back which voice, clip index and gain a
 * request led to. The fixture attaches a bank and an output before the test body runs; tests then
 * play, end or stop voices and compare the ids the mixer returned with the calls the output
 * recorded. Two endings are kept apart: Stop comes from the mixer and is recorded, while End is
 * done by the test without telling the mixer. Other tests swap or drop the bank or output, or
 * destroy the mixer, and check that old ids no longer reach a voice.
 */
#include "platform/audio/SoundMixer.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio/IAudioOutput.h"
#include "platform/core/Log.h"
#include "support/CountingNew.h"

namespace {

using engine::SoundClip;
using engine::SoundMixer;
using engine::SoundVoiceId;

/// The output's side of the contract, kept in memory: what was loaded, started and stopped, and
/// which voices still sound (a test ends a voice with End, as a clip reaching its end would).
class RecordingOutput final : public engine::IAudioOutput {
public:
    struct StartCall {
        int Voice;
        int Clip;
        float Gain;
    };

    // The reserve keeps these records from growing during
    // PlaysAndStopsAllocateNothingOnceAttached, where a reallocation here would be counted along
    // with the mixer's own allocations.
    explicit RecordingOutput(int voices) : playing(static_cast<std::size_t>(voices), false) {
        starts.reserve(4096);
        stops.reserve(4096);
    }

    int VoiceCount() const override { return static_cast<int>(playing.size()); }
    // A refusal throws before anything is touched, so `loads` counts accepted banks only. An
    // accepted one silences all voices but keeps their number.
    void LoadClips(std::span<const SoundClip> clips) override {
        if (refuseClips)
            throw std::runtime_error("cannot take the clips");
        loaded.clear();
        for (const SoundClip& clip : clips)
            loaded.push_back(clip.Name);
        playing.assign(playing.size(), false);
        ++loads;
    }
    // Starting a voice that already sounds replaces its sound without an entry in `stops`, so a
    // cut shows as a repeated voice number in `starts`.
    void Start(int voice, int clip, float gain) override {
        starts.push_back({voice, clip, gain});
        playing[static_cast<std::size_t>(voice)] = true;
    }
    void Stop(int voice) override {
        stops.push_back(voice);
        playing[static_cast<std::size_t>(voice)] = false;
    }
    bool IsPlaying(int voice) const override { return playing[static_cast<std::size_t>(voice)]; }
    void SetMasterGain(float gain) override { master = gain; }

    void End(int voice) { playing[static_cast<std::size_t>(voice)] = false; }
    int LastVoice() const { return starts.back().Voice; }
    int SoundingVoices() const {
        int n = 0;
        for (bool p : playing)
            n += p ? 1 : 0;
        return n;
    }

    std::vector<bool> playing;
    std::vector<std::string> loaded;
    std::vector<StartCall> starts;
    std::vector<int> stops;
    // Outside 0..1, so the 1.0 found after attaching must have been sent by the mixer.
    float master = -1.0f;
    int loads = 0;
    bool refuseClips = false;
};

SoundClip Clip(std::string name, int maxVoices) {
    SoundClip clip;
    clip.Name = std::move(name);
    clip.Samples.assign(100, 1000);
    clip.MaxVoices = maxVoices;
    return clip;
}

/// "hit" (limit 2), "jump" and "step" (limit 4); the bank sorts them by name.
std::shared_ptr<const engine::SoundBank> Bank() {
    // Sorted, the indices are hit 0, jump 1 and step 2, which is what the tests compare
    // StartCall::Clip with.
    return std::make_shared<const engine::SoundBank>(
        std::vector<SoundClip>{Clip("step", 4), Clip("hit", 2), Clip("jump", 4)});
}

class SoundMixerTest : public ::testing::Test {
protected:
    // The bank goes in before the output, so attaching makes the first load; tests that expect
    // `loads` to be 2 count from it.
    explicit SoundMixerTest(int voices = 8) : output(voices) {
        mixer.SetBank(Bank());
        mixer.SetOutput(&output);
    }

    // Members are destroyed in reverse order, so the mixer goes first and can still stop its
    // voices on `output`. Declared before the output, it would call a dead object from its
    // destructor.
    engine::CapturingLog log;
    RecordingOutput output;
    SoundMixer mixer{&log};
};

TEST_F(SoundMixerTest, SetOutputLoadsTheBankAndPlaysByIndexAtTheCueVolume) {
    EXPECT_EQ(output.loaded, (std::vector<std::string>{"hit", "jump", "step"}));
    EXPECT_EQ(output.master, 1.0f);
    const SoundVoiceId id = mixer.PlayCue("step", 0.25f);
    EXPECT_NE(id, 0u);
    ASSERT_EQ(output.starts.size(), 1u);
    EXPECT_EQ(output.starts[0].Clip, 2);
    // The master stays on the output's master gain, not in each voice's.
    mixer.SetMasterVolume(0.5f);
    mixer.PlayCue("hit", 3.0f);
    EXPECT_EQ(output.starts[1].Clip, 0);
    EXPECT_FLOAT_EQ(output.starts[0].Gain, 0.25f);
    // The 3.0 asked for becomes 1.0. With the master of 0.5 mixed into the voice it would read
    // 0.5.
    EXPECT_FLOAT_EQ(output.starts[1].Gain, 1.0f) << "volume is clamped to 0..1";
    EXPECT_EQ(mixer.ActiveVoices(), 2);
    EXPECT_EQ(mixer.CuesPlayed(), 2);
}

TEST_F(SoundMixerTest, VoiceLimitCutsTheOldestVoiceOfThatCueWhileOthersAreFree) {
    mixer.PlayCue("step", 1.0f);
    const SoundVoiceId firstHit = mixer.PlayCue("hit", 1.0f);
    const int firstHitVoice = output.LastVoice();
    const SoundVoiceId secondHit = mixer.PlayCue("hit", 1.0f);
    const int secondHitVoice = output.LastVoice();

    // One step and two hits sound now, which is hit's limit. This play replaces the first hit,
    // leaving three voices active; the next replaces the second, by then the oldest.
    const SoundVoiceId thirdHit = mixer.PlayCue("hit", 1.0f);
    EXPECT_EQ(output.LastVoice(), firstHitVoice) << "the oldest hit is reused, not a free voice";
    EXPECT_EQ(mixer.ActiveVoices(), 3);
    mixer.PlayCue("hit", 1.0f);
    EXPECT_EQ(output.LastVoice(), secondHitVoice);

    // The cut hits' ids are stale: stopping them leaves the hits that took their voices.
    const std::size_t stopsBefore = output.stops.size();
    mixer.StopVoice(firstHit);
    mixer.StopVoice(secondHit);
    EXPECT_EQ(output.stops.size(), stopsBefore);
    mixer.StopVoice(thirdHit);
    ASSERT_EQ(output.stops.size(), stopsBefore + 1);
    EXPECT_EQ(output.stops.back(), firstHitVoice);

    // Under the limit again, a hit takes a free voice and cuts none.
    mixer.PlayCue("hit", 1.0f);
    const int newestHitVoice = output.LastVoice();
    EXPECT_EQ(mixer.ActiveVoices(), 3);
    // A hit that reached its end does not count against the limit.
    output.End(newestHitVoice);
    // The step and the fourth hit still sound. If the ended hit were counted, the limit would look
    // reached and the fourth hit on secondHitVoice would be replaced, giving 2 active voices
    // instead of 3.
    mixer.PlayCue("hit", 1.0f);
    EXPECT_EQ(mixer.ActiveVoices(), 3) << "the sounding hit was cut";
    EXPECT_TRUE(output.IsPlaying(secondHitVoice));
}

class SmallPoolTest : public SoundMixerTest {
protected:
    SmallPoolTest() : SoundMixerTest(3) {}
};

TEST_F(SmallPoolTest, AFullPoolTakesTheOldestVoiceOfAllAndAnEndedVoiceFirst) {
    const SoundVoiceId a = mixer.PlayCue("step", 1.0f);
    const int voiceA = output.LastVoice();
    mixer.PlayCue("jump", 1.0f);
    const int voiceB = output.LastVoice();
    mixer.PlayCue("hit", 1.0f);
    const int voiceC = output.LastVoice();

    // Only one jump sounds, below its limit of 4, so it is the full pool that forces the cut. The
    // output sees a Start on voiceA with no Stop before it.
    const SoundVoiceId d = mixer.PlayCue("jump", 1.0f);
    EXPECT_EQ(output.LastVoice(), voiceA) << "the oldest sound of all is cut";
    EXPECT_EQ(output.SoundingVoices(), 3);
    mixer.StopVoice(a);
    EXPECT_TRUE(output.stops.empty()) << "a stale id stopped the voice's new sound";

    // Once the youngest sound has ended, its voice is free and the oldest sound keeps playing.
    output.End(voiceC);
    mixer.PlayCue("step", 1.0f);
    EXPECT_EQ(output.LastVoice(), voiceC);
    EXPECT_TRUE(output.IsPlaying(voiceB));

    // An id whose sound ended (and whose voice nobody took since) stops nothing either.
    output.End(voiceA);
    // d was the last sound on voiceA, so only its having ended keeps the mixer from stopping that
    // voice. The jump on voiceB and the step on voiceC remain.
    mixer.StopVoice(d);
    EXPECT_TRUE(output.stops.empty());
    EXPECT_EQ(mixer.ActiveVoices(), 2);
}

TEST_F(SoundMixerTest, IdsOfNoVoiceStopNothing) {
    const SoundVoiceId live = mixer.PlayCue("step", 1.0f);
    const int voice = output.LastVoice();
    // Some of these differ from the live id only in the low or only in the high 32 bits. A mixer
    // that matched on one half alone would stop the voice for one of them.
    for (const SoundVoiceId bogus : {SoundVoiceId{0}, live + 1, live + (SoundVoiceId{1} << 32),
                                     SoundVoiceId{0xffffffff}, live & ~SoundVoiceId{0xffffffff}}) {
        mixer.StopVoice(bogus);
    }
    EXPECT_TRUE(output.stops.empty());
    EXPECT_TRUE(output.IsPlaying(voice));
    mixer.StopVoice(live);
    EXPECT_FALSE(output.IsPlaying(voice));
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST_F(SoundMixerTest, UnknownCueReturnsNoVoiceAndWarnsOncePerName) {
    int played = 0;
    mixer.OnPlayed.Add([&](std::string_view, float) { ++played; });
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mixer.PlayCue("boom", 1.0f), 0u);
        EXPECT_EQ(mixer.PlayCue("hi", 1.0f), 0u) << "a prefix of a known name is not that name";
    }
    EXPECT_EQ(log.Messages(engine::LogType::Warning),
              (std::vector<std::string>{"Unknown sound cue \"boom\"", "Unknown sound cue \"hi\""}));
    EXPECT_TRUE(output.starts.empty());
    EXPECT_EQ(played, 0);
    EXPECT_EQ(mixer.CuesPlayed(), 0);

    // Without a bank every cue is unknown.
    SoundMixer bare(&log);
    EXPECT_EQ(bare.PlayCue("step", 1.0f), 0u);
    EXPECT_TRUE(log.Contains("\"step\"", engine::LogType::Warning));
}

TEST_F(SoundMixerTest, MasterVolumeAndMuteGoToTheOutputsMasterGain) {
    struct Case {
        float master;
        bool muted;
        float gain;  ///< expected on the output
        float kept;  ///< MasterVolume() afterwards
    };
    // Mute sends 0 yet leaves MasterVolume() as it was, so unmuting can bring it back. The mute
    // state carries over between rows: the third and the last set a volume while still muted by
    // the row before.
    for (const Case& c : {Case{0.5f, false, 0.5f, 0.5f}, Case{0.5f, true, 0.0f, 0.5f},
                          Case{2.0f, false, 1.0f, 1.0f}, Case{-1.0f, false, 0.0f, 0.0f},
                          Case{0.8f, true, 0.0f, 0.8f}, Case{0.8f, false, 0.8f, 0.8f}}) {
        mixer.SetMasterVolume(c.master);
        mixer.SetMuted(c.muted);
        EXPECT_FLOAT_EQ(output.master, c.gain) << c.master << (c.muted ? " muted" : "");
        EXPECT_FLOAT_EQ(mixer.MasterVolume(), c.kept);
    }

    // An output attached later starts at the mixer's master, mute included; cues still play.
    RecordingOutput later(4);
    mixer.SetMuted(true);
    mixer.SetOutput(&later);
    EXPECT_EQ(later.master, 0.0f);
    int played = 0;
    mixer.OnPlayed.Add([&](std::string_view, float) { ++played; });
    EXPECT_NE(mixer.PlayCue("jump", 1.0f), 0u);
    EXPECT_EQ(later.starts.size(), 1u);
    EXPECT_EQ(played, 1);
    mixer.SetOutput(nullptr);  // `later` goes first
}

// Announcing a cue does not depend on having a voice for it: listeners are called and CuesPlayed
// rises while the returned id is 0. They get the volume as asked, even when muted, and both stop
// calls must cope with having no output.
TEST(SoundMixerNoOutputTest, CuesAreAnnouncedAndNothingSounds) {
    SoundMixer mixer;
    mixer.SetBank(Bank());
    std::vector<std::pair<std::string, float>> heard;
    mixer.OnPlayed.Add(
        [&](std::string_view cue, float volume) { heard.emplace_back(std::string(cue), volume); });
    EXPECT_EQ(mixer.PlayCue("hit", 0.7f), 0u);
    mixer.SetMuted(true);
    EXPECT_EQ(mixer.PlayCue("jump", 0.2f), 0u);
    mixer.StopVoice(1);
    mixer.StopAll();
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, float>>{{"hit", 0.7f}, {"jump", 0.2f}}));
    EXPECT_EQ(mixer.CuesPlayed(), 2);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST_F(SoundMixerTest, ANewBankReloadsTheOutputAndItsOldIdsAreStale) {
    const SoundVoiceId old = mixer.PlayCue("step", 1.0f);
    mixer.SetBank(std::make_shared<const engine::SoundBank>(
        std::vector<SoundClip>{Clip("coin", 1), Clip("step", 4)}));
    EXPECT_EQ(output.loads, 2);
    EXPECT_EQ(output.loaded, (std::vector<std::string>{"coin", "step"}));
    EXPECT_EQ(mixer.PlayCue("hit", 1.0f), 0u) << "a cue of the old bank";
    mixer.PlayCue("step", 1.0f);
    // step moved from index 2 to 1, because the new bank holds only coin and step; an index kept
    // from the old bank would point past its end.
    EXPECT_EQ(output.starts.back().Clip, 1);
    const int voice = output.LastVoice();
    mixer.StopVoice(old);
    EXPECT_TRUE(output.IsPlaying(voice));
}

TEST_F(SoundMixerTest, DetachingStopsEveryVoiceAndLaterPlaysReachNoOutput) {
    mixer.PlayCue("step", 1.0f);
    const SoundVoiceId hit = mixer.PlayCue("hit", 1.0f);
    mixer.SetOutput(nullptr);
    EXPECT_EQ(output.SoundingVoices(), 0);
    EXPECT_EQ(mixer.Output(), nullptr);
    const std::size_t startsBefore = output.starts.size();
    EXPECT_EQ(mixer.PlayCue("step", 1.0f), 0u);
    mixer.StopVoice(hit);
    EXPECT_EQ(output.starts.size(), startsBefore);
    EXPECT_EQ(mixer.CuesPlayed(), 3);

    // Attached again, the ids of before stay stale.
    mixer.SetOutput(&output);
    // One load from the fixture and one from attaching again; detaching adds none.
    EXPECT_EQ(output.loads, 2);
    mixer.PlayCue("step", 1.0f);
    mixer.PlayCue("hit", 1.0f);
    const std::size_t stopsBefore = output.stops.size();
    mixer.StopVoice(hit);
    EXPECT_EQ(output.stops.size(), stopsBefore);
}

TEST(SoundMixerLifetimeTest, AMixerGoingAwayStopsWhatItStarted) {
    RecordingOutput output(4);
    {
        SoundMixer mixer;
        mixer.SetBank(Bank());
        mixer.SetOutput(&output);
        mixer.PlayCue("step", 1.0f);
        mixer.PlayCue("jump", 1.0f);
        ASSERT_EQ(output.SoundingVoices(), 2);
    }
    EXPECT_EQ(output.SoundingVoices(), 0);
}

// The exception reaches the caller, and by then the mixer has let go of the output. Both routes to
// LoadClips are tried: attaching an output to a mixer that has a bank, and changing the bank under
// an attached output.
TEST(SoundMixerLifetimeTest, AnOutputThatRefusesTheClipsIsDetached) {
    RecordingOutput output(4);
    output.refuseClips = true;
    SoundMixer mixer;
    mixer.SetBank(Bank());
    EXPECT_THROW(mixer.SetOutput(&output), std::runtime_error);
    EXPECT_EQ(mixer.Output(), nullptr);
    EXPECT_EQ(mixer.PlayCue("step", 1.0f), 0u);
    EXPECT_TRUE(output.starts.empty());

    output.refuseClips = false;
    mixer.SetOutput(&output);
    output.refuseClips = true;
    EXPECT_THROW(mixer.SetBank(Bank()), std::runtime_error);
    EXPECT_EQ(mixer.Output(), nullptr);
}

TEST_F(SoundMixerTest, PlaysAndStopsAllocateNothingOnceAttached) {
    float heard = 0.0f;
    mixer.OnPlayed.Add([&](std::string_view, float volume) { heard += volume; });
    mixer.PlayCue("boom", 1.0f);  // the one warning of an unknown name may allocate
    // Counting starts once the bank, the listener and the first warning for boom are in place,
    // since those may allocate.
    const std::uint64_t before = testsupport::HeapAllocations();
    // The limits allow two hits and four steps at once, fewer than the 8 voices, so cuts come from
    // the cue limits and not from a full pool. Over the multiples of 7, i % 8 visits all eight
    // voices, sounding or not.
    for (int i = 0; i < 500; ++i) {
        const SoundVoiceId id = mixer.PlayCue(i % 3 == 0 ? "hit" : "step", 0.5f);
        if (i % 5 == 0)
            mixer.StopVoice(id);
        if (i % 7 == 0)
            output.End(i % 8);
        mixer.PlayCue("boom", 1.0f);
    }
    mixer.StopAll();
    EXPECT_EQ(testsupport::HeapAllocations() - before, 0u);
    // boom is refused and adds to neither total: 500 known plays at 0.5 make 250 exactly, as
    // halves of this size add without rounding in a float.
    EXPECT_EQ(mixer.CuesPlayed(), 500);
    EXPECT_FLOAT_EQ(heard, 250.0f);
}

}  // namespace
