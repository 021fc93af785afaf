// The mesh pass's draw list: which renderers are drawn, how opaque ones group into instanced
// batches, and the far-to-near order of the see-through ones.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/draw/SceneDrawList.h"
#include "platform/draw/ViewInfo.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/Renderer.h"
#include "support/TestWorld.h"

namespace {

using engine::DrawBatch;
using engine::ProgramKind;

// Each call makes a new shader and a new material, so two calls never share a pointer even with
// equal arguments. Tests that want one batch must reuse the same material.
engine::MaterialPtr MakeMaterial(const std::string& shaderName, const glm::vec4& colour) {
    auto shader = std::make_shared<engine::Shader>(
        shaderName, std::vector<engine::ShaderProperty>{engine::ShaderProperty::Color("_Color")});
    auto material = std::make_shared<engine::Material>(shaderName, shader);
    material->SetColor(colour);
    return material;
}

// GoogleTest builds this fixture anew for each test, so the world and the draw list start empty.
// Tests place models, call Build and then read the batches, whose First and Count select a run of
// Matrices().
class SceneDrawListTest : public ::testing::Test {
protected:
    // The eye sits at z = -10 and the view is taken once here, so moving the camera later would
    // not change _view. The far-to-near test counts on this position.
    SceneDrawListTest() {
        engine::GameObject& eye = Scene().CreateGameObject("Camera");
        eye.GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
        _view = engine::ViewInfo::Of(eye.AddComponent<engine::Camera>(), 1.0f);
    }

    engine::Scene& Scene() { return _world.GetScene(); }

    // Mesh and material may be null, which the skipping test uses. The object is returned so that
    // a test can switch it off or reparent it.
    engine::GameObject& Model(const engine::MeshPtr& mesh, const engine::MaterialPtr& material,
                              const glm::vec3& position = glm::vec3(0.0f)) {
        engine::GameObject& object = Scene().CreateGameObject("Model");
        object.GetTransform().SetPosition(position);
        object.AddComponent<engine::MeshFilter>().SetMesh(mesh);
        object.AddComponent<engine::MeshRenderer>().SetSharedMaterial(material);
        return object;
    }

    // The list is a snapshot: scene changes show up only after another call.
    void Build() { _list.Build(Scene(), _view); }

    engine::testing::World _world;
    engine::ViewInfo _view;
    engine::SceneDrawList _list;
    engine::MeshPtr _cube = engine::PrimitiveMeshes::MakeBox();
    engine::MeshPtr _sphere = engine::PrimitiveMeshes::MakeSphere();
    engine::MaterialPtr _red = MakeMaterial("Standard", {1, 0, 0, 1});
    engine::MaterialPtr _blue = MakeMaterial("Standard", {0, 0, 1, 1});
};

TEST_F(SceneDrawListTest, RenderersSharingMeshAndMaterialBecomeOneBatch) {
    Model(_cube, _red, {-1, 0, 0});
    // The sphere stands between the two cubes, so merging only neighbours in creation order would
    // not give the expected two batches.
    Model(_sphere, _red);
    Model(_cube, _red, {1, 0, 0});
    Build();

    ASSERT_EQ(_list.Opaque().size(), 2u);
    int cubes = 0;
    for (const DrawBatch& batch : _list.Opaque()) {
        // Batches are told apart by mesh identity, because this test does not fix their order.
        if (batch.MeshRef->get() == _cube.get()) {
            ++cubes;
            EXPECT_EQ(batch.Count, 2);
            // Its instances' matrices are the two cubes' placements.
            const auto first = _list.Matrices()[static_cast<std::size_t>(batch.First)];
            // A batch's matrices lie side by side from First, so its second instance is at First +
            // 1.
            const auto second = _list.Matrices()[static_cast<std::size_t>(batch.First) + 1];
            // Column 3 of a glm matrix holds the translation. Finding -1 before 1 also shows that
            // creation order is kept within the batch.
            EXPECT_EQ(first[3].x, -1.0f);
            EXPECT_EQ(second[3].x, 1.0f);
        } else {
            EXPECT_EQ(batch.Count, 1);
        }
    }
    // Without this count, a list with no cube batch would skip the checks inside the branch
    // unnoticed.
    EXPECT_EQ(cubes, 1);
    EXPECT_TRUE(_list.Transparent().empty());
    // Items are renderers, not batches: 2 cubes + 1 sphere = 3.
    EXPECT_EQ(_list.ItemCount(), 3);
}

TEST_F(SceneDrawListTest, DifferentMaterialsOrProgramsAreSeparateBatches) {
    Model(_cube, _red);
    Model(_cube, _blue);
    // The colour equals that of _red, but the material and the program differ, so it may not join
    // that batch.
    Model(_cube, MakeMaterial("Unlit/Color", {1, 0, 0, 1}));
    Model(_cube, _red);
    Build();

    ASSERT_EQ(_list.Opaque().size(), 3u);
    int instances = 0;
    for (const DrawBatch& batch : _list.Opaque())
        instances += batch.Count;
    // 2 + 1 + 1 = 4, so grouping neither loses nor repeats a renderer.
    EXPECT_EQ(instances, 4);
    // Sorted by program first: the lit batches, then the unlit one.
    EXPECT_EQ(_list.Opaque()[0].Kind, ProgramKind::Lit);
    EXPECT_EQ(_list.Opaque()[1].Kind, ProgramKind::Lit);
    EXPECT_EQ(_list.Opaque()[2].Kind, ProgramKind::Unlit);
}

TEST_F(SceneDrawListTest, TransparentItemsComeFarthestFirstOneByOne) {
    auto glass = MakeMaterial("Standard", {1, 1, 1, 0.5f});
    // Its alpha is 1, so the shader is what makes it see-through; glass gets there by its alpha of
    // 0.5.
    auto fan = MakeMaterial("Custom/Transparent", {1, 1, 0, 1});
    // The depths 2, 8, -3 are in neither rising nor falling order, so creation order cannot pass
    // for a sort.
    Model(_cube, glass, {0, 0, 2});
    Model(_cube, fan, {0, 0, 8});
    Model(_cube, glass, {0, 0, -3});
    Model(_cube, _red);
    Build();

    ASSERT_EQ(_list.Transparent().size(), 3u);
    std::vector<float> z;
    for (const DrawBatch& batch : _list.Transparent()) {
        EXPECT_EQ(batch.Count, 1);
        // Glass uses the "Standard" shader, which is lit when opaque, yet as a see-through item it
        // is drawn unlit.
        EXPECT_EQ(batch.Kind, ProgramKind::Unlit);
        z.push_back(_list.Matrices()[static_cast<std::size_t>(batch.First)][3].z);
    }
    // From the eye at z = -10 the distances are 18, 12 and 7.
    EXPECT_EQ(z, (std::vector<float>{8.0f, 2.0f, -3.0f}));
    EXPECT_EQ(_list.Opaque().size(), 1u);
}

TEST_F(SceneDrawListTest, BatchingOffGivesOneBatchPerRenderer) {
    for (int i = 0; i < 4; ++i)
        Model(_cube, _red, {static_cast<float>(i), 0, 0});
    // Grouping happens in Build, so the switch has to be set before it.
    _list.SetBatching(false);
    Build();

    ASSERT_EQ(_list.Opaque().size(), 4u);
    for (const DrawBatch& batch : _list.Opaque())
        EXPECT_EQ(batch.Count, 1);
}

TEST_F(SceneDrawListTest, SkipsWhatCannotOrMustNotBeDrawn) {
    Model(_cube, _red);
    Model(_cube, _red).SetActive(false);
    // Here the object stays active and only its renderer is off.
    Model(_cube, _red).GetComponent<engine::MeshRenderer>()->SetEnabled(false);
    // A child of an inactive parent.
    engine::GameObject& parent = Scene().CreateGameObject("Parent");
    engine::GameObject& child = Model(_cube, _red);
    // The child itself stays active; only its parent is switched off below.
    child.GetTransform().SetParent(&parent.GetTransform());
    parent.SetActive(false);
    Model(nullptr, _red);
    // This mesh exists but was given no geometry, unlike the null one above.
    Model(std::make_shared<engine::Mesh>("Empty"), _red);
    Model(_cube, nullptr);
    engine::GameObject& noFilter = Scene().CreateGameObject("NoFilter");
    noFilter.AddComponent<engine::MeshRenderer>().SetSharedMaterial(_red);
    Build();

    EXPECT_EQ(_list.ItemCount(), 1);
    ASSERT_EQ(_list.Opaque().size(), 1u);
    EXPECT_EQ(_list.Opaque()[0].Count, 1);
}

TEST_F(SceneDrawListTest, ChildrenDrawAtTheirWorldPlacement) {
    engine::GameObject& parent = Scene().CreateGameObject("Parent");
    parent.GetTransform().SetPosition({5, 0, 0});
    parent.GetTransform().SetLocalScale(glm::vec3(2.0f));
    engine::GameObject& child = Model(_cube, _red);
    // With false the child keeps its local scale of 1 and so takes on the parent's scale of 2,
    // which the last check relies on.
    child.GetTransform().SetParent(&parent.GetTransform(), false);
    child.GetTransform().SetLocalPosition({1, 0, 0});
    Build();

    ASSERT_EQ(_list.Matrices().size(), 1u);
    const glm::mat4& m = _list.Matrices()[0];
    // The parent's scale applies to the child's offset: 5 + 2 * 1 = 7.
    EXPECT_FLOAT_EQ(m[3].x, 7.0f);
    EXPECT_FLOAT_EQ(m[0].x, 2.0f);
}

TEST_F(SceneDrawListTest, EachBuildReplacesTheLastFrame) {
    engine::GameObject& a = Model(_cube, _red);
    Model(_cube, _red);
    Build();
    ASSERT_EQ(_list.Opaque()[0].Count, 2);
    a.SetActive(false);
    Build();

    ASSERT_EQ(_list.Opaque().size(), 1u);
    EXPECT_EQ(_list.Opaque()[0].Count, 1);
    // Had the first frame's matrices been kept, there would be 2 + 1 = 3.
    EXPECT_EQ(_list.Matrices().size(), 1u);
}

}  // namespace
