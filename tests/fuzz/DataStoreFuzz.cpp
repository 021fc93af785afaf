// The JSON data stores (DataManagerImpl) on a file holding the input, as the game opens them: the
// game's own store, the haptics switch and the play-time totals, each followed by the typed reads
// its owner does. A file that is not a JSON object is moved aside with a warning naming it and the
// store starts empty; a value the store or its reader cannot take keeps the original aside and
// the good values in the file; nothing else in the folder is touched; and what a store holds,
// saved and loaded again, is the same.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "kits/basekit/logging/Logger.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "template/DataManagerImpl.h"
#include "template/HapticManagerImpl.h"
#include "template/ProtoTimeManagerImpl.h"

namespace {

namespace fs = std::filesystem;
namespace pt = KOZ::PrototypeTemplate;

constexpr const char* kOtherFile = "other.data";
constexpr const char* kOtherBytes = "{\"x\":1}";

// Each store the game opens and the reads its owner does on it: true when a value was dropped.
struct Reader {
    const char* Store;
    bool (*Read)(pt::IDataManager& store);
};

bool DroppedInt(pt::IDataManager& store, const std::string& key) {
    const bool had = store.HasData(key);
    return had && !pt::TryReadInt32(&store, key).has_value();
}

bool DroppedFloat(pt::IDataManager& store, const std::string& key) {
    const bool had = store.HasData(key);
    const std::optional<float> value = pt::TryReadFloat(&store, key);
    QV_FUZZ_CHECK(!value || std::isfinite(*value), key);
    return had && !value;
}

const Reader kReaders[] = {
    // The game's own store (GameManager) with the level its LevelImpl reads.
    {"quorvane_game_data",
     [](pt::IDataManager& s) { return DroppedInt(s, "Level_quorvane_level"); }},
    {pt::HapticManagerImpl::HapticsDataFileName,
     [](pt::IDataManager& s) {
         const bool had = s.HasData(pt::HapticManagerImpl::HapticsOnKey);
         return had && !pt::TryReadBool(&s, pt::HapticManagerImpl::HapticsOnKey).has_value();
     }},
    {pt::ProtoTimeManagerImpl::ProtoTimeDataFileName,
     [](pt::IDataManager& s) {
         const bool app = DroppedFloat(s, pt::ProtoTimeManagerImpl::TotalAppTimeKey);
         const bool played = DroppedFloat(s, pt::ProtoTimeManagerImpl::TotalPlayedTimeKey);
         return app || played;
     }},
};

std::string Read(const fs::path& path) {
    return engine::files::ReadAll(path).value_or("<missing>");
}

std::vector<fs::path> AsideFiles(const fs::path& folder, const std::string& file) {
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(file + ".corrupt-"))
            aside.push_back(entry.path());
    }
    return aside;
}

// The keys a store holds, in its own order, from the text it saves.
std::vector<std::string> Keys(const pt::DataManagerImpl& store) {
    const auto root = nlohmann::ordered_json::parse(store.Serialize(), nullptr, false);
    QV_FUZZ_CHECK(root.is_object(), store.Serialize());
    std::vector<std::string> keys;
    for (const auto& [key, value] : root.items())
        keys.push_back(key);
    return keys;
}

void CheckLines(const engine::CapturingLog& log, const std::string& file) {
    for (const auto& entry : log.Entries()) {
        QV_FUZZ_CHECK(entry.Type == engine::LogType::Warning, entry.Message);
        fuzz::CheckRefusal(entry.Message, file);
    }
}

void CheckStore(const fs::path& folder, const Reader& reader, std::string_view bytes,
                bool isObject) {
    engine::CapturingLog log;
    pt::DataManagerImpl store(reader.Store, folder, &log);
    const std::string path = store.Path();
    const std::string file = fs::path(path).filename().string();
    const bool dropped = reader.Read(store);
    CheckLines(log, path);

    const auto aside = AsideFiles(folder, file);
    QV_FUZZ_CHECK(aside.size() <= 1, path);
    if (!isObject) {
        QV_FUZZ_CHECK(!fs::exists(path), "a damaged file was left in place");
        QV_FUZZ_CHECK(aside.size() == 1 && Read(aside[0]) == bytes, "the original is not aside");
        QV_FUZZ_CHECK(log.Entries().size() == 1, "no single warning for a damaged file");
        QV_FUZZ_CHECK(store.Serialize() == "{}", store.Serialize());
    } else if (aside.empty()) {
        QV_FUZZ_CHECK(!dropped, "a value was dropped without keeping the original aside");
        QV_FUZZ_CHECK(log.Entries().empty(), log.Entries()[0].Message);
        QV_FUZZ_CHECK(Read(path) == bytes, "a readable file was changed on load");
    } else {
        // Something was dropped: the original is aside, the file holds what the store kept.
        QV_FUZZ_CHECK(Read(aside[0]) == bytes, "the original is not aside untouched");
        QV_FUZZ_CHECK(Read(path) == store.Serialize(), "the kept values are not in the file");
        QV_FUZZ_CHECK(!log.Entries().empty(), "the file was moved aside without a warning");
    }

    // Round trip: what the store holds, saved and loaded again, is the same.
    store.SaveData();
    engine::CapturingLog again;
    pt::DataManagerImpl reloaded(reader.Store, folder, &again);
    QV_FUZZ_CHECK(again.Entries().empty(), again.Entries()[0].Message);
    QV_FUZZ_CHECK(reloaded.Serialize() == store.Serialize(),
                  store.Serialize().substr(0, 200) + " vs " + reloaded.Serialize().substr(0, 200));
    const auto keys = Keys(store);
    QV_FUZZ_CHECK(keys == Keys(reloaded), store.Serialize().substr(0, 200));
    for (const auto& key : keys) {
        QV_FUZZ_CHECK(store.HasData(key) == reloaded.HasData(key), key);
        if (store.HasData(key))
            QV_FUZZ_CHECK(store.GetData(key) == reloaded.GetData(key), key);
    }
    QV_FUZZ_CHECK(AsideFiles(folder, file).size() == aside.size(), "a save moved a file aside");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The stores' own progress lines; their warnings go to each store's recording log.
    static engine::NullLog quiet;
    pt::Logger::SetPlatformLog(&quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::Text(data, size);
    const bool isObject = nlohmann::ordered_json::parse(bytes, nullptr, false).is_object();
    const fs::path folder = fuzz::FreshFolder("stores");
    fuzz::WriteFile(folder / kOtherFile, kOtherBytes);
    for (const Reader& reader : kReaders) {
        fuzz::WriteFile(folder / (std::string(reader.Store) + pt::DataManagerImpl::Extension),
                        bytes);
        CheckStore(folder, reader, bytes, isObject);
    }
    QV_FUZZ_CHECK(Read(folder / kOtherFile) == kOtherBytes, "another file was changed");
    return 0;
}
