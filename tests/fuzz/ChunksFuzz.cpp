// A chunk file as the game's loader reads one (LoadChunkFile), with the shipped prefab library
// loaded, the game's materials and its sound cue check; the fuzzed file stands where the shipped
// chunk set does, in a scratch copy of the assets. Any bytes give the templates or one
// ContentError naming the file it blames (the chunk file or a sequence file it names).
#include <string>

#include "ContentFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::LoaderWithShippedPrefabs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = fuzz::ScratchAssets() / "levels" / "chunks.json";
    fuzz::WriteFile(file, fuzz::Text(data, size));
    try {
        for (const auto& chunk : fuzz::LoaderWithShippedPrefabs().LoadChunkFile(file))
            QV_FUZZ_CHECK(chunk != nullptr, file.string());
    } catch (const engine::content::ContentError& e) {
        fuzz::CheckNamingRefusal(e, file.string());
    }
    return 0;
}
