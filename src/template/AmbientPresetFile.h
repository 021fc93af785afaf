// Reads and writes an ambiance preset as JSON (the format is described in docs/content.md):
// the driven materials by name, the skybox materials it defines, the ambiances with one
// serialized material per driven material, and the scene links. A bad file gives one
// engine::content::ContentError naming the file, the place and the problem; nothing half-read
// is returned. Writing is atomic, and what is written reads back to the same values.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "template/AmbientPreset.h"

namespace engine {
class MaterialTable;
}

namespace KOZ::PrototypeTemplate {

class AmbientPresetFile {
public:
    /// Name of the skybox shader and its colour properties (the renderer draws a vertical
    /// gradient from them).
    static constexpr const char* SkyboxShaderName = "Skybox";
    static constexpr const char* TopColor = "_TopColor";
    static constexpr const char* HorizonColor = "_HorizonColor";
    static constexpr const char* BottomColor = "_BottomColor";

    /// The shader of the skybox materials a preset file defines.
    static engine::ShaderPtr SkyboxShader();

    /// A texture for a name stored in a preset, or nullptr when the name is unknown.
    using TextureLookup = std::function<engine::TexturePtr(const std::string& name)>;

    /// Reads the preset; the driven materials are looked up in `materials` (an unknown name is
    /// an error), texture names through `textures` (without one, only null textures are
    /// accepted).
    static std::shared_ptr<AmbientPreset> Load(const std::filesystem::path& file,
                                               const engine::MaterialTable& materials,
                                               const TextureLookup& textures = {});
    /// The preset as the text Load reads.
    static std::string ToText(const AmbientPreset& preset);
    /// Writes ToText atomically; std::runtime_error naming the path when that fails.
    static void Save(const std::filesystem::path& file, const AmbientPreset& preset);

    AmbientPresetFile() = delete;
};

}  // namespace KOZ::PrototypeTemplate
