/*
 * Runs a sequence's time line: PlayFeedbacks resets the clock and flags, Update advances the
 * clock, and both call StartDueEffects to start what is due. Event handlers may call back into
 * this object, so each start, stop, disable or sequence change bumps _run, which tells the loop
 * that its state is no longer current.
 */
#include "platform/animation/Feedbacks.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "platform/core/Platform.h"
#include "platform/core/Time.h"

namespace engine {

Feedbacks::Feedbacks(FeedbackSequence sequence) {
    SetSequence(std::move(sequence));
}

void Feedbacks::SetSequence(FeedbackSequence sequence) {
    // Must come before the voice table is reset, or the ids needed to stop the old sounds would be
    // lost.
    StopSounds();
    _sequence = std::move(sequence);
    _started.assign(_sequence.Effects().size(), 0);
    _voices.assign(_sequence.Effects().size(), 0);
    _playing = false;
    _elapsed = 0.0f;
    ++_run;
}

void Feedbacks::LoadSequence(const std::filesystem::path& path) {
    SetSequence(FeedbackSequence::LoadFile(path));
}

void Feedbacks::PlayFeedbacks() {
    ++_playCount;
    if (!IsActiveAndEnabled())
        return;
    ++_run;
    // A restart retriggers its sounds instead of piling them up.
    StopSounds();
    std::fill(_started.begin(), _started.end(), 0);
    _elapsed = 0.0f;
    _playing = true;
    StartDueEffects();
}

void Feedbacks::StopFeedbacks() {
    ++_stopCount;
    ++_run;
    _playing = false;
    StopSounds();
}

// Leaves _voices filled, so a later StopFeedbacks can still stop sounds that are running on.
void Feedbacks::OnDisable() {
    ++_run;
    _playing = false;
}

void Feedbacks::StartDueEffects() {
    const unsigned run = _run;
    const auto& effects = _sequence.Effects();
    // Effects due in the same frame start in list order, not by delay: with delays 0.3 and 0.1 and
    // a clock at 0.5, the 0.3 one starts first.
    for (std::size_t i = 0; i < effects.size(); ++i) {
        if (_started[i] != 0 || effects[i].Delay > _elapsed)
            continue;
        // Set before the handlers run, so a nested pass cannot start this effect twice.
        _started[i] = 1;
        if (const auto* cue = std::get_if<SoundCueEffect>(&effects[i].Params))
            PlaySound(i, *cue);
        OnEffectStarted.Invoke(effects[i]);
        if (_run != run)
            return;  // a handler restarted or stopped the sequence
    }
    if (_elapsed >= _sequence.TotalDuration()) {
        // Cleared before the event, so a handler that calls PlayFeedbacks to loop keeps its new
        // run.
        _playing = false;
        OnComplete.Invoke();
    }
}

void Feedbacks::PlaySound(std::size_t index, const SoundCueEffect& cue) {
    if (ISoundPlayer* sound = GetPlatform().Sound)
        _voices[index] = sound->PlayCue(cue.Cue, cue.Volume);
}

void Feedbacks::StopSounds() {
    // Voices exist only once the sequence played on an object, so the platform is reachable.
    for (SoundVoiceId& voice : _voices) {
        if (voice == 0)
            continue;
        if (ISoundPlayer* sound = GetPlatform().Sound)
            sound->StopVoice(voice);
        voice = 0;
    }
}

void Feedbacks::Update() {
    if (!_playing)
        return;
    const Time& time = GetTime();
    _elapsed += _unscaled ? time.unscaledDeltaTime() : time.deltaTime();
    StartDueEffects();
}

bool Feedbacks::IsEffectActive(std::size_t index) const {
    if (!_playing || index >= _started.size() || _started[index] == 0)
        return false;
    const FeedbackEffect& e = _sequence.Effects()[index];
    // The end is inclusive, so an instant effect is active only while the clock equals its delay.
    return _elapsed <= e.End();
}

float Feedbacks::EffectProgress(std::size_t index) const {
    if (!IsEffectActive(index))
        return 0.0f;
    const FeedbackEffect& e = _sequence.Effects()[index];
    if (e.Duration <= 0.0f)
        return 1.0f;
    return std::clamp((_elapsed - e.Delay) / e.Duration, 0.0f, 1.0f);
}

}  // namespace engine
