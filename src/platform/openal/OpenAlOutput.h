// The audio output on OpenAL (OpenAL Soft on the desktop, Emscripten's in the browser): one
// device and context, one buffer per clip, a fixed set of sources as voices, the listener's gain
// as the master volume. Each call makes its own context current, so two outputs may be open at
// once.
//
//     std::string why;
//     auto output = engine::OpenAlOutput::TryOpen(16, why);   // nullptr: no device; `why` says
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/IAudioOutput.h"

namespace engine {

class OpenAlOutput final : public IAudioOutput {
public:
    static constexpr int DefaultVoices = 16;

    /// Opens the default device with `voices` sources; nullptr and `whyNot` filled when there is
    /// no device or it cannot give that many sources.
    static std::unique_ptr<OpenAlOutput> TryOpen(int voices, std::string& whyNot);
    ~OpenAlOutput() override;
    OpenAlOutput(const OpenAlOutput&) = delete;
    OpenAlOutput& operator=(const OpenAlOutput&) = delete;

    /// The device's name as OpenAL gives it.
    const std::string& DeviceName() const { return _deviceName; }

    int VoiceCount() const override;
    void LoadClips(std::span<const SoundClip> clips) override;
    void Start(int voice, int clip, float gain) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice) const override;
    void SetMasterGain(float gain) override;

private:
    OpenAlOutput() = default;
    struct Device;
    std::unique_ptr<Device> _device;
    std::string _deviceName;
};

}  // namespace engine
