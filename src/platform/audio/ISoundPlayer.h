// The sound service the engine's components play cues through (feedback sequences' sound cues).
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

/// A voice started by PlayCue; 0 is no voice. A voice that has ended or been reused is stale:
/// stopping it does nothing.
using SoundVoiceId = std::uint64_t;

class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    /// Starts the cue at `volume` (0..1, times the master volume). Returns its voice, or 0 when the
    /// cue is unknown.
    virtual SoundVoiceId PlayCue(std::string_view cue, float volume) = 0;
    /// Stops a voice PlayCue returned, if it is still that cue's.
    virtual void StopVoice(SoundVoiceId voice) = 0;
};

}  // namespace engine
