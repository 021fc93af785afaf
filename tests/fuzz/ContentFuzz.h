// What the authored-content targets share: the shipped assets, the sound bank and the material
// table as GameContent::Load builds them, and a scratch copy of the assets for files that name
// other files.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "level/LevelContentLoader.h"
#include "platform/animation/FeedbackSequence.h"
#include "platform/audio/SoundBank.h"
#include "platform/json/Content.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialTable.h"
#include "platform/render/Shader.h"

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

/// A fresh material table as the game starts it: the grass material (its own shader) is in it
/// before any file names a material.
inline LevelContentLoader::MaterialResolver GameMaterials() {
    static const engine::ShaderPtr grass = std::make_shared<const engine::Shader>(
        "Grass", std::vector<engine::ShaderProperty>{
                     engine::ShaderProperty::Color("_Color"),
                     engine::ShaderProperty::Color("_TipColor"),
                     engine::ShaderProperty::Float("_BendRadius", 3.0f),
                     engine::ShaderProperty::Float("_BendStrength", 0.8f),
                 });
    auto table = std::make_shared<engine::MaterialTable>();
    table->Add(std::make_shared<engine::Material>("Grass", grass));
    return engine::MaterialTable::Resolver(table);
}

/// A loader set up as GameContent::Load sets it up, before it reads anything.
inline LevelContentLoader GameLoader() {
    LevelContentLoader loader(GameMaterials());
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
