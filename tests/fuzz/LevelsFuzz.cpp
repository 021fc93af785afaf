// The level list as the game reads it at start: a loader with the game's materials and sound cue
// check reads the prefab folder, then LoadLevelDataSet reads assets/levels/levels.json, with the
// shipped chunk set and prefab folder beside it (a scratch copy of the assets, where the fuzzed
// file stands in for the shipped one). Any bytes give a level list or one ContentError naming the
// file it blames; a refused list leaves the prefab library as it was.
#include <string>
#include <vector>

#include "ContentFuzz.h"
#include "level/LevelData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::LoaderWithShippedPrefabs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = fuzz::ScratchAssets() / "levels" / "levels.json";
    fuzz::WriteFile(file, fuzz::Text(data, size));
    LevelContentLoader& loader = fuzz::LoaderWithShippedPrefabs();
    const std::vector<std::string> before = loader.PrefabNames();
    try {
        const auto set = loader.LoadLevelDataSet(file);
        QV_FUZZ_CHECK(set != nullptr && !set->LevelData().empty(), file.string());
        for (const auto& entry : set->LevelData()) {
            QV_FUZZ_CHECK(entry->LevelType() != KOZ::PrototypeTemplate::LevelType::Random ||
                              set->LevelChunkSet() != nullptr,
                          "a random entry without a chunk set");
        }
    } catch (const engine::content::ContentError& e) {
        fuzz::CheckNamingRefusal(e, file.string());
        QV_FUZZ_CHECK(loader.PrefabNames() == before, e.what());
    }
    return 0;
}
