// Screenshots are real PNG files, written whole or not at all.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/draw/PngWriter.h"
#include "support/TempDir.h"

namespace {

// Images go through WritePng into a temporary folder and are checked from outside: ReadBytes looks
// at the raw signature and stb_image decodes the pixels again. Gradient supplies the input for the
// round trip. The failure cases expect a std::runtime_error that names the path, and afterwards a
// folder as empty as before.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Red follows the column, green the row, and alpha falls by one per column, so swapped rows,
// columns or channels would show. At 5 by 3 the largest values are 160 and 180; red would wrap
// from a width of 8 on.
std::vector<std::uint8_t> Gradient(int width, int height) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            rgba.push_back(static_cast<std::uint8_t>(x * 40));
            rgba.push_back(static_cast<std::uint8_t>(y * 90));
            rgba.push_back(200);
            rgba.push_back(static_cast<std::uint8_t>(255 - x));
        }
    }
    return rgba;
}

TEST(PngWriterTest, WritesAPngThatReadsBackPixelForPixel) {
    testsupport::TempDir dir;
    const auto path = dir / "shot.png";
    const auto pixels = Gradient(5, 3);
    engine::WritePng(path, 5, 3, pixels);
    const std::string bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    int w = 0, h = 0, channels = 0;
    // Asking for four channels makes the decoded buffer as long as the input, 5 * 3 * 4 = 60
    // bytes.
    stbi_uc* read = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    // Top row first in memory and in the file.
    EXPECT_EQ(std::vector<std::uint8_t>(read, read + pixels.size()), pixels);
    stbi_image_free(read);

    // A second shot replaces the first whole, with nothing left beside it.
    engine::WritePng(path, 2, 2, Gradient(2, 2));
    ASSERT_NE(stbi_info(path.c_str(), &w, &h, &channels), 0);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator{}),
              1);
}

TEST(PngWriterTest, AFailedWriteNamesTheFileAndLeavesNothing) {
    testsupport::TempDir dir;
    struct Case {
        const char* Name;
        std::filesystem::path Path;
        int Width;
        int Height;
        std::size_t Bytes;
    };
    // Each case has one thing wrong. 16 bytes are right for 2 by 2, so only the folder is missing;
    // 4 by 4 would need 64; and 0 bytes do match 0 by 0, so there the size itself is refused.
    const Case cases[] = {
        {"missing folder", dir / "no-such-folder" / "shot.png", 2, 2, 16},
        {"too few pixels", dir / "short.png", 4, 4, 16},
        {"no size", dir / "empty.png", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> pixels(c.Bytes, 128);
        try {
            engine::WritePng(c.Path, c.Width, c.Height, pixels);
            ADD_FAILURE() << c.Name << " was written";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.Path.string()), std::string::npos)
                << c.Name << ": " << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(c.Path)) << c.Name;
    }
    // Looks at the whole folder, which also catches a leftover under another name or a missing
    // folder that was created on the way.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
