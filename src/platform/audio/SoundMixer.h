// The game's sound service: plays the bank's cues on an output's voices with a voice limit per cue
// (a play beyond it cuts the oldest voice of that cue) and, when every voice is busy, takes the
// oldest voice of all. A master volume and a mute apply to everything. Without an output (the
// headless runner) cues are still announced through OnPlayed and nothing sounds.
//
//     engine::SoundMixer mixer;
//     mixer.SetBank(bank);            // the rendered clips
//     mixer.SetOutput(&openAl);       // uploads the clips; nullptr detaches
//     mixer.PlayCue("sniper_shot", 0.8f);
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/ISoundPlayer.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Event.h"

namespace engine {

class IAudioOutput;
class ILog;

class SoundMixer final : public ISoundPlayer {
public:
    SoundMixer() = default;
    /// `log` (not owned, may be nullptr) hears of unknown cues, once per name.
    explicit SoundMixer(ILog* log) : _log(log) {}
    /// Stops what it started on an attached output, which must outlive it or be detached first.
    ~SoundMixer() override;
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    /// The clips to play; an attached output gets them at once (its voices stop). When the
    /// output cannot take them, its error propagates and the output is detached.
    void SetBank(std::shared_ptr<const SoundBank> bank);
    const SoundBank* Bank() const { return _bank.get(); }
    /// Attaches an output (not owned; nullptr detaches, stopping what it played). The voice
    /// table is sized here, so plays allocate nothing afterwards. Detached again when it cannot
    /// take the bank's clips (the error propagates).
    void SetOutput(IAudioOutput* output);
    IAudioOutput* Output() const { return _output; }

    SoundVoiceId PlayCue(std::string_view cue, float volume) override;
    void StopVoice(SoundVoiceId voice) override;
    /// Stops every voice.
    void StopAll();

    /// 0..1 (clamped); applies to voices already sounding.
    void SetMasterVolume(float volume);
    float MasterVolume() const { return _masterVolume; }
    /// Silences everything without changing the master volume.
    void SetMuted(bool muted);
    bool Muted() const { return _muted; }

    /// Voices sounding now (0 without an output).
    int ActiveVoices() const;
    /// Cues played since creation (unknown ones not counted).
    long CuesPlayed() const { return _cuesPlayed; }

    /// Raised for every cue played, with its name and the effect's volume (before the master).
    Event<std::string_view, float> OnPlayed;

private:
    struct Voice {
        int Clip = -1;
        std::uint32_t Generation = 0;
        std::uint64_t StartOrder = 0;  ///< larger is younger
    };

    void ApplyMasterGain();
    void LoadClipsOrDetach();

    ILog* _log = nullptr;
    std::shared_ptr<const SoundBank> _bank;
    IAudioOutput* _output = nullptr;
    std::vector<Voice> _voices;
    std::vector<std::string> _unknownWarned;
    std::uint64_t _nextOrder = 1;
    float _masterVolume = 1.0f;
    bool _muted = false;
    long _cuesPlayed = 0;
};

}  // namespace engine
