/*
 * Sets up a wave-writing OpenAL device for the process and parses the file it leaves behind.
 * Install and File both go through one lazily built Installed object, which writes the config and
 * changes the environment once. WaveFile::Read walks the RIFF chunks until it has the samples.
 */
#include "support/WaveDevice.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "support/TempDir.h"

namespace testsupport {

namespace {

struct Installed {
    TempDir Folder;
    // Declared after Folder because its initializer uses Folder.
    std::filesystem::path Wave = Folder / "out.wav";

    Installed() {
        const std::filesystem::path config = Folder / "alsoft.conf";
        std::ofstream out(config);
        // Small periods keep onsets within a few milliseconds of the play call.
        out << "[general]\n"
               "drivers = wave\n"
               "channels = mono\n"
               "sample-type = int16\n"
               "frequency = "
            << WaveDevice::SampleRate
            << "\n"
               "period_size = 256\n"
               "periods = 2\n"
               "[wave]\n"
               "file = "
            << Wave.string() << "\n";
        // Closing flushes the stream, so the check below also catches a write that fails late,
        // such as on a full disk.
        out.close();
        if (!out)
            throw std::runtime_error("cannot write " + config.string());
        ::setenv("ALSOFT_CONF", config.c_str(), 1);
        // A driver list in the environment would win over the file's.
        ::unsetenv("ALSOFT_DRIVERS");
    }
};

Installed& Instance() {
    // Lives until static destruction at process exit, which also removes the folder, so the wave
    // file has to be read before then.
    static Installed installed;
    return installed;
}

std::uint32_t Le32(const unsigned char* p) {
    // The casts come before the shifts because a top byte of 0x80 or more would not fit a signed
    // int after moving 24 bits.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

void WaveDevice::Install() {
    Instance();
}

const std::filesystem::path& WaveDevice::File() {
    return Instance().Wave;
}

WaveFile WaveFile::Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    const auto bad = [&path](const std::string& what) {
        return std::runtime_error(path.string() + ": " + what);
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw bad("not a RIFF/WAVE file");

    WaveFile wave;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + at;
        const std::size_t size = Le32(chunk + 4);
        const std::size_t body = at + 8;
        // Compared by subtraction so that a huge size cannot overflow; the loop condition
        // guarantees that body is within the file.
        if (size > bytes.size() - body)
            throw bad("chunk runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16)
                throw bad("short fmt chunk");
            wave.FormatTag = Le16(chunk + 8);
            wave.Channels = Le16(chunk + 10);
            wave.SampleRate = static_cast<int>(Le32(chunk + 12));
            wave.BitsPerSample = Le16(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The sample format must be known before the data can be decoded, so the chunk order
            // matters.
            if (!haveFormat)
                throw bad("data before fmt");
            if (wave.BitsPerSample != 16 || (wave.FormatTag != 1 && wave.FormatTag != 0xFFFE))
                throw bad("not 16-bit PCM");
            wave.Samples.resize(size / 2);
            // The cast to a signed type restores negative samples: bytes FF FF read as 65535 and
            // become -1.
            for (std::size_t i = 0; i < wave.Samples.size(); ++i)
                wave.Samples[i] = static_cast<std::int16_t>(Le16(bytes.data() + body + 2 * i));
            return wave;
        }
        // With a chunk at 12 and size 5, body is 20 and the next chunk starts at 26, not 25.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    throw bad("no data chunk");
}

}  // namespace testsupport
