#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace engine {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

/// xorshift32: the same numbers on every standard library (std:: distributions are not).
class NoiseSource {
public:
    explicit NoiseSource(std::uint32_t seed) {
        // Spread the seed (splitmix32 finaliser) so that neighbouring seeds sound unrelated and
        // seed 0 does not lock xorshift at 0.
        std::uint32_t z = seed + 0x9E3779B9u;
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        z ^= z >> 16;
        _state = z != 0 ? z : 0x6D2B79F5u;
    }
    /// Uniform in [-1, 1).
    double Next() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return static_cast<double>(_state >> 8) * (1.0 / 8388608.0) - 1.0;
    }

private:
    std::uint32_t _state;
};

/// One pass over the sound, sample by sample. Rendering runs it twice (once for the peak, once
/// to write), so it keeps all its state here and allocates nothing.
class Voice {
public:
    Voice(const SoundDefinition& d, int sampleRate)
        : _d(d),
          _rate(static_cast<double>(sampleRate)),
          _noise(d.Seed),
          _lowPassGain(d.LowPass > 0.0f ? 1.0 - std::exp(-kTwoPi * d.LowPass / _rate) : 1.0),
          _highPassGain(d.HighPass > 0.0f ? 1.0 - std::exp(-kTwoPi * d.HighPass / _rate) : 0.0) {
        _hold = _noise.Next();
    }

    double Sample(std::size_t index) {
        const double t = static_cast<double>(index) / _rate;
        const double frequency = Frequency(t);
        const double step = frequency / _rate;

        double value = 0.0;
        if (_d.Wave == SoundWave::Noise) {
            // Re-drawn twice per period: the frequency sets how deep the rumble is.
            _holdPhase += 2.0 * step;
            if (_holdPhase >= 1.0) {
                _holdPhase -= std::floor(_holdPhase);
                _hold = _noise.Next();
            }
            value = _hold;
        } else {
            value = Tone(t);
            if (_d.Noise > 0.0f)
                value = (1.0 - _d.Noise) * value + _d.Noise * _noise.Next();
        }
        _phase += step;
        _phase -= std::floor(_phase);

        value *= Envelope(t);
        if (_d.LowPass > 0.0f) {
            _lowPassState += _lowPassGain * (value - _lowPassState);
            value = _lowPassState;
        }
        if (_d.HighPass > 0.0f) {
            // What a low-pass at the cut-off lets through, taken away.
            _highPassState += _highPassGain * (value - _highPassState);
            value -= _highPassState;
        }
        return value;
    }

private:
    double Frequency(double t) {
        double f = std::max(static_cast<double>(_d.Frequency) * std::exp2(_d.Slide * t),
                            static_cast<double>(_d.MinFrequency));
        while (_nextJump < _d.Jumps.size() && _d.Jumps[_nextJump].At <= t) {
            _jumpRatio *= _d.Jumps[_nextJump].Ratio;
            ++_nextJump;
        }
        f *= _jumpRatio;
        if (_d.VibratoDepth > 0.0f)
            f *= 1.0 + _d.VibratoDepth * std::sin(kTwoPi * _d.VibratoSpeed * t);
        // Above half the rate a wave only folds back into noise.
        return std::clamp(f, 0.0, 0.5 * _rate);
    }

    double Tone(double t) const {
        switch (_d.Wave) {
            case SoundWave::Square: {
                const double duty = std::clamp(_d.Duty + _d.DutySweep * t, 0.05, 0.95);
                return _phase < duty ? 1.0 : -1.0;
            }
            case SoundWave::Sawtooth:
                return 2.0 * _phase - 1.0;
            case SoundWave::Triangle:
                return 1.0 - 4.0 * std::abs(_phase - 0.5);
            case SoundWave::Sine:
                return std::sin(kTwoPi * _phase);
            case SoundWave::Noise:
                break;
        }
        return 0.0;
    }

    double Envelope(double t) const {
        const double attack = _d.Attack;
        const double sustain = _d.Sustain;
        const double decay = _d.Decay;
        if (t < attack)
            return t / attack;
        t -= attack;
        if (t < sustain)
            return 1.0 + _d.Punch * (1.0 - t / sustain);
        t -= sustain;
        if (t < decay)
            return 1.0 - t / decay;
        return 0.0;
    }

    const SoundDefinition& _d;
    double _rate;
    NoiseSource _noise;
    double _lowPassGain;
    double _highPassGain;
    double _phase = 0.0;
    double _holdPhase = 0.0;
    double _hold = 0.0;
    double _jumpRatio = 1.0;
    std::size_t _nextJump = 0;
    double _lowPassState = 0.0;
    double _highPassState = 0.0;
};

std::size_t SampleCount(const SoundDefinition& d, int sampleRate) {
    // The small allowance keeps 0.3 s at 44100 Hz at 13230 samples despite float rounding.
    const double exact = static_cast<double>(d.Seconds()) * sampleRate;
    return static_cast<std::size_t>(std::max(0.0, std::ceil(exact - 1e-3)));
}

}  // namespace

std::vector<std::int16_t> RenderSound(const SoundDefinition& definition, int sampleRate) {
    if (sampleRate < 1000 || sampleRate > 384000)
        throw std::invalid_argument("RenderSound: sample rate must be within 1000..384000 Hz");
    const std::size_t count = SampleCount(definition, sampleRate);
    std::vector<std::int16_t> samples(count, 0);

    double peak = 0.0;
    {
        Voice voice(definition, sampleRate);
        for (std::size_t i = 0; i < count; ++i)
            peak = std::max(peak, std::abs(voice.Sample(i)));
    }
    // The peak lands exactly on the volume, so nothing is ever clipped; silence stays silent.
    const double target = std::round(std::clamp(definition.Volume, 0.0f, 1.0f) * 32767.0);
    if (peak <= 1e-12 || target == 0.0)
        return samples;
    const double scale = target / peak;
    Voice voice(definition, sampleRate);
    for (std::size_t i = 0; i < count; ++i) {
        const double v = std::clamp(std::round(voice.Sample(i) * scale), -target, target);
        samples[i] = static_cast<std::int16_t>(v);
    }
    return samples;
}

SoundClip MakeClip(std::string name, const SoundDefinition& definition, int sampleRate) {
    SoundClip clip;
    clip.Name = std::move(name);
    clip.SampleRate = sampleRate;
    clip.Samples = RenderSound(definition, sampleRate);
    clip.MaxVoices = definition.MaxVoices;
    return clip;
}

}  // namespace engine
