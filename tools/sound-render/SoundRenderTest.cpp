/*
 * Checks the WAV bytes in memory first, then runs the built sound-render program through the shell
 * on the repository's sounds. Both tests decode header fields with the same little-endian reader,
 * at fixed offsets in the 44-byte header. The second test judges the program by its exit status,
 * the files it leaves and its redirected output.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Wav.h"
#include "support/SourcePath.h"
#include "support/TempDir.h"

namespace {

// Starts from the highest byte so that the first one ends up lowest: bytes 0x22 0x56 give 0x5622,
// which is 22050.
std::uint32_t Le(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// A file that cannot be opened reads as an empty string, which then fails the caller's size check.
std::string Read(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(SoundRenderWav, HoldsAMono16BitPcmFileOfTheSamples) {
    // Both ends of the 16-bit range show a lost sign, and 258 (0x0102) shows swapped bytes.
    const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 258};
    const std::string wav = soundrender::WavBytes(samples, 22050);
    ASSERT_EQ(wav.size(), 44u + 12u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own tag and size field: 56 - 8 = 48.
    EXPECT_EQ(Le(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le(wav, 20, 2), 1u);  // PCM
    EXPECT_EQ(Le(wav, 22, 2), 1u);  // mono
    EXPECT_EQ(Le(wav, 24, 4), 22050u);
    EXPECT_EQ(Le(wav, 28, 4), 44100u);
    EXPECT_EQ(Le(wav, 34, 2), 16u);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(Le(wav, 40, 4), 12u);
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(static_cast<std::int16_t>(Le(wav, 44 + 2 * i, 2)), samples[i]) << i;
}

TEST(SoundRender, WritesOneFilePerShippedSound) {
    testsupport::TempDir dir;
    const std::string command =
        std::string(QV_SOUND_RENDER_PATH) + " --rate 22050 --out " + dir.Path().string() + " " +
        testsupport::SourcePath("assets/sounds").string() + " > " + (dir / "figures.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string wav = Read(dir / "bomb_explosion.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(Le(wav, 24, 4), 22050u);
    EXPECT_NE(Read(dir / "figures.txt").find("sniper_shot"), std::string::npos);

    // A bad definition: the reader's message and a failing status.
    std::ofstream(dir / "bad.json") << R"({"wave": "pulse"})";
    EXPECT_NE(std::system((std::string(QV_SOUND_RENDER_PATH) + " --no-wav " +
                           (dir / "bad.json").string() + " 2>/dev/null")
                              .c_str()),
              0);
}
