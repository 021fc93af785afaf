// The synthesizer: renders a sound definition into mono 16-bit samples. Deterministic (the same
// definition and rate give the same samples), exactly Seconds() * sampleRate samples long (rounded
// up), and never clipped: the rendered wave is scaled so its peak is the definition's volume.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundDefinition.h"

namespace engine {

constexpr int kSoundSampleRate = 44100;

std::vector<std::int16_t> RenderSound(const SoundDefinition& definition,
                                      int sampleRate = kSoundSampleRate);
/// The rendered clip under a cue name.
SoundClip MakeClip(std::string name, const SoundDefinition& definition,
                   int sampleRate = kSoundSampleRate);

}  // namespace engine
