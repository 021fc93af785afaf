// Mono 16-bit PCM WAV files of rendered clips, so a person can listen to what the synthesizer made.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

namespace soundrender {

inline void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

/// The whole file: RIFF header, "fmt " chunk (PCM, mono, 16 bits) and "data" chunk.
inline std::string WavBytes(std::span<const std::int16_t> samples, int sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    PutLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);  // chunk size
    PutLe(out, 1, 2);   // PCM
    PutLe(out, 1, 2);   // mono
    PutLe(out, static_cast<std::uint32_t>(sampleRate), 4);
    PutLe(out, static_cast<std::uint32_t>(sampleRate) * 2, 4);  // bytes per second
    PutLe(out, 2, 2);                                           // bytes per frame
    PutLe(out, 16, 2);                                          // bits per sample
    out += "data";
    PutLe(out, dataBytes, 4);
    for (std::int16_t s : samples)
        PutLe(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

/// Writes the file; false when it cannot be written.
inline bool WriteWav(const std::filesystem::path& path, std::span<const std::int16_t> samples,
                     int sampleRate) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = WavBytes(samples, sampleRate);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace soundrender
