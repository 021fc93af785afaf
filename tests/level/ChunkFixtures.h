// Chunk templates built in code for the level tests: a root with a LevelChunk, a start tile and
// an end tile (each with a point child), and optionally a ground with an arrow strip.
#pragma once

#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "level/LevelChunk.h"
#include "level/LevelChunkTemplate.h"
#include "level/LevelGround.h"
#include "level/LevelTile.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"

namespace leveltest {

// Turns a plain description of a chunk into a template whose builder lambda creates the child
// objects in the scene of whatever root it is given. MakeChunk does the work: it captures the
// description by value, sets the root's placement, and works out the end tile's world position on
// the side, so the template knows it without a built copy. StraightChunk fills in a description
// for the simplest case. StartPointOf and EndPointOf read from the other end, taking an
// instantiated copy and reaching its points through LevelChunk.
struct ChunkShape {
    std::string Name = "Chunk";
    int Difficulty = 0;
    glm::vec3 RootPosition{0.0f};
    glm::vec3 RootEuler{0.0f};
    glm::vec3 StartTile{0.0f};
    glm::vec3 EndTile{0.0f, 0.0f, 10.0f};
    glm::vec3 EndPointEuler{0.0f};
    /// > 0: a ground "Ground" with local z scale of this length and an arrow strip "Arrows".
    float GroundLength = 0.0f;
    // Used only when GroundLength is above 0, since no arrow strip is built otherwise.
    engine::MaterialPtr ArrowsMaterial;
    // When false, the root gets no LevelChunk, so StartPointOf and EndPointOf cannot be used on a
    // copy.
    bool WithLevelChunk = true;
};

inline engine::MaterialPtr PlainMaterial(const std::string& name) {
    // The shader is made once and shared, while each call returns a material of its own, so
    // changing one material leaves the others alone.
    static const auto shader = std::make_shared<const engine::Shader>(
        "Standard", std::vector<engine::ShaderProperty>{
                        engine::ShaderProperty::Texture(engine::Material::MainTextureProperty)});
    return std::make_shared<engine::Material>(name, shader);
}

inline KOZ::PrototypeTemplate::LevelChunkTemplatePtr MakeChunk(const ChunkShape& shape) {
    using namespace KOZ::PrototypeTemplate;
    engine::Placement placement;
    placement.Position = shape.RootPosition;
    placement.Rotation = engine::EulerToQuat(shape.RootEuler);
    // The lambda holds its own copy of shape, because it can run after the caller's description is
    // gone.
    engine::Prefab prefab(
        shape.Name,
        [shape](engine::GameObject& root) {
            engine::Scene& scene = root.GetScene();
            engine::GameObject& start = scene.CreateGameObject("Start", &root.GetTransform());
            start.GetTransform().SetLocalPosition(shape.StartTile);
            engine::GameObject& startPoint = scene.CreateGameObject("Point", &start.GetTransform());
            start.AddComponent<LevelStartTile>().SetStartPoint(&startPoint.GetTransform());

            engine::GameObject& end = scene.CreateGameObject("End", &root.GetTransform());
            end.GetTransform().SetLocalPosition(shape.EndTile);
            engine::GameObject& endPoint = scene.CreateGameObject("Point", &end.GetTransform());
            endPoint.GetTransform().SetLocalEulerAngles(shape.EndPointEuler);
            end.AddComponent<LevelEndTile>().SetEndPoint(&endPoint.GetTransform());

            if (shape.GroundLength > 0.0f) {
                engine::GameObject& ground = scene.CreateGameObject("Ground", &root.GetTransform());
                // Half the length forward: a ground of length 40 sits at z 20, so geometry one
                // unit deep and centred on its origin covers z 0 to 40.
                ground.GetTransform().SetLocalPosition({0.0f, 0.0f, shape.GroundLength / 2.0f});
                ground.GetTransform().SetLocalScale({8.0f, 1.0f, shape.GroundLength});
                engine::GameObject& arrows =
                    scene.CreateGameObject("Arrows", &ground.GetTransform());
                auto& renderer = arrows.AddComponent<engine::MeshRenderer>();
                renderer.SetSharedMaterial(shape.ArrowsMaterial);
                ground.AddComponent<LevelGround>().SetArrowsRenderer(&renderer);
            }
            if (shape.WithLevelChunk) {
                auto& chunk = root.AddComponent<LevelChunk>();
                chunk.SetDifficulty(shape.Difficulty);
                // Called last, once the tiles and the ground exist, as nothing here hands them to
                // the chunk directly.
                chunk.Reset();
            }
        },
        placement);
    // Repeats what the hierarchy does to the End object: an unrotated root at (1, 0, 5) with the
    // default end tile gives (1, 0, 15).
    const glm::vec3 endTile = shape.RootPosition + placement.Rotation * shape.EndTile;
    return std::make_shared<const LevelChunkTemplate>(std::move(prefab), shape.Difficulty, endTile);
}

/// A straight chunk of a given length along z.
inline KOZ::PrototypeTemplate::LevelChunkTemplatePtr StraightChunk(const std::string& name,
                                                                   float length,
                                                                   int difficulty = 0) {
    ChunkShape shape;
    shape.Name = name;
    shape.Difficulty = difficulty;
    shape.EndTile = {0.0f, 0.0f, length};
    return MakeChunk(shape);
}

/// Start point (world) of a chunk copy.
inline glm::vec3 StartPointOf(const engine::GameObject& copy) {
    // Each link is dereferenced at once, so the copy needs a LevelChunk, a start tile and its
    // point.
    return copy.GetComponent<KOZ::PrototypeTemplate::LevelChunk>()
        ->StartTile()
        ->StartPoint()
        ->Position();
}

inline const engine::Transform& EndPointOf(const engine::GameObject& copy) {
    // The reference is to the copy's live transform and is valid only as long as the copy exists.
    return *copy.GetComponent<KOZ::PrototypeTemplate::LevelChunk>()->EndTile()->EndPoint();
}

}  // namespace leveltest
