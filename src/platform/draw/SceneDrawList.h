// What the scene's mesh pass draws this frame, worked out without a GL: every visible
// MeshRenderer with a mesh and a material, opaque ones sorted by (program, material, mesh) and
// grouped into instanced batches, see-through ones sorted far to near and drawn one by one. The
// buffers are kept between frames, so a steady frame allocates nothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Mesh.h"

namespace engine {

class Material;
class Scene;
struct ViewInfo;

/// The GL program a material is drawn with.
enum class ProgramKind : std::uint8_t { Lit = 0, Unlit = 1, Grass = 2 };

/// One draw: `Count` instances whose model matrices are Matrices()[First, First + Count).
struct DrawBatch {
    ProgramKind Kind = ProgramKind::Lit;
    const Material* Mat = nullptr;
    /// The MeshFilter's own pointer (the cache keeps a weak reference to it).
    const MeshPtr* MeshRef = nullptr;
    int First = 0;
    int Count = 0;
};

class SceneDrawList {
public:
    SceneDrawList();

    /// Off: one batch per renderer, even where they could share one.
    void SetBatching(bool batching) { _batching = batching; }
    bool Batching() const { return _batching; }

    /// Walks the scene; the previous frame's lists are replaced.
    void Build(const Scene& scene, const ViewInfo& view);

    std::span<const DrawBatch> Opaque() const { return _opaque; }
    /// One instance each, farthest first.
    std::span<const DrawBatch> Transparent() const { return _transparent; }
    std::span<const glm::mat4> Matrices() const { return _matrices; }
    /// Per instance, beside Matrices(): the grass bend (GrassBend) of the Grass batches' blades,
    /// zero for every other instance.
    std::span<const glm::vec4> Bends() const { return _bends; }
    /// Renderers drawn (opaque and transparent).
    int ItemCount() const { return static_cast<int>(_items.size()); }

    /// See-through: colour alpha below 1, or a shader named "...Transparent...".
    static bool IsTransparent(const Material& material);
    /// Unlit for shaders named "Unlit..." and for see-through materials (the fans and cones),
    /// Grass for the opaque materials of the shader "Grass".
    static ProgramKind KindOf(const Material& material);

private:
    struct Item {
        glm::mat4 Model{1.0f};
        const Material* Mat = nullptr;
        const MeshPtr* MeshRef = nullptr;
        float Depth = 0.0f;
        ProgramKind Kind = ProgramKind::Lit;
        bool Transparent = false;
    };

    bool _batching = true;
    std::vector<Item> _items;
    std::vector<std::uint32_t> _order;
    std::vector<DrawBatch> _opaque;
    std::vector<DrawBatch> _transparent;
    std::vector<glm::mat4> _matrices;
    std::vector<glm::vec4> _bends;
};

}  // namespace engine
