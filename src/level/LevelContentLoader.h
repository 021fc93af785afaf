// Reads the authored level content (assets/levels/*.json): chunk templates described as object
// trees, built into prefabs, and the level list with its chunk set; and the prefab library
// (assets/prefabs/*.json: enemies, bullets, hazards, pickups) that chunk objects place by name. A
// bad file gives one engine::content::ContentError naming the file, the place and the fault;
// nothing half-loaded is returned. The format is described in docs/content.md.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "level/LevelChunkTemplate.h"
#include "level/LevelDataSet.h"
#include "platform/core/Prefab.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/PrimitiveMeshes.h"

namespace engine {
class FeedbackSequence;
}
namespace engine::content {
class Node;
}

namespace level_content {
struct ObjectDesc;
}

class LevelContentLoader {
public:
    /// The mesh name of a renderer whose mesh its owner builds at run time (vision cones, fans).
    static constexpr const char* RuntimeMesh = "Runtime";

    /// The material for a name used by a mesh renderer; nullptr means the name is unknown.
    using MaterialResolver = std::function<engine::MaterialPtr(const std::string& name)>;

    /// Materials of the shader "Standard" (colour and main texture), one per name, shared by
    /// every template of this loader that names it.
    LevelContentLoader();
    explicit LevelContentLoader(MaterialResolver materials);
    ~LevelContentLoader();

    /// Adds every prefab file (*.json, in name order) of `folder` to this loader's library;
    /// chunks read later may place them by name. A folder already read adds nothing; a bad file
    /// leaves the library unchanged.
    void LoadPrefabs(const std::filesystem::path& folder);
    /// A fresh template of a library prefab, or nullopt when there is none of that name.
    std::optional<engine::Prefab> FindPrefab(const std::string& name) const;
    /// The library's prefab names, sorted.
    std::vector<std::string> PrefabNames() const;

    /// The level list in `levelsFile` with the prefab folder it names (added to the library
    /// first), the templates it defines and its chunk set file.
    std::shared_ptr<const KOZ::PrototypeTemplate::LevelDataSet> LoadLevelDataSet(
        const std::filesystem::path& levelsFile);
    /// The templates of one chunk file, in file order.
    std::vector<KOZ::PrototypeTemplate::LevelChunkTemplatePtr> LoadChunkFile(
        const std::filesystem::path& chunkFile);

    /// Called with every feedback sequence read, and its file, before anything uses it; it throws
    /// to refuse the sequence (the game checks that each sound cue names a sound).
    using SequenceCheck =
        std::function<void(const engine::FeedbackSequence&, const std::filesystem::path& file)>;
    void SetSequenceCheck(SequenceCheck check) { _sequenceCheck = std::move(check); }
    const SequenceCheck& GetSequenceCheck() const { return _sequenceCheck; }

    /// Built-in meshes a renderer may name (engine::PrimitiveMeshes::Names(): "Cube", "Plane",
    /// "Sphere", "Cylinder", "Capsule", "Blade"), shared by every template of this loader. nullptr
    /// for any other name.
    engine::MeshPtr BuiltInMesh(const std::string& name);

private:
    struct PrefabStore;
    using PrefabLookup = std::function<std::shared_ptr<const level_content::ObjectDesc>(
        const engine::content::Node& at, const std::string& name)>;
    PrefabLookup Library() const;
    std::shared_ptr<const KOZ::PrototypeTemplate::LevelDataSet> ReadLevelDataSet(
        const std::filesystem::path& levelsFile);

    MaterialResolver _materials;
    SequenceCheck _sequenceCheck;
    std::shared_ptr<PrefabStore> _prefabStore;
    engine::PrimitiveMeshes _meshes;
};
