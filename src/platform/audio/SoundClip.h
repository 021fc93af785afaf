// A sound ready to play: mono 16-bit samples rendered once from its definition, and how many of
// it may sound at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct SoundClip {
    /// The cue name feedback sequences play it by (the definition's file name without ".json").
    std::string Name;
    int SampleRate = 44100;
    std::vector<std::int16_t> Samples;
    /// Voices of this clip that may sound at once; a further play stops the oldest of them.
    int MaxVoices = 4;

    double Seconds() const {
        return SampleRate > 0 ? static_cast<double>(Samples.size()) / SampleRate : 0.0;
    }
    std::size_t Bytes() const { return Samples.size() * sizeof(std::int16_t); }
};

}  // namespace engine
