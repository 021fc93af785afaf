// What the authored-content targets share: the shipped assets, the sound bank and the material
// table as GameContent::Load builds them, a loader set up as it sets one up, and a scratch copy of
// the assets for files that name other files.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "app/GameScene.h"
#include "level/LevelContentLoader.h"
#include "platform/animation/FeedbackSequence.h"
#include "platform/audio/SoundBank.h"
#include "platform/json/Content.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialTable.h"

namespace fuzz {

/// The checkout's assets folder.
inline std::filesystem::path ShippedAssets() {
    return QV_ASSETS_DIR;
}

/// The shipped sound bank, rendered once.
inline const engine::SoundBank& Sounds() {
    static const engine::SoundBank bank = engine::SoundBank::LoadFolder(ShippedAssets() / "sounds");
    return bank;
}

/// The cue check the game runs on every sequence it reads.
inline void CheckCues(const engine::FeedbackSequence& sequence, const std::filesystem::path& file) {
    engine::RequireSoundCues(
        sequence, file.string(), [](std::string_view cue) { return Sounds().IndexOf(cue) >= 0; },
        (ShippedAssets() / "sounds").string());
}

/// A fresh material table as the game starts it: the grass material is in it before any file
/// names a material.
inline std::shared_ptr<engine::MaterialTable> GameMaterialTable() {
    auto table = std::make_shared<engine::MaterialTable>();
    table->Add(
        std::make_shared<engine::Material>(GameContent::GrassMaterial, GameContent::GrassShader()));
    return table;
}

/// GameMaterialTable() after the shipped prefabs and level list have named their materials: the
/// table as the game has it when it reads the ambiance files.
inline std::shared_ptr<engine::MaterialTable> GameMaterialTableAfterLevels() {
    auto table = GameMaterialTable();
    LevelContentLoader loader(engine::MaterialTable::Resolver(table));
    loader.LoadPrefabs(ShippedAssets() / GameContent::PrefabsFolder);
    loader.LoadLevelDataSet(ShippedAssets() / GameContent::LevelsFile);
    return table;
}

/// A loader set up as GameContent::Load sets it up, before it reads anything.
inline LevelContentLoader GameLoader() {
    LevelContentLoader loader(engine::MaterialTable::Resolver(GameMaterialTable()));
    loader.SetSequenceCheck(CheckCues);
    return loader;
}

/// A copy of the shipped levels and prefabs folders in Scratch()/assets, made once, so that a
/// fuzzed file can stand where the shipped one does and name its neighbours the same way.
inline const std::filesystem::path& ScratchAssets() {
    static const std::filesystem::path assets = [] {
        const std::filesystem::path to = Scratch() / "assets";
        for (const char* folder : {"levels", "prefabs"}) {
            std::filesystem::create_directories(to / folder);
            std::filesystem::copy(ShippedAssets() / folder, to / folder,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
        }
        return to;
    }();
    return assets;
}

/// One loader for every input of a target that reads level files: GameLoader() with the shipped
/// prefab library (of the scratch copy) read. Reading a chunk file leaves the library alone; a
/// refused level list takes back what it brought, and the only prefab folder an accepted list
/// can name is the one already read.
inline LevelContentLoader& LoaderWithShippedPrefabs() {
    static LevelContentLoader loader = [] {
        LevelContentLoader l = GameLoader();
        l.LoadPrefabs(ScratchAssets() / "prefabs");
        return l;
    }();
    return loader;
}

/// Checks a refusal of `file`, a content file that may name others: the message names the file
/// it blames, which is `file` itself or one that exists (a file or folder it named, refused in
/// turn); a missing name is the naming file's fault.
inline void CheckNamingRefusal(const engine::content::ContentError& error,
                               const std::string& file) {
    CheckRefusal(error.what(), error.File());
    std::error_code ec;
    QV_FUZZ_CHECK(error.File() == file || std::filesystem::exists(error.File(), ec), error.what());
}

}  // namespace fuzz
