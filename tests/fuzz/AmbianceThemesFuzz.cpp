// The ambiance themes (assets/ambiance/themes.json) read as GameContent::Load reads them: into the
// material table the level content has filled. A refusal is a ContentError naming the file that
// leaves the table as it was; an accepted file resolves every scenery material in the table and
// asks for no more scenery than the game can lay out at load.
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "ContentFuzz.h"
#include "ambiance/AmbianceThemes.h"
#include "app/GameScene.h"
#include "level/LevelContentLoader.h"
#include "platform/json/Content.h"
#include "platform/render/MaterialTable.h"

namespace {

/// The table as the game has it when it reads the themes.
const engine::MaterialTable& GameTable() {
    static const engine::MaterialTable table = *fuzz::GameMaterialTableAfterLevels();
    return table;
}

/// The objects BuildChildren makes: every piece once per period from behind to ahead.
double SceneryObjects(const AmbianceThemes& themes) {
    const double periods =
        std::ceil(themes.Behind / themes.Period) + std::ceil(themes.Ahead / themes.Period) + 1.0;
    double objects = 0.0;
    for (const AmbianceTheme& theme : themes.Themes)
        objects += periods * static_cast<double>(theme.Scenery.size());
    return objects;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = fuzz::Scratch() / "themes.json";
    fuzz::WriteFile(file, fuzz::Text(data, size));
    engine::MaterialTable table = GameTable();
    const std::vector<std::string> before = table.Names();
    try {
        const AmbianceThemes themes = AmbianceThemes::LoadFile(file, table);
        QV_FUZZ_CHECK(!themes.Themes.empty(), "accepted without a theme");
        QV_FUZZ_CHECK(!themes.Fog || themes.FogEnd > themes.FogStart, "fog ends before it starts");
        for (const AmbianceTheme& theme : themes.Themes) {
            for (const SceneryPiece& piece : theme.Scenery) {
                QV_FUZZ_CHECK(piece.Material != nullptr &&
                                  table.Find(piece.Material->Name()) == piece.Material,
                              "a scenery material is not the table's: " + piece.Name);
                QV_FUZZ_CHECK(piece.Position.z >= 0.0f && piece.Position.z < themes.Period,
                              "a piece lies outside its period: " + piece.Name);
            }
        }
        QV_FUZZ_CHECK(SceneryObjects(themes) <= AmbianceThemes::MaxSceneryObjects,
                      std::to_string(SceneryObjects(themes)) + " scenery objects");
    } catch (const engine::content::ContentError& e) {
        fuzz::CheckRefusal(e.what(), file.string());
        QV_FUZZ_CHECK(table.Names() == before, "a refused file changed the material table");
    }
    return 0;
}
