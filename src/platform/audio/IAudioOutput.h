// Where the sound mixer's voices are heard: a device (OpenAL) with a fixed set of voices. The
// mixer decides which voice plays what; the output only plays, stops and reports.
#pragma once

#include <span>

#include "platform/audio/SoundClip.h"

namespace engine {

class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    /// Voices that can sound at once (fixed at open).
    virtual int VoiceCount() const = 0;
    /// Takes copies of the clips the voices will play by index; stops every voice and replaces
    /// the clips given before.
    virtual void LoadClips(std::span<const SoundClip> clips) = 0;
    /// Starts clip `clip` on voice `voice` (0..VoiceCount()-1) from its beginning at `gain`,
    /// cutting what the voice played.
    virtual void Start(int voice, int clip, float gain) = 0;
    virtual void Stop(int voice) = 0;
    /// The voice is still sounding (a clip that reached its end is not).
    virtual bool IsPlaying(int voice) const = 0;
    /// Gain applied to everything (master volume; 0 is silence).
    virtual void SetMasterGain(float gain) = 0;
};

}  // namespace engine
