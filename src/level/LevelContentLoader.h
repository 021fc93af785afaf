// Reads the authored level content (assets/levels/*.json): chunk templates described as object
// trees, built into prefabs, and the level list with its chunk set. A bad file gives one
// engine::content::ContentError naming the file, the place and the fault; nothing half-loaded
// is returned. The format is described in docs/content.md.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "level/LevelChunkTemplate.h"
#include "level/LevelDataSet.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/PrimitiveMeshes.h"

class LevelContentLoader {
public:
    /// The material for a name used by a mesh renderer; nullptr means the name is unknown.
    using MaterialResolver = std::function<engine::MaterialPtr(const std::string& name)>;

    /// Materials of the shader "Standard" (colour and main texture), one per name, shared by
    /// every template of this loader that names it.
    LevelContentLoader();
    explicit LevelContentLoader(MaterialResolver materials);

    /// The level list in `levelsFile` with the templates it defines and its chunk set file.
    std::shared_ptr<const KOZ::PrototypeTemplate::LevelDataSet> LoadLevelDataSet(
        const std::filesystem::path& levelsFile);
    /// The templates of one chunk file, in file order.
    std::vector<KOZ::PrototypeTemplate::LevelChunkTemplatePtr> LoadChunkFile(
        const std::filesystem::path& chunkFile);

    /// Built-in meshes a renderer may name (engine::PrimitiveMeshes::Names(): "Cube", "Plane",
    /// "Sphere", "Cylinder", "Capsule"), shared by every template of this loader. nullptr for
    /// any other name.
    engine::MeshPtr BuiltInMesh(const std::string& name);

private:
    MaterialResolver _materials;
    engine::PrimitiveMeshes _meshes;
};
