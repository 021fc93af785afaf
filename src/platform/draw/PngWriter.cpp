/*
 * Encodes RGBA8 pixels as PNG into memory and then hands the finished bytes to an atomic file
 * write. Nothing touches the disk until the size check and the encoding have succeeded, and each
 * of these failures is reported with the requested path.
 */
#include "platform/draw/PngWriter.h"

#include <stb_image_write.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/Files.h"

namespace engine {

void WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const std::uint8_t> rgba) {
    // The sides are checked first, so the casts see only positive numbers, and the product is
    // formed in size_t rather than int.
    if (width < 1 || height < 1 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        throw std::runtime_error("cannot write " + path.string() + ": " + std::to_string(width) +
                                 " x " + std::to_string(height) + " does not match " +
                                 std::to_string(rgba.size()) + " bytes of pixels");
    std::string encoded;
    // The encoder may deliver its output in pieces, so each call appends to the string passed as
    // context.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    // The last argument is the row stride in bytes: rows are packed, four bytes a pixel.
    if (stbi_write_png_to_func(append, &encoded, width, height, 4, rgba.data(), width * 4) == 0)
        throw std::runtime_error("cannot encode " + path.string() + " as PNG");
    try {
        files::WriteAtomically(path, encoded);
    } catch (const std::runtime_error& e) {
        // The failing step may name the temporary file; the caller asked for this one.
        throw std::runtime_error("cannot write " + path.string() + ": " + e.what());
    }
}

}  // namespace engine
