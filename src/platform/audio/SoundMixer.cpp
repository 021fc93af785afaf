#include "platform/audio/SoundMixer.h"

#include <algorithm>
#include <span>
#include <utility>

#include "platform/audio/IAudioOutput.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

/// 0..1; NaN is silence rather than a value OpenAL refuses.
float ClampUnit(float value) {
    if (!(value > 0.0f))
        return 0.0f;
    return std::min(value, 1.0f);
}

/// The low half is the voice index + 1 (so no id is 0), the high half the generation of the play.
SoundVoiceId MakeId(std::size_t index, std::uint32_t generation) {
    return (static_cast<SoundVoiceId>(generation) << 32) | static_cast<SoundVoiceId>(index + 1);
}

}  // namespace

SoundMixer::~SoundMixer() {
    // What this mixer started does not outlive it.
    if (_output != nullptr)
        StopAll();
}

void SoundMixer::SetBank(std::shared_ptr<const SoundBank> bank) {
    _bank = std::move(bank);
    // A name unknown to the old bank may be known or wrong again in this one.
    _unknownWarned.clear();
    if (_output == nullptr)
        return;
    // LoadClips stops every voice: no voice plays a clip of the old bank.
    for (Voice& voice : _voices)
        voice.Clip = -1;
    LoadClipsOrDetach();
}

void SoundMixer::SetOutput(IAudioOutput* output) {
    if (_output != nullptr)
        StopAll();
    _output = output;
    if (_output == nullptr) {
        _voices.clear();
        return;
    }
    // Generations come from the mixer-wide play order, so ids of the old table stay stale.
    _voices.assign(static_cast<std::size_t>(std::max(_output->VoiceCount(), 0)), Voice{});
    LoadClipsOrDetach();
    ApplyMasterGain();
}

void SoundMixer::LoadClipsOrDetach() {
    try {
        _output->LoadClips(_bank ? _bank->Clips() : std::span<const SoundClip>{});
    } catch (...) {
        // An output without the bank's clips would play the wrong sounds or none.
        _output = nullptr;
        _voices.clear();
        throw;
    }
}

SoundVoiceId SoundMixer::PlayCue(std::string_view cue, float volume) {
    const int clip = _bank ? _bank->IndexOf(cue) : -1;
    if (clip < 0) {
        const bool warned =
            std::find(_unknownWarned.begin(), _unknownWarned.end(), cue) != _unknownWarned.end();
        if (!warned) {
            _unknownWarned.emplace_back(cue);
            if (_log != nullptr)
                _log->LogWarning("Unknown sound cue \"" + std::string(cue) + "\"");
        }
        return 0;
    }

    ++_cuesPlayed;
    SoundVoiceId id = 0;
    if (_output != nullptr && !_voices.empty()) {
        const SoundClip& sound = _bank->Clips()[static_cast<std::size_t>(clip)];
        const int limit = std::max(sound.MaxVoices, 1);
        const std::size_t none = _voices.size();
        int sameCount = 0;
        std::size_t oldestSame = none;
        std::size_t firstFree = none;
        std::size_t oldest = none;
        for (std::size_t i = 0; i < _voices.size(); ++i) {
            Voice& voice = _voices[i];
            if (voice.Clip >= 0 && !_output->IsPlaying(static_cast<int>(i)))
                voice.Clip = -1;  // reached its end
            if (voice.Clip < 0) {
                if (firstFree == none)
                    firstFree = i;
                continue;
            }
            if (oldest == none || voice.StartOrder < _voices[oldest].StartOrder)
                oldest = i;
            if (voice.Clip == clip) {
                ++sameCount;
                if (oldestSame == none || voice.StartOrder < _voices[oldestSame].StartOrder)
                    oldestSame = i;
            }
        }
        // The cue's own limit first, then a free voice, then the oldest sound of all.
        std::size_t chosen = oldest;
        if (sameCount >= limit)
            chosen = oldestSame;
        else if (firstFree != none)
            chosen = firstFree;

        Voice& voice = _voices[chosen];
        voice.Clip = clip;
        voice.StartOrder = _nextOrder++;
        voice.Generation = static_cast<std::uint32_t>(voice.StartOrder);
        _output->Start(static_cast<int>(chosen), clip, ClampUnit(volume));
        id = MakeId(chosen, voice.Generation);
    }
    OnPlayed.Invoke(cue, volume);
    return id;
}

void SoundMixer::StopVoice(SoundVoiceId id) {
    if (id == 0 || _output == nullptr)
        return;
    const SoundVoiceId slot = id & 0xffffffffu;
    if (slot == 0 || slot > _voices.size())
        return;
    const std::size_t index = static_cast<std::size_t>(slot - 1);
    Voice& voice = _voices[index];
    if (voice.Clip < 0 || voice.Generation != static_cast<std::uint32_t>(id >> 32))
        return;
    const bool sounding = _output->IsPlaying(static_cast<int>(index));
    voice.Clip = -1;
    if (sounding)
        _output->Stop(static_cast<int>(index));
}

void SoundMixer::StopAll() {
    if (_output == nullptr)
        return;
    for (std::size_t i = 0; i < _voices.size(); ++i) {
        _voices[i].Clip = -1;
        _output->Stop(static_cast<int>(i));
    }
}

void SoundMixer::SetMasterVolume(float volume) {
    _masterVolume = ClampUnit(volume);
    ApplyMasterGain();
}

void SoundMixer::SetMuted(bool muted) {
    _muted = muted;
    ApplyMasterGain();
}

int SoundMixer::ActiveVoices() const {
    if (_output == nullptr)
        return 0;
    int active = 0;
    for (std::size_t i = 0; i < _voices.size(); ++i) {
        if (_voices[i].Clip >= 0 && _output->IsPlaying(static_cast<int>(i)))
            ++active;
    }
    return active;
}

void SoundMixer::ApplyMasterGain() {
    if (_output != nullptr)
        _output->SetMasterGain(_muted ? 0.0f : _masterVolume);
}

}  // namespace engine
