// OpenAL Soft's wave writer as the default device, so tests hear what OpenAL plays without a sound
// card: Install() points ALSOFT_CONF at a config in a temporary folder of this process, and the
// device writes every sample it mixes (mono int16, in real time) to File(). The file is complete
// once the device is closed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testsupport {

class WaveDevice {
public:
    static constexpr int SampleRate = 44100;

    /// Sets the environment up; call before the process's first OpenAL call (OpenAL Soft reads
    /// its config once). Idempotent. Every device opened afterwards writes the same file anew.
    static void Install();
    /// Where the device writes.
    static const std::filesystem::path& File();
};

/// A read-back wave file.
struct WaveFile {
    std::uint16_t FormatTag = 0;  ///< 1 (PCM) or 0xFFFE (extensible)
    int Channels = 0;
    int SampleRate = 0;
    int BitsPerSample = 0;
    std::vector<std::int16_t> Samples;  ///< interleaved when there are several channels

    /// std::runtime_error when the file is missing, not RIFF/WAVE or not 16-bit PCM.
    static WaveFile Read(const std::filesystem::path& path);
};

}  // namespace testsupport
