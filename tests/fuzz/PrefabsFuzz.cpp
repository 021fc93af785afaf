// A prefab file as the game reads its prefab folder (LoadPrefabs, with the game's materials and
// sound cue check): a folder holding the fuzzed file as its one prefab file, beside a copy of the
// shipped feedback sequences it may name. The loader already holds a library (the shipped
// pickups, which the enemies name as loot); a refused file must leave that library unchanged.
#include <string>
#include <vector>

#include "ContentFuzz.h"

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path f = fuzz::Scratch() / "prefabs";
        std::filesystem::create_directories(f);
        std::filesystem::copy(fuzz::ShippedAssets() / "prefabs" / "feedbacks", f / "feedbacks",
                              std::filesystem::copy_options::recursive);
        return f;
    }();
    return folder;
}

const std::filesystem::path& BaseFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path f = fuzz::Scratch() / "base";
        std::filesystem::create_directories(f);
        std::filesystem::copy(fuzz::ShippedAssets() / "prefabs" / "pickups.json", f);
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Sounds();
    Folder();
    BaseFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = Folder() / "fuzzed.json";
    fuzz::WriteFile(file, fuzz::Text(data, size));
    LevelContentLoader loader = fuzz::GameLoader();
    loader.LoadPrefabs(BaseFolder());
    const std::vector<std::string> before = loader.PrefabNames();
    try {
        loader.LoadPrefabs(Folder());
    } catch (const engine::content::ContentError& e) {
        fuzz::CheckNamingRefusal(e, file.string());
        QV_FUZZ_CHECK(loader.PrefabNames() == before, e.what());
    }
    return 0;
}
