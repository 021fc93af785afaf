/*
 * Plays sound clips through OpenAL sources that act as voices. TryOpen builds a Device step by
 * step and hands it to the output only once the device, context and sources all exist; on an early
 * return the Device destructor frees what was made. LoadClips fills one buffer per clip, and Start
 * points a voice's source at one of them, so clips must be loaded first. Playback calls make this
 * output's context current, because OpenAL acts on whichever context is current.
 */
#include "platform/openal/OpenAlOutput.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace engine {

namespace {

// Reading the error also clears it, so call this once, straight after the failure. A null device
// reads the error of a failed open.
std::string AlcErrorText(ALCdevice* device) {
    const ALCenum error = alcGetError(device);
    if (error == ALC_NO_ERROR)
        return "no error reported";
    const ALCchar* text = alcGetString(device, error);
    return text != nullptr ? std::string(text) : "error " + std::to_string(error);
}

std::string AlErrorText(ALenum error) {
    const ALchar* text = alGetString(error);
    return text != nullptr ? std::string(text) : "error " + std::to_string(error);
}

/// OpenAL refuses negative and infinite gains; NaN is silence.
float NonNegative(float gain) {
    return std::isfinite(gain) && gain > 0.0f ? gain : 0.0f;
}

}  // namespace

struct OpenAlOutput::Device {
    ALCdevice* Handle = nullptr;
    ALCcontext* Context = nullptr;
    /// Current before this one was made; made current again when this one goes (a failed open
    /// leaves the open output working).
    ALCcontext* Previous = nullptr;
    std::vector<ALuint> Sources;
    std::vector<ALuint> Buffers;

    /// The calls that follow reach this output's context, whichever output opened last.
    void MakeCurrent() const {
        if (alcGetCurrentContext() != Context)
            alcMakeContextCurrent(Context);
    }

    // This context must be current and no source may still hold a buffer, since OpenAL refuses to
    // delete one in use. Clearing the list makes a second call do nothing.
    void DeleteBuffers() {
        if (!Buffers.empty())
            alDeleteBuffers(static_cast<ALsizei>(Buffers.size()), Buffers.data());
        Buffers.clear();
    }

    // Sources before the buffers they hold, then the context, then the device.
    ~Device() {
        if (Context != nullptr) {
            // Deletion needs this context current, so the one in use is remembered and put back.
            // If that was this context itself, Previous takes over, as a current context must not
            // be destroyed.
            ALCcontext* const current = alcGetCurrentContext();
            alcMakeContextCurrent(Context);
            if (!Sources.empty()) {
                alSourceStopv(static_cast<ALsizei>(Sources.size()), Sources.data());
                alDeleteSources(static_cast<ALsizei>(Sources.size()), Sources.data());
            }
            DeleteBuffers();
            alcMakeContextCurrent(current == Context ? Previous : current);
            alcDestroyContext(Context);
        }
        if (Handle != nullptr)
            alcCloseDevice(Handle);
    }
};

std::unique_ptr<OpenAlOutput> OpenAlOutput::TryOpen(int voices, std::string& whyNot) {
    whyNot.clear();
    if (voices < 1) {
        whyNot = "no audio device: " + std::to_string(voices) + " voices asked for";
        return nullptr;
    }
    auto device = std::make_unique<Device>();
    // Read before the new context becomes current below; later it would be that context itself.
    device->Previous = alcGetCurrentContext();
    device->Handle = alcOpenDevice(nullptr);
    if (device->Handle == nullptr) {
        whyNot = "no audio device: OpenAL could not open the default device (" +
                 AlcErrorText(nullptr) + ")";
        return nullptr;
    }
    device->Context = alcCreateContext(device->Handle, nullptr);
    if (device->Context == nullptr || alcMakeContextCurrent(device->Context) == ALC_FALSE) {
        whyNot = "no audio device: OpenAL could not create a context (" +
                 AlcErrorText(device->Handle) + ")";
        return nullptr;
    }
    // Drops any older error, so that the check below speaks only for alGenSources.
    alGetError();
    device->Sources.resize(static_cast<std::size_t>(voices));
    alGenSources(voices, device->Sources.data());
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        // Emptied so that the destructor does not stop and delete sources that do not exist.
        device->Sources.clear();  // none was made
        whyNot = "no audio device: OpenAL could not make " + std::to_string(voices) + " sources (" +
                 AlErrorText(error) + ")";
        return nullptr;
    }
    for (const ALuint source : device->Sources) {
        // Beside the listener: heard as played, never attenuated or panned.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcei(source, AL_LOOPING, AL_FALSE);
    }

    std::unique_ptr<OpenAlOutput> output(new OpenAlOutput());
    const ALCchar* name = alcGetString(device->Handle, ALC_DEVICE_SPECIFIER);
    output->_deviceName = name != nullptr ? name : "";
    output->_device = std::move(device);
    return output;
}

OpenAlOutput::~OpenAlOutput() = default;

int OpenAlOutput::VoiceCount() const {
    return static_cast<int>(_device->Sources.size());
}

// Replaces the whole set: all voices stop and the old buffers go, even when clips is empty. The
// new buffers are stored only once every clip is in, so after a throw Start rejects every clip
// index.
void OpenAlOutput::LoadClips(std::span<const SoundClip> clips) {
    Device& device = *_device;
    device.MakeCurrent();
    for (const ALuint source : device.Sources) {
        alSourceStop(source);
        // Buffer 0 detaches the old one, which could not be deleted while attached.
        alSourcei(source, AL_BUFFER, 0);
    }
    device.DeleteBuffers();
    if (clips.empty())
        return;

    alGetError();
    std::vector<ALuint> buffers(clips.size());
    alGenBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        throw std::runtime_error("OpenAL could not make " + std::to_string(clips.size()) +
                                 " sound buffers (" + AlErrorText(error) + ")");
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const SoundClip& clip = clips[i];
        // OpenAL copies the samples here, so the caller need not keep them. The size is in bytes:
        // 1000 mono 16-bit samples take 2000.
        alBufferData(buffers[i], AL_FORMAT_MONO16, clip.Samples.data(),
                     static_cast<ALsizei>(clip.Bytes()), clip.SampleRate);
        if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
            alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
            throw std::runtime_error("OpenAL could not take the sound \"" + clip.Name + "\" (" +
                                     AlErrorText(error) + ")");
        }
    }
    device.Buffers = std::move(buffers);
}

// Bad indexes throw before any OpenAL call, so a sound on the voice goes on. With valid ones, it
// is cut off by the new clip.
void OpenAlOutput::Start(int voice, int clip, float gain) {
    Device& device = *_device;
    if (voice < 0 || voice >= static_cast<int>(device.Sources.size()))
        throw std::out_of_range("voice " + std::to_string(voice) + " out of range");
    if (clip < 0 || clip >= static_cast<int>(device.Buffers.size()))
        throw std::out_of_range("sound clip " + std::to_string(clip) + " out of range");
    device.MakeCurrent();
    const ALuint source = device.Sources[static_cast<std::size_t>(voice)];
    // A source takes a new buffer only when it is stopped.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER,
              static_cast<ALint>(device.Buffers[static_cast<std::size_t>(clip)]));
    alSourcef(source, AL_GAIN, NonNegative(gain));
    alSourcePlay(source);
}

// Unlike Start, ignores a voice out of range.
void OpenAlOutput::Stop(int voice) {
    if (voice < 0 || voice >= static_cast<int>(_device->Sources.size()))
        return;
    _device->MakeCurrent();
    alSourceStop(_device->Sources[static_cast<std::size_t>(voice)]);
}

bool OpenAlOutput::IsPlaying(int voice) const {
    if (voice < 0 || voice >= static_cast<int>(_device->Sources.size()))
        return false;
    _device->MakeCurrent();
    // Keeps this value if the query fails, which then reads as not playing. Looping is off, so a
    // voice stops by itself when its clip ends.
    ALint state = AL_STOPPED;
    alGetSourcei(_device->Sources[static_cast<std::size_t>(voice)], AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// The listener's gain multiplies each voice's own: a voice at 0.5 under a master of 0.5 sounds at
// 0.25.
void OpenAlOutput::SetMasterGain(float gain) {
    _device->MakeCurrent();
    alListenerf(AL_GAIN, NonNegative(gain));
}

}  // namespace engine
