// A chunk set as the game reads one: through a level list that names it ("chunkSet":
// "chunks.json"), with the shipped prefab library loaded, the game's materials and its sound cue
// check; the fuzzed file stands where the shipped chunk set does, in a scratch copy of the assets.
// The list is a small one of the shipped list's form (a template of its own, whose name the set
// must not take, a fixed and a random entry): reading the whole shipped list for every input
// left the fuzzer a few dozen inputs a second. Any bytes give a level list whose chunk set holds
// templates, or one ContentError naming the file it blames (the chunk set, the list, or a
// sequence file a chunk names).
#include <string>

#include "ContentFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::LoaderWithShippedPrefabs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path levels = [] {
        const std::filesystem::path list = fuzz::ScratchAssets() / "levels" / "chunk-list.json";
        fuzz::WriteFile(list, R"({
            "prefabs": "../prefabs",
            "chunks": [{"name": "Track 1", "children": [
                {"name": "Start", "components": [{"type": "LevelStartTile", "point": "Point"}],
                 "children": [{"name": "Point"}]},
                {"name": "End", "position": [0, 0, 10], "components": [{"type": "LevelEndTile"}]}]}],
            "chunkSet": "chunks.json",
            "levels": [
                {"type": "Fixed", "chunks": ["Track 1"]},
                {"type": "Random", "levelCount": 5, "chunkCount": [3, 5], "difficulties": [
                    {"difficulty": 0, "weight": 2}, {"difficulty": 1, "weight": 2},
                    {"difficulty": 2, "weight": 1}]}]})");
        return list;
    }();
    static const std::filesystem::path file = fuzz::ScratchAssets() / "levels" / "chunks.json";
    fuzz::WriteFile(file, fuzz::Text(data, size));
    try {
        const auto set = fuzz::LoaderWithShippedPrefabs().LoadLevelDataSet(levels);
        QV_FUZZ_CHECK(set != nullptr && set->LevelChunkSet() != nullptr, file.string());
        QV_FUZZ_CHECK(!set->LevelChunkSet()->LevelChunks().empty(), "an empty chunk set");
        for (const auto& chunk : set->LevelChunkSet()->LevelChunks())
            QV_FUZZ_CHECK(chunk != nullptr, file.string());
    } catch (const engine::content::ContentError& e) {
        fuzz::CheckNamingRefusal(e, file.string());
    }
    return 0;
}
