// The ambiance preset (assets/ambiance/preset.json) read as GameContent::Load reads it: against the
// material table holding the level content's materials and the shipped themes', then checked
// against those themes. A refusal is a ContentError naming the file at fault (the preset, or the
// themes a tag of which the preset lacks); an accepted preset written back with ToText reads
// again to the same text.
#include <cstddef>
#include <string>

#include "ContentFuzz.h"
#include "ambiance/AmbianceThemes.h"
#include "app/GameScene.h"
#include "level/LevelContentLoader.h"
#include "platform/json/Content.h"
#include "platform/render/MaterialTable.h"
#include "template/AmbientPresetFile.h"

namespace {

using KOZ::PrototypeTemplate::AmbientPresetFile;

struct Game {
    std::shared_ptr<engine::MaterialTable> Table = std::make_shared<engine::MaterialTable>();
    AmbianceThemes Themes;
};

/// The table as the game has it when it reads the preset: the grass material, whatever the
/// prefabs and the level list named, and the shipped themes' materials.
const Game& Loaded() {
    static const Game game = [] {
        Game made;
        made.Table = fuzz::GameMaterialTableAfterLevels();
        made.Themes = AmbianceThemes::LoadFile(
            fuzz::ShippedAssets() / GameContent::AmbianceThemesFile, *made.Table);
        return made;
    }();
    return game;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Game& game = Loaded();
    const std::filesystem::path file = fuzz::Scratch() / "preset.json";
    fuzz::WriteFile(file, fuzz::Text(data, size));
    std::shared_ptr<KOZ::PrototypeTemplate::AmbientPreset> preset;
    try {
        preset = AmbientPresetFile::Load(file, *game.Table);
        game.Themes.CheckAgainst(*preset, file);
    } catch (const engine::content::ContentError& e) {
        QV_FUZZ_CHECK(e.File() == file.string() || e.File() == game.Themes.File.string(), e.what());
        fuzz::CheckRefusal(e.what(), e.File());
        return 0;
    }
    QV_FUZZ_CHECK(preset != nullptr, "accepted as no preset");
    const std::string text = AmbientPresetFile::ToText(*preset);
    const std::filesystem::path again = fuzz::Scratch() / "again.json";
    fuzz::WriteFile(again, text);
    try {
        const auto reread = AmbientPresetFile::Load(again, *game.Table);
        QV_FUZZ_CHECK(AmbientPresetFile::ToText(*reread) == text, text);
    } catch (const engine::content::ContentError& e) {
        fuzz::Fail("the written preset is refused", e.what());
    }
    return 0;
}
