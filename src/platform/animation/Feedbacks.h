// Plays an authored feedback sequence on its object: PlayFeedbacks starts it from the top, each
// effect starts when its delay has passed (in game time, or real time when asked), and the
// sequence ends after its total duration or at StopFeedbacks. The desktop renderer shows the
// effects that are running; a sound cue plays through the platform's sound service when it
// starts, and sounds on until its sound ends, StopFeedbacks or the next start of the sequence
// (a disabled or destroyed object does not cut it: a death sound outlives its enemy). Tests read
// the play and stop counts.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "platform/animation/FeedbackSequence.h"
#include "platform/audio/ISoundPlayer.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace engine {

class Feedbacks : public Component {
public:
    Feedbacks() = default;
    explicit Feedbacks(FeedbackSequence sequence);

    /// Replaces the sequence (a running one stops without counting as a stop).
    void SetSequence(FeedbackSequence sequence);
    /// Loads the sequence from an authored file; content::ContentError naming the file and field.
    void LoadSequence(const std::filesystem::path& path);
    const FeedbackSequence& Sequence() const { return _sequence; }

    /// Starts the sequence from its beginning (restarts a running one). Effects without delay
    /// start inside the call. On an inactive object or a disabled component nothing starts, but
    /// the call is still counted.
    void PlayFeedbacks();
    /// Ends the sequence where it is; running effects end with it, and the sounds it started stop.
    void StopFeedbacks();

    /// Seconds the sequence lasts.
    float TotalDuration() const { return _sequence.TotalDuration(); }
    bool IsPlaying() const { return _playing; }
    /// Seconds since the latest start.
    float Elapsed() const { return _elapsed; }
    /// Counts the sequence is timed with unscaled (real) seconds when set.
    bool UseUnscaledTime() const { return _unscaled; }
    void SetUseUnscaledTime(bool unscaled) { _unscaled = unscaled; }

    /// Calls of PlayFeedbacks and StopFeedbacks since creation.
    int PlayCount() const { return _playCount; }
    int StopCount() const { return _stopCount; }

    /// The effect at an index has started and not yet ended (the renderer draws these).
    bool IsEffectActive(std::size_t index) const;
    /// 0..1 through an active effect (1 for an instant one).
    float EffectProgress(std::size_t index) const;

    /// Raised when an effect starts.
    Event<const FeedbackEffect&> OnEffectStarted;
    /// Raised when the sequence reaches its end (not on a stop).
    Event<> OnComplete;

    void Update() override;
    void OnDisable() override;

private:
    void StartDueEffects();
    void PlaySound(std::size_t index, const SoundCueEffect& cue);
    void StopSounds();

    FeedbackSequence _sequence;
    std::vector<char> _started;  ///< one flag per effect, sized with the sequence
    /// The voice each sound cue effect started (0: none), sized with the sequence.
    std::vector<SoundVoiceId> _voices;
    bool _playing = false;
    bool _unscaled = false;
    float _elapsed = 0.0f;
    int _playCount = 0;
    int _stopCount = 0;
    unsigned _run = 0;  ///< bumped by every start and stop, so a handler's restart is noticed
};

}  // namespace engine
