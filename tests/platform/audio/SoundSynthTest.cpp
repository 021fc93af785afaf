/*
 * Renders SoundDefinition values to 16-bit samples and checks them by measurement. A test
 * typically takes the flat tone from Tone, changes a setting or two, renders it and passes time
 * windows, turned into sample indices by At, to the helpers in soundtest. Length, peak and
 * repeatability are compared exactly; pitch, loudness and brightness get a tolerance or a ratio,
 * because they are estimated from finite windows. A parameterised suite and the JSON definitions
 * in assets/sounds put the peak rule to extreme and real settings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "SoundMeasures.h"
#include "platform/audio/SoundDefinition.h"
#include "platform/audio/SoundSynth.h"
#include "support/CaseName.h"
#include "support/SourcePath.h"

using engine::RenderSound;
using engine::SoundDefinition;
using engine::SoundWave;
using soundtest::Samples;

namespace {

// Has to equal the rate RenderSound uses when none is given, because the windows into those
// renders are worked out with it.
constexpr int kRate = 44100;

std::size_t At(double seconds) {
    return static_cast<std::size_t>(seconds * kRate);
}

// With no attack and no decay the envelope is flat from the first sample to the last, so a window
// may lie anywhere. Half volume gives a peak of 16384 (0.5 * 32767, rounded).
SoundDefinition Tone(SoundWave wave, float hz, float seconds = 0.4f) {
    SoundDefinition d;
    d.Wave = wave;
    d.Frequency = hz;
    d.Attack = 0.0f;
    d.Sustain = seconds;
    d.Decay = 0.0f;
    d.Volume = 0.5f;
    return d;
}

std::vector<SoundDefinition> ShippedDefinitions() {
    std::vector<SoundDefinition> all;
    for (const auto& entry :
         std::filesystem::directory_iterator(testsupport::SourcePath("assets/sounds"))) {
        if (entry.path().extension() == ".json")
            all.push_back(SoundDefinition::LoadFile(entry.path()));
    }
    return all;
}

}  // namespace

TEST(SoundSynth, RendersTheSameSamplesEveryTime) {
    SoundDefinition noisy = Tone(SoundWave::Square, 300.0f);
    noisy.Noise = 0.4f;
    noisy.Seed = 77;
    EXPECT_EQ(RenderSound(noisy), RenderSound(noisy));
    SoundDefinition rumble = Tone(SoundWave::Noise, 200.0f);
    EXPECT_EQ(RenderSound(rumble), RenderSound(rumble));

    // The seed is what picks the noise.
    SoundDefinition other = rumble;
    other.Seed = rumble.Seed + 1;
    EXPECT_NE(RenderSound(rumble), RenderSound(other));
    // Seed 0 is a seed like any other, not a stuck generator.
    other.Seed = 0;
    EXPECT_GT(soundtest::Peak(RenderSound(other)), 0);
    EXPECT_GT(soundtest::CrossingRate(RenderSound(other), 0, At(0.4), kRate), 100.0);
}

TEST(SoundSynth, IsAsLongAsTheEnvelopeRoundedUp) {
    struct Case {
        float attack, sustain, decay;
        int rate;
        std::size_t samples;
    };
    // Lengths round up, but float noise must not add a sample: 0.3f * 44100 is about 13230.0005,
    // where a plain ceiling would give 13231. 0.00001 s is 0.441 of a sample and still yields one.
    const Case cases[] = {
        {0.0f, 0.3f, 0.0f, 44100, 13230},  // 0.3f is a hair above 0.3: still 13230
        {0.1f, 0.1f, 0.1f, 22050, 6615},    {0.0101f, 0.0f, 0.0f, 44100, 446},  // 445.41 rounds up
        {0.0f, 0.0f, 10.0f, 48000, 480000}, {0.0f, 0.00001f, 0.0f, 44100, 1},
    };
    for (const Case& c : cases) {
        SoundDefinition d;
        d.Attack = c.attack;
        d.Sustain = c.sustain;
        d.Decay = c.decay;
        EXPECT_EQ(RenderSound(d, c.rate).size(), c.samples)
            << c.attack << "+" << c.sustain << "+" << c.decay << " s at " << c.rate;
        EXPECT_EQ(engine::MakeClip("x", d, c.rate).SampleRate, c.rate);
    }
    EXPECT_THROW(RenderSound(SoundDefinition{}, 0), std::invalid_argument);
}

TEST(SoundSynth, MakeClipCarriesNameRateAndVoices) {
    SoundDefinition d;
    d.MaxVoices = 3;
    const engine::SoundClip clip = engine::MakeClip("sniper_shot", d, 22050);
    EXPECT_EQ(clip.Name, "sniper_shot");
    EXPECT_EQ(clip.MaxVoices, 3);
    EXPECT_EQ(clip.Samples, RenderSound(d, 22050));
}

namespace {

// The peak is the volume, exactly, whatever the parameters do to the raw wave, and never more.
struct ClipCase {
    const char* Name;
    SoundDefinition Definition;
};

class NeverClips : public ::testing::TestWithParam<ClipCase> {};

std::vector<ClipCase> ExtremeCases() {
    std::vector<ClipCase> cases;
    auto add = [&](const char* name, auto change) {
        SoundDefinition d;
        change(d);
        cases.push_back({name, d});
    };
    add("full_volume_square", [](SoundDefinition& d) { d.Volume = 1.0f; });
    add("full_noise_at_the_top", [](SoundDefinition& d) {
        d.Frequency = 20000.0f;
        d.Noise = 1.0f;
        d.Volume = 1.0f;
    });
    add("deep_noise", [](SoundDefinition& d) {
        d.Wave = SoundWave::Noise;
        d.Frequency = 20.0f;
        d.Volume = 0.999f;
    });
    // At 50 octaves per second, 20 Hz passes 22050 Hz after about 0.2 s, so nearly all of the 10 s
    // asks for a pitch beyond half the sample rate.
    add("slide_past_nyquist", [](SoundDefinition& d) {
        d.Wave = SoundWave::Sawtooth;
        d.Frequency = 20.0f;
        d.Slide = 50.0f;
        d.Sustain = 10.0f;
        d.Decay = 0.0f;
    });
    add("slide_to_the_floor", [](SoundDefinition& d) {
        d.Frequency = 20000.0f;
        d.Slide = -50.0f;
    });
    add("strong_punch_no_attack", [](SoundDefinition& d) {
        d.Punch = 4.0f;
        d.Volume = 0.8f;
    });
    // Little of the wave survives such a filter, yet the peak must still be 9830 (0.3 * 32767).
    // That holds only if the level is set after filtering; the high-pass cases below depend on the
    // same order.
    add("low_pass_at_10_hz", [](SoundDefinition& d) {
        d.LowPass = 10.0f;
        d.Volume = 0.3f;
    });
    add("high_pass_at_20_khz", [](SoundDefinition& d) {
        d.Wave = SoundWave::Sine;
        d.Frequency = 30.0f;
        d.HighPass = 20000.0f;
    });
    add("both_filters_crossed", [](SoundDefinition& d) {
        d.Wave = SoundWave::Triangle;
        d.LowPass = 100.0f;
        d.HighPass = 8000.0f;
        d.Volume = 1.0f;
    });
    add("full_vibrato", [](SoundDefinition& d) {
        d.Wave = SoundWave::Sine;
        d.VibratoDepth = 1.0f;
        d.VibratoSpeed = 100.0f;
    });
    // Unchecked, the factors would compound to 80000 Hz and then 1280000 Hz before the last one
    // brings the pitch back to 80000.
    add("stacked_jumps", [](SoundDefinition& d) {
        d.Frequency = 5000.0f;
        d.Jumps = {{0.05f, 16.0f}, {0.1f, 16.0f}, {0.2f, 0.0625f}};
    });
    add("duty_swept_to_both_ends", [](SoundDefinition& d) {
        d.Duty = 0.05f;
        d.DutySweep = 10.0f;
        d.Volume = 0.01f;
    });
    add("one_sample", [](SoundDefinition& d) {
        d.Sustain = 0.00002f;
        d.Decay = 0.0f;
    });
    // The peak is 3 here, so a sample can take just seven values, -3 to 3.
    add("tiny_volume", [](SoundDefinition& d) { d.Volume = 0.0001f; });
    return cases;
}

}  // namespace

TEST_P(NeverClips, PeakIsTheVolume) {
    const SoundDefinition& d = GetParam().Definition;
    const Samples s = RenderSound(d);
    const int expected = static_cast<int>(std::lround(d.Volume * 32767.0));
    EXPECT_EQ(soundtest::Peak(s), expected);
    for (std::int16_t v : s) {
        // -32768 has no positive counterpart in 16 bits; leaving it out keeps the range symmetric,
        // -32767 to 32767.
        ASSERT_NE(v, -32768);
        if (d.Volume < 1.0f) {
            // Even a volume of 0.999 allows no more than 32734, so 32767 in such a sound would
            // mean a sample was cut off at the limit.
            ASSERT_LT(std::abs(v), 32767);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Extremes, NeverClips, ::testing::ValuesIn(ExtremeCases()),
                         testsupport::CaseName());

TEST(SoundSynth, EveryShippedSoundPeaksAtItsVolume) {
    const std::vector<SoundDefinition> shipped = ShippedDefinitions();
    // An empty folder would let the loop check nothing and still succeed.
    ASSERT_FALSE(shipped.empty());
    for (const SoundDefinition& d : shipped) {
        const Samples s = RenderSound(d);
        EXPECT_EQ(soundtest::Peak(s), std::lround(d.Volume * 32767.0));
        EXPECT_EQ(std::count(s.begin(), s.end(), std::int16_t{-32768}), 0);
    }
}

TEST(SoundSynth, SilenceStaysSilent) {
    SoundDefinition quiet = Tone(SoundWave::Square, 440.0f);
    quiet.Volume = 0.0f;
    const Samples s = RenderSound(quiet);
    // Volume 0 keeps the full length: 17640 zero samples, not an empty result.
    ASSERT_EQ(s.size(), At(0.4));
    EXPECT_EQ(soundtest::Peak(s), 0);
}

TEST(SoundSynth, SlideMovesThePitch) {
    struct Case {
        float from, slide, lowEnd, highEnd;  // expected pitch over the last tenth, Hz
    };
    // 0.5 s: one octave per second doubles the pitch's rate of rise every second.
    const Case cases[] = {
        {400.0f, 2.0f, 400.0f * 1.8f, 400.0f * 2.1f},  // ends near 2^(2*0.45..0.5)
        {1600.0f, -2.0f, 1600.0f / 2.1f, 1600.0f / 1.8f},
        {2000.0f, -20.0f, 190.0f, 210.0f},  // held at minFrequency 200
    };
    // The pitch should follow from * 2^(slide * t). In the middle of the last window, t = 0.475,
    // 400 Hz at slide 2 gives 773 Hz and 1600 Hz at -2 gives 828 Hz. The -20 slide reaches the 200
    // Hz floor after 0.166 s and stays there. A window lasts 0.05 s, so one crossing more or less
    // shifts the measured pitch by 10 Hz.
    for (const Case& c : cases) {
        SoundDefinition d = Tone(SoundWave::Sine, c.from, 0.5f);
        d.Slide = c.slide;
        d.MinFrequency = 200.0f;
        const Samples s = RenderSound(d);
        const double start = soundtest::PitchHz(s, 0, At(0.05), kRate);
        const double end = soundtest::PitchHz(s, At(0.45), At(0.5), kRate);
        EXPECT_NEAR(start, c.from * std::exp2(c.slide * 0.025), c.from * 0.15) << c.slide;
        EXPECT_GE(end, c.lowEnd) << c.slide;
        EXPECT_LE(end, c.highEnd) << c.slide;
    }
}

TEST(SoundSynth, JumpChangesThePitchAtItsTime) {
    SoundDefinition d = Tone(SoundWave::Sine, 300.0f, 0.3f);
    // The second factor acts on the pitch the first one left: 600 * 0.25 is 150 Hz, where the
    // starting 300 would give 75. The windows below keep 5 ms clear of each jump so that none
    // mixes two pitches.
    d.Jumps = {{0.1f, 2.0f}, {0.2f, 0.25f}};
    const Samples s = RenderSound(d);
    EXPECT_NEAR(soundtest::PitchHz(s, At(0.01), At(0.095), kRate), 300.0, 15.0);
    EXPECT_NEAR(soundtest::PitchHz(s, At(0.105), At(0.195), kRate), 600.0, 15.0);
    EXPECT_NEAR(soundtest::PitchHz(s, At(0.205), At(0.295), kRate), 150.0, 15.0);
}

TEST(SoundSynth, VibratoWobblesThePitch) {
    SoundDefinition d = Tone(SoundWave::Sine, 1000.0f, 0.5f);
    d.VibratoDepth = 0.3f;
    // 4 Hz makes a period of 0.25 s, which puts the top at 0.0625 s and the bottom at 0.1875 s,
    // the middles of the two windows. Taken as a share of the pitch, 0.3 gives 1300 and 700 Hz;
    // the bounds leave room for averaging and for the 20 Hz that one crossing is worth.
    d.VibratoSpeed = 4.0f;
    const Samples s = RenderSound(d);
    // A quarter period in, the pitch is at its top; three quarters in, at its bottom.
    EXPECT_GT(soundtest::PitchHz(s, At(0.05), At(0.075), kRate), 1200.0);
    EXPECT_LT(soundtest::PitchHz(s, At(0.175), At(0.2), kRate), 800.0);
}

TEST(SoundSynth, SquareAt440HasItsPeriod) {
    const Samples s = RenderSound(Tone(SoundWave::Square, 440.0f));
    std::size_t bestLag = 0;
    double best = -2.0;
    for (std::size_t lag = 20; lag <= 300; ++lag) {
        const double r = soundtest::Autocorrelation(s, 0, s.size(), lag);
        // Lags 200 and 300 lie near two and three periods and correlate well too. Lag 100 is only
        // 0.2 off a whole period, against 0.5 and 0.7 for those, so it wins.
        if (r > best) {
            best = r;
            bestLag = lag;
        }
    }
    EXPECT_NEAR(static_cast<double>(bestLag), kRate / 440.0, 1.0);  // 100.2 samples
    EXPECT_GT(best, 0.9);
}

TEST(SoundSynth, EveryTonalWaveHasItsPitchAndShape) {
    struct Case {
        SoundWave Wave;
        double EdgesPerPeriod;  ///< steps of more than half the peak between two samples
        double RisingShare;     ///< of the sample-to-sample steps
    };
    for (const Case& c :
         {Case{SoundWave::Square, 2.0, 0.0} /* only edges */, Case{SoundWave::Sawtooth, 1.0, 1.0},
          Case{SoundWave::Triangle, 0.0, 0.5}, Case{SoundWave::Sine, 0.0, 0.5}}) {
        const Samples s = RenderSound(Tone(c.Wave, 250.0f));
        const std::size_t period = 44100 / 250;  // 176.4 samples
        EXPECT_GT(soundtest::Autocorrelation(s, 0, s.size(), period), 0.95);
        // Half a period apart a square, triangle or sine is inverted, close to -1. A sawtooth gets
        // only to about -0.5, hence the loose bound.
        EXPECT_LT(soundtest::Autocorrelation(s, 0, s.size(), period / 2), -0.3);

        const int peak = soundtest::Peak(s);
        int edges = 0;
        int rising = 0;
        int moving = 0;
        for (std::size_t i = 1; i < s.size(); ++i) {
            const int step = s[i] - s[i - 1];
            // Edges are kept out of the rising share: the sawtooth's one fall per period is an
            // edge, which leaves only rising steps. Flat steps count nowhere, so the square leaves
            // `moving` at 0 and its share goes unchecked.
            if (std::abs(step) > peak / 2) {
                ++edges;
            } else if (step != 0) {
                ++moving;
                rising += step > 0 ? 1 : 0;
            }
        }
        const double periods = 250.0 * 0.4;
        EXPECT_NEAR(edges / periods, c.EdgesPerPeriod, 0.05);
        if (moving > 0) {
            EXPECT_NEAR(static_cast<double>(rising) / moving, c.RisingShare, 0.05);
        }
    }
}

TEST(SoundSynth, NoiseHasNoPitch) {
    // Re-drawn at twice 1000 Hz: held 22 samples; past two holds nothing repeats.
    const Samples s = RenderSound(Tone(SoundWave::Noise, 1000.0f, 2.0f));
    // Two seconds hold about 4000 independent draws, so chance correlation stays around 1 /
    // sqrt(4000), or 0.016, well under 0.1.
    for (std::size_t lag = 45; lag < 600; ++lag)
        ASSERT_LT(std::abs(soundtest::Autocorrelation(s, 0, s.size(), lag)), 0.1) << lag;
    // Within a hold it is the same value: sample-and-hold, not fresh white noise.
    EXPECT_GT(soundtest::Autocorrelation(s, 0, s.size(), 5), 0.6);
    // Re-drawn twice per period of its frequency.
    const auto changes = std::inner_product(s.begin() + 1, s.end(), s.begin(), 0L, std::plus<>(),
                                            [](std::int16_t a, std::int16_t b) { return a != b; });
    // inner_product has counted the samples that differ from the one before; dividing by the 2 s
    // length turns that into changes per second.
    EXPECT_NEAR(static_cast<double>(changes) / 2.0, 2000.0, 20.0);
}

TEST(SoundSynth, LowerNoiseFrequencyRumblesDeeper) {
    const Samples deep = RenderSound(Tone(SoundWave::Noise, 100.0f));
    const Samples hiss = RenderSound(Tone(SoundWave::Noise, 8000.0f));
    // The two are re-drawn 200 and 16000 times a second. Brightness grows with the number of
    // changes, so hiss should come out about 80 times brighter; a factor of 20 is asked.
    EXPECT_LT(soundtest::Brightness(deep, 0, deep.size()) * 20.0,
              soundtest::Brightness(hiss, 0, hiss.size()));
}

TEST(SoundSynth, NoiseMixesIntoATone) {
    const Samples pure = RenderSound(Tone(SoundWave::Sine, 200.0f));
    SoundDefinition d = Tone(SoundWave::Sine, 200.0f);
    d.Noise = 0.3f;
    const Samples mixed = RenderSound(d);
    EXPECT_GT(soundtest::Brightness(mixed, 0, mixed.size()),
              10.0 * soundtest::Brightness(pure, 0, pure.size()));
    // The tone is still there under it.
    EXPECT_GT(soundtest::Autocorrelation(mixed, 0, mixed.size(), 441), 0.5);
}

TEST(SoundSynth, AttackAndDecayShapeTheEnvelope) {
    SoundDefinition d = Tone(SoundWave::Sine, 1000.0f);
    d.Attack = 0.2f;
    d.Sustain = 0.1f;
    d.Decay = 0.2f;
    const Samples s = RenderSound(d);
    const std::size_t window = At(0.02);
    double last = -1.0;
    // Ten windows cover the attack. The limit sits half a window short because steps of 0.02 do
    // not add up exactly: with t < 0.2, a sum just under 0.2 could let in an eleventh window that
    // already lies in the sustain.
    for (double t = 0.0; t < 0.2 - 0.01; t += 0.02) {
        const double rms = soundtest::Rms(s, At(t), At(t) + window);
        EXPECT_GT(rms, last) << "attack at " << t;
        last = rms;
    }
    const double sustain = soundtest::Rms(s, At(0.22), At(0.28));
    // A sine's root mean square is its peak over the square root of 2, here about 11585.
    EXPECT_NEAR(sustain, 0.5 * 32767 / std::sqrt(2.0), 300.0);
    last = sustain * 2.0;
    for (double t = 0.3; t < 0.5 - 0.01; t += 0.02) {
        const double rms = soundtest::Rms(s, At(t), At(t) + window);
        EXPECT_LT(rms, last) << "decay at " << t;
        last = rms;
    }
    // It starts and ends at silence: no click.
    EXPECT_LT(std::abs(s.front()), 10);
    EXPECT_LT(std::abs(s.back()), 10);
}

TEST(SoundSynth, PunchStartsTheSustainLouder) {
    SoundDefinition d = Tone(SoundWave::Square, 500.0f);
    d.Punch = 1.0f;
    const Samples s = RenderSound(d);
    const double start = soundtest::Rms(s, 0, At(0.02));
    const double end = soundtest::Rms(s, At(0.38), At(0.4));
    // Easing evenly over 0.4 s, the level is 1.975 and 1.025 in the middle of the two windows, a
    // ratio of 1.93. Only a ratio can show the punch, because the peak is scaled to the volume
    // whatever the punch is.
    EXPECT_NEAR(start / end, 1.95, 0.1);  // 2 at the first sample, easing to 1
}

TEST(SoundSynth, DutySetsTheShareOfHighSamples) {
    for (float duty : {0.125f, 0.25f, 0.5f, 0.75f, 0.9f}) {
        // At 441 Hz a period is exactly 100 samples, so 0.125 comes out as 12 or 13 high samples
        // per period, inside the 0.015 tolerance.
        SoundDefinition d = Tone(SoundWave::Square, 441.0f);
        d.Duty = duty;
        const Samples s = RenderSound(d);
        const auto high = std::count_if(s.begin(), s.end(), [](std::int16_t v) { return v > 0; });
        EXPECT_NEAR(static_cast<double>(high) / static_cast<double>(s.size()), duty, 0.015);
    }
    // A sweep moves it, and stops at 0.95.
    SoundDefinition d = Tone(SoundWave::Square, 441.0f, 1.0f);
    d.Duty = 0.2f;
    d.DutySweep = 2.0f;
    const Samples s = RenderSound(d);
    const auto share = [&](double from, double to) {
        const auto high = std::count_if(s.begin() + static_cast<long>(At(from)),
                                        s.begin() + static_cast<long>(At(to)),
                                        [](std::int16_t v) { return v > 0; });
        return static_cast<double>(high) / static_cast<double>(At(to) - At(from));
    };
    // The duty is 0.2 + 2t: 0.3 on average over the first 0.1 s, and held at 0.95 from 0.375 s on,
    // well before the second window.
    EXPECT_NEAR(share(0.0, 0.1), 0.3, 0.03);
    EXPECT_NEAR(share(0.8, 1.0), 0.95, 0.02);
}

TEST(SoundSynth, LowPassTakesOutTheHighs) {
    SoundDefinition d = Tone(SoundWave::Noise, 20000.0f);
    const Samples open = RenderSound(d);
    d.LowPass = 300.0f;
    const Samples filtered = RenderSound(d);
    EXPECT_LT(soundtest::Brightness(filtered, 0, filtered.size()) * 10.0,
              soundtest::Brightness(open, 0, open.size()));
}

TEST(SoundSynth, HighPassTakesOutTheLows) {
    // A 100 Hz square is mostly its slow swing; a high-pass at 3 kHz leaves its edges.
    SoundDefinition d = Tone(SoundWave::Square, 100.0f);
    const Samples open = RenderSound(d);
    d.HighPass = 3000.0f;
    const Samples filtered = RenderSound(d);
    EXPECT_GT(soundtest::Brightness(filtered, 0, filtered.size()),
              10.0 * soundtest::Brightness(open, 0, open.size()));
    // The slow swing itself: midway through a half period the square holds its peak; through the
    // high-pass it has died away.
    const double peak = soundtest::Peak(filtered);
    EXPECT_GT(soundtest::Rms(open, 100, 120), 0.99 * soundtest::Peak(open));
    // At 3 kHz a swing dies away within a few samples (1 / (2 * pi * 3000) s is 2.3 of them), and
    // index 100 is 100 samples past the start. A half period is 220.5 samples, so index 320 is
    // about as far past the next edge.
    EXPECT_LT(soundtest::Rms(filtered, 100, 120), 0.02 * peak);
    EXPECT_LT(soundtest::Rms(filtered, 320, 340), 0.02 * peak);
}
