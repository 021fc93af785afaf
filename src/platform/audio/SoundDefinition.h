// How one sound is made: a small set of synthesizer parameters read from a JSON file in
// assets/sounds/ (the format is described in docs/content.md).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class SoundWave { Square, Sawtooth, Triangle, Sine, Noise };

/// A step of the pitch at a moment: from `At` seconds on, the frequency is multiplied by `Ratio`
/// (on top of the slide), for arpeggios and jingles.
struct SoundPitchJump {
    float At = 0.0f;
    float Ratio = 1.0f;
};

struct SoundDefinition {
    SoundWave Wave = SoundWave::Square;
    /// Envelope, seconds: rises from silence over `Attack`, holds over `Sustain` (starting
    /// `Punch` above full and easing back to it), falls to silence over `Decay`.
    float Attack = 0.0f;
    float Sustain = 0.1f;
    float Decay = 0.2f;
    float Punch = 0.0f;
    /// Start frequency in Hz and its slide in octaves per second (negative falls).
    float Frequency = 440.0f;
    float Slide = 0.0f;
    /// Frequency below which the slide stops, Hz.
    float MinFrequency = 20.0f;
    std::vector<SoundPitchJump> Jumps;
    /// Vibrato: depth as a fraction of the frequency, speed in Hz.
    float VibratoDepth = 0.0f;
    float VibratoSpeed = 0.0f;
    /// Square wave's duty cycle (0..1) and its change per second.
    float Duty = 0.5f;
    float DutySweep = 0.0f;
    /// Share of white noise mixed into a tonal wave, 0..1.
    float Noise = 0.0f;
    /// One-pole filters, cut-off in Hz; 0 switches a filter off.
    float LowPass = 0.0f;
    float HighPass = 0.0f;
    /// Peak level of the rendered sound, 0..1 of full scale.
    float Volume = 0.5f;
    /// Seed of the noise, so a sound renders the same every time.
    std::uint32_t Seed = 1;
    /// Voices of this sound that may play at once.
    int MaxVoices = 4;

    float Seconds() const { return Attack + Sustain + Decay; }

    /// Parses JSON text; `file` names the source in errors. content::ContentError naming the file
    /// and the field on any fault.
    static SoundDefinition Parse(std::string_view json, const std::string& file);
    /// Reads and parses a file.
    static SoundDefinition LoadFile(const std::filesystem::path& path);
};

}  // namespace engine
