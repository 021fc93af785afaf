/*
 * Checks where a material's values come from and who shares them. A Material falls back to its
 * Shader's defaults until a property is set. A renderer hands out the shared material until
 * GetMaterial gives it a copy of its own, after which edits to one no longer reach the other.
 * Shader globals live outside any material, in static state that has to be reset between tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/StaticState.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "support/TestWorld.h"

using engine::Material;
using engine::MaterialPtr;
using engine::MeshRenderer;
using engine::Shader;
using engine::ShaderProperty;
using engine::ShaderPropertyType;

namespace {

// Property order matters to the tests: Range is at index 2, the last index is 4, and the two
// textures are separated by other types to show that listing keeps shader order.
std::shared_ptr<const Shader> LitShader() {
    return std::make_shared<Shader>("Game/Lit",
                                    std::vector<ShaderProperty>{
                                        ShaderProperty::Color("_Color", {1, 1, 1, 1}),
                                        ShaderProperty::Texture("_MainTex"),
                                        ShaderProperty::Range("_Glossiness", 0.0f, 1.0f, 0.5f),
                                        ShaderProperty::Vector("_Wind", {0, 0, 1, 0}),
                                        ShaderProperty::Texture("_Mask"),
                                    });
}

// Both renderers start on the same material object, so a leak from one to the other shows up at
// once.
class RendererMaterials : public ::testing::Test {
protected:
    engine::testing::World world;
    MaterialPtr shared = std::make_shared<Material>("Enemy", LitShader());
    MeshRenderer& first = world.GetScene().CreateGameObject("A").AddComponent<MeshRenderer>();
    MeshRenderer& second = world.GetScene().CreateGameObject("B").AddComponent<MeshRenderer>();

    void SetUp() override {
        first.SetSharedMaterial(shared);
        second.SetSharedMaterial(shared);
    }
};

}  // namespace

TEST(Material, ReadsShaderDefaultsUntilSetAndListsTexturePropertiesInShaderOrder) {
    Material m("Ground", LitShader());
    EXPECT_EQ(m.GetColor("_Color"), glm::vec4(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.5f);
    EXPECT_EQ(m.GetVector("_Wind"), glm::vec4(0, 0, 1, 0));
    // A property that is neither declared nor set reads as zero instead of throwing.
    EXPECT_EQ(m.GetColor("_Missing"), glm::vec4(0.0f));
    EXPECT_EQ(m.GetTexture("_MainTex"), nullptr);

    m.SetFloat("_Glossiness", 0.1f);
    auto tex = engine::Texture::Solid("white", {1, 1, 1, 1});
    // The shader does not declare _Extra, yet the material stores it and lists it after the
    // declared textures.
    m.SetTexture("_Extra", tex);
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.1f);
    EXPECT_EQ(m.GetTexture("_Extra"), tex);
    EXPECT_EQ(m.GetTexturePropertyNames(),
              (std::vector<std::string>{"_MainTex", "_Mask", "_Extra"}));
    EXPECT_EQ(m.GetShader().GetPropertyType(2), ShaderPropertyType::Range);
    EXPECT_THROW(m.GetShader().GetPropertyName(5), std::out_of_range);
    EXPECT_THROW(Material("NoShader", nullptr), std::invalid_argument);
}

TEST_F(RendererMaterials, OwnInstanceIsMadeOnceAndLeavesTheSharedMaterialAlone) {
    MaterialPtr own = first.GetMaterial();
    own->SetColor({1, 0, 0, 1});

    EXPECT_NE(own, shared);
    EXPECT_TRUE(own->IsInstance());
    EXPECT_EQ(own->Name(), "Enemy");  // lookups by asset name still find it
    EXPECT_EQ(first.GetMaterial(), own);
    // The copy replaces the shared material in the renderer's slot, so both getters now return it.
    EXPECT_EQ(first.SharedMaterial(), own);
    EXPECT_EQ(shared->Color(), glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(second.SharedMaterial(), shared);
    EXPECT_EQ(second.SharedMaterial()->Color(), glm::vec4(1, 1, 1, 1));
}

TEST_F(RendererMaterials, ChangingTheSharedMaterialReachesEveryRendererWithoutAnInstance) {
    // Called for its side effect: first gets its own copy and no longer follows the shared
    // material, so it stays white below while second turns blue.
    first.GetMaterial();
    shared->SetColor({0, 0, 1, 1});
    EXPECT_EQ(second.SharedMaterial()->Color(), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(first.SharedMaterial()->Color(), glm::vec4(1, 1, 1, 1));
}

TEST_F(RendererMaterials, AssigningAMaterialBackKeepsItAndANewSharedOneIsCopiedAgain) {
    MaterialPtr own = first.GetMaterial();
    auto dead = std::make_shared<Material>("Dead", LitShader());

    first.SetSharedMaterials({dead, dead});
    EXPECT_EQ(first.MaterialCount(), 2u);
    EXPECT_EQ(first.SharedMaterials()[1], dead);

    // Replaces slot 0 only; slot 1 still holds dead. Since own is already this renderer's
    // instance, GetMaterial returns it without another copy.
    first.SetMaterial(own);  // back to the instance taken at initialisation
    EXPECT_EQ(first.GetMaterial(), own);

    const auto& all = first.GetMaterials();
    ASSERT_EQ(all.size(), 2u);
    // GetMaterials copies the slots that are still shared, here slot 1, and the copy keeps the
    // name Dead.
    EXPECT_NE(all[1], dead);
    EXPECT_EQ(all[1]->Name(), "Dead");
    EXPECT_EQ(dead->Color(), glm::vec4(1, 1, 1, 1));
}

TEST(ShaderGlobals, VectorArrayKeepsItsStorageAcrossUpdatesOfTheSameLength) {
    engine::testing::World world;  // resets global state around the test
    std::vector<glm::vec4> positions{{1, 0, 0, 0}, {2, 0, 0, 0}};
    Shader::SetGlobalVectorArray("_Positions", positions);
    // Remembers the address of the stored array, to be compared after the update.
    const glm::vec4* storage = Shader::GetGlobalVectorArray("_Positions").data();

    positions[1] = {3, 0, 5, 0};
    Shader::SetGlobalVectorArray("_Positions", positions);
    // A float under a similar name must not disturb the array.
    Shader::SetGlobalFloat("_PositionArray", 2.0f);

    const auto read = Shader::GetGlobalVectorArray("_Positions");
    ASSERT_EQ(read.size(), 2u);
    // The same address means the second update wrote into the existing storage, and that the
    // getter gives a view of it, not a copy.
    EXPECT_EQ(read.data(), storage);
    EXPECT_EQ(read[1], glm::vec4(3, 0, 5, 0));
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_PositionArray"), 2.0f);

    engine::StaticState::ResetSceneState();
    // The reset empties the array, so views taken earlier should not be read after it.
    EXPECT_TRUE(Shader::GetGlobalVectorArray("_Positions").empty());
}
