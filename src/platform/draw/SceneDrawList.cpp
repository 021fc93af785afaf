/*
 * Collects the scene's visible meshes and turns them into ordered draw batches with one matrix and
 * one grass bend per instance. Build gathers items, sorts an index list with opaque ones first,
 * writes matrices in that order and merges neighbouring opaque items into batches. Each batch
 * refers to its instances by position in _matrices, and _bends runs parallel to it. Batches hold
 * pointers to materials and mesh references, so those must outlive the use of the list.
 */
#include "platform/draw/SceneDrawList.h"

#include <algorithm>
#include <tuple>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/draw/GrassBend.h"
#include "platform/draw/ViewInfo.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"

namespace engine {

SceneDrawList::SceneDrawList() {
    // Room for a typical start only; larger scenes still fit, as the vectors grow.
    constexpr std::size_t Room = 256;
    _items.reserve(Room);
    _order.reserve(Room);
    _opaque.reserve(Room);
    _transparent.reserve(Room);
    _matrices.reserve(Room);
    _bends.reserve(Room);
}

bool SceneDrawList::IsTransparent(const Material& material) {
    return material.Color().a < 1.0f ||
           material.GetShader().Name().find("Transparent") != std::string::npos;
}

ProgramKind SceneDrawList::KindOf(const Material& material) {
    // Transparency is tested before the grass name, so a grass material with alpha below 1 is
    // drawn as Unlit and gets no bend.
    if (material.GetShader().Name().starts_with("Unlit") || IsTransparent(material))
        return ProgramKind::Unlit;
    if (material.GetShader().Name() == GrassBend::ShaderName)
        return ProgramKind::Grass;
    return ProgramKind::Lit;
}

void SceneDrawList::Build(const Scene& scene, const ViewInfo& view) {
    _items.clear();
    scene.ForEachObject([&](const GameObject& object) {
        if (!object.ActiveInHierarchy())
            return;
        const auto* renderer = object.GetComponent<MeshRenderer>();
        if (renderer == nullptr || !renderer->IsVisible() || renderer->MaterialCount() == 0)
            return;
        const auto* filter = object.GetComponent<MeshFilter>();
        if (filter == nullptr || filter->GetMesh() == nullptr)
            return;
        const Mesh& mesh = *filter->GetMesh();
        // Only the renderer's first material is used, for the whole mesh.
        const Material* material = renderer->SharedMaterials().front().get();
        if (material == nullptr || mesh.Triangles().empty())
            return;
        Item item;
        item.Model = object.GetTransform().LocalToWorldMatrix();
        item.Mat = material;
        item.MeshRef = &filter->GetMesh();
        item.Transparent = IsTransparent(*material);
        item.Kind = KindOf(*material);
        const glm::vec4 centre = item.Model * glm::vec4(mesh.GetBounds().Center, 1.0f);
        // View-space z of the bounds' centre, one value for the whole object; only the transparent
        // sort reads it.
        item.Depth = (view.View * centre).z;
        _items.push_back(item);
    });

    _order.clear();
    for (std::uint32_t i = 0; i < _items.size(); ++i)
        _order.push_back(i);
    // Partitioning may shuffle the indices within each part, which does no harm because both sorts
    // below end with the index as a key.
    const auto opaqueEnd = std::partition(_order.begin(), _order.end(),
                                          [&](std::uint32_t i) { return !_items[i].Transparent; });
    // The index breaks ties, so equal keys keep scene order and a replay draws the same.
    std::sort(_order.begin(), opaqueEnd, [&](std::uint32_t a, std::uint32_t b) {
        const Item& x = _items[a];
        const Item& y = _items[b];
        const Mesh* xm = x.MeshRef->get();
        const Mesh* ym = y.MeshRef->get();
        // Sorting by kind, material and mesh puts items that can share a batch next to each other,
        // which the merge below relies on as it looks only at the last batch.
        return std::tie(x.Kind, x.Mat, xm, a) < std::tie(y.Kind, y.Mat, ym, b);
    });
    std::sort(opaqueEnd, _order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const float da = _items[a].Depth;
        const float db = _items[b].Depth;
        // Transparent items run from the largest view-space z down, without regard to material,
        // since blending depends on the order.
        return da != db ? da > db : a < b;
    });

    _matrices.clear();
    _opaque.clear();
    _transparent.clear();
    for (auto it = _order.begin(); it != _order.end(); ++it) {
        const Item& item = _items[*it];
        // Matrices are added in draw order, so a batch's instances lie side by side. Opaque items
        // with meshes A, A, B and one material give matrices 0 to 2 and two batches: first 0 with
        // count 2, first 2 with count 1.
        const int index = static_cast<int>(_matrices.size());
        _matrices.push_back(item.Model);
        if (item.Transparent) {
            // Each transparent item stays a batch of one, which keeps the depth order intact.
            _transparent.push_back({item.Kind, item.Mat, item.MeshRef, index, 1});
            continue;
        }
        if (_batching && !_opaque.empty()) {
            DrawBatch& last = _opaque.back();
            if (last.Kind == item.Kind && last.Mat == item.Mat &&
                last.MeshRef->get() == item.MeshRef->get()) {
                // The matrix was already added above, so raising the count is enough to include
                // this instance.
                ++last.Count;
                continue;
            }
        }
        _opaque.push_back({item.Kind, item.Mat, item.MeshRef, index, 1});
    }

    // Bent once per frame here, so the vertex shader only adds the offset to upper vertices.
    _bends.assign(_matrices.size(), glm::vec4(0.0f));
    const std::span<const glm::vec4> effectors = GrassBend::Effectors();
    // Without effectors the zeros just assigned stand, and blades remain upright.
    if (effectors.empty())
        return;
    for (const DrawBatch& batch : _opaque) {
        if (batch.Kind != ProgramKind::Grass)
            continue;
        const auto first = static_cast<std::size_t>(batch.First);
        const auto count = static_cast<std::size_t>(batch.Count);
        // Both spans cover the same range, so bend i belongs to matrix i. The settings are read
        // once per batch, as all its instances share one material.
        GrassBend::Apply(std::span<const glm::mat4>(_matrices).subspan(first, count), effectors,
                         GrassBend::SettingsOf(*batch.Mat),
                         std::span<glm::vec4>(_bends).subspan(first, count));
    }
}

}  // namespace engine
