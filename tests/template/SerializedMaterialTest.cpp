/*
 * Tests a copy of a material's values, looked up by property name, that can be captured, edited
 * and written to a material. Capturing takes colours, vectors, floats and textures in order and
 * leaves ranges out. Writing goes through the target's own properties and asks the copy for each,
 * so one the copy lacks is overwritten with a default, and a name the target lacks is not added.
 * Lookups and setters act on the first entry of a name, and a setter never creates one. The
 * fixture's material gives its properties values that differ from those defaults, so a lost value
 * shows.
 */
#include "template/SerializedMaterial.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace {

using engine::ShaderProperty;
using KOZ::PrototypeTemplate::MaterialColor;
using KOZ::PrototypeTemplate::MaterialFloat;
using KOZ::PrototypeTemplate::MaterialTexture;
using KOZ::PrototypeTemplate::MaterialVector;
using KOZ::PrototypeTemplate::SerializedMaterial;

// What a colour lookup gives for an unknown name. Its alpha is 1, unlike the all-zero default of a
// vector.
const glm::vec4 Black(0.0f, 0.0f, 0.0f, 1.0f);

/// A shader with every kind of property, two colours and a range among them.
engine::ShaderPtr MixedShader(bool withEmission = false) {
    std::vector<ShaderProperty> p{
        ShaderProperty::Color("_Color"),     ShaderProperty::Vector("_Tiling"),
        ShaderProperty::Float("_Gloss"),     ShaderProperty::Range("_Cutoff", 0.0f, 1.0f, 0.5f),
        ShaderProperty::Texture("_MainTex"), ShaderProperty::Color("_Tint")};
    // Present only on request, so a capture from the plain shader lacks it. It starts white, which
    // tells a value left alone from the black that a write without a captured entry leaves.
    if (withEmission)
        p.push_back(ShaderProperty::Color("_Emission", glm::vec4(1.0f)));
    return std::make_shared<const engine::Shader>("Mixed", std::move(p));
}

class SerializedMaterialTest : public ::testing::Test {
protected:
    // The body may use stone and moss although they are declared further down: members are
    // initialised before the constructor's body runs.
    SerializedMaterialTest() : material("Rock", MixedShader()) {
        material.SetColor("_Color", {0.1f, 0.2f, 0.3f, 1.0f});
        material.SetColor("_Tint", {0.9f, 0.8f, 0.7f, 0.5f});
        material.SetVector("_Tiling", {2.0f, 3.0f, 0.5f, -1.0f});
        material.SetFloat("_Gloss", 0.25f);
        // Neither the shader's own 0.5 nor the 0 that an unknown float reads as, so the tests can
        // tell the three apart.
        material.SetFloat("_Cutoff", 0.75f);
        material.SetTexture("_MainTex", stone);
        material.SetTexture("_Detail", moss);  // a name the shader does not declare
    }

    engine::TexturePtr stone = engine::Texture::Solid("stone", glm::vec4(0.5f));
    engine::TexturePtr moss = engine::Texture::Solid("moss", glm::vec4(0.2f));
    engine::Material material;
};

TEST_F(SerializedMaterialTest, CaptureTakesEveryKindInOrderButNoRange) {
    const SerializedMaterial captured(material);
    EXPECT_EQ(captured.ShaderName(), "Mixed");
    EXPECT_EQ(captured.AssetName(), "Rock");
    ASSERT_EQ(captured.ColorCount(), 2);
    EXPECT_EQ(captured.ColorName(0), "_Color");
    EXPECT_EQ(captured.ColorName(1), "_Tint");
    EXPECT_EQ(captured.GetColor("_Tint"), glm::vec4(0.9f, 0.8f, 0.7f, 0.5f));
    ASSERT_EQ(captured.VectorCount(), 1);
    EXPECT_EQ(captured.GetVector("_Tiling"), glm::vec4(2.0f, 3.0f, 0.5f, -1.0f));
    ASSERT_EQ(captured.FloatCount(), 1);
    EXPECT_EQ(captured.FloatName(0), "_Gloss");
    EXPECT_EQ(captured.GetFloat("_Gloss"), 0.25f);
    EXPECT_EQ(captured.GetFloat("_Cutoff"), 0.0f) << "a range is never captured";
    ASSERT_EQ(captured.TextureCount(), 2);
    EXPECT_EQ(captured.TextureName(0), "_MainTex");
    // Captured although the shader does not declare it: the texture names come from the material,
    // not from its shader alone.
    EXPECT_EQ(captured.TextureName(1), "_Detail");
    EXPECT_EQ(captured.GetTexture("_MainTex"), stone);
    EXPECT_EQ(captured.GetTexture("_Detail"), moss);
    EXPECT_FALSE(captured.IsEmpty());
    EXPECT_TRUE(SerializedMaterial().IsEmpty());
}

TEST_F(SerializedMaterialTest, ApplyWritesEveryCapturedValueBackAndLeavesTheRange) {
    const SerializedMaterial captured(material);
    // From here on the material holds other values, so the old ones can only come back out of the
    // capture, which must not follow later changes.
    material.SetColor("_Color", glm::vec4(1.0f));
    material.SetColor("_Tint", glm::vec4(0.0f));
    material.SetVector("_Tiling", glm::vec4(9.0f));
    material.SetFloat("_Gloss", 0.9f);
    material.SetFloat("_Cutoff", 0.1f);
    material.SetTexture("_MainTex", nullptr);
    material.SetTexture("_Detail", stone);

    captured.ApplyTo(material);
    EXPECT_EQ(material.GetColor("_Color"), glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(material.GetColor("_Tint"), glm::vec4(0.9f, 0.8f, 0.7f, 0.5f));
    EXPECT_EQ(material.GetVector("_Tiling"), glm::vec4(2.0f, 3.0f, 0.5f, -1.0f));
    EXPECT_EQ(material.GetFloat("_Gloss"), 0.25f);
    EXPECT_EQ(material.GetFloat("_Cutoff"), 0.1f) << "ranges are not written back";
    EXPECT_EQ(material.GetTexture("_MainTex"), stone);
    EXPECT_EQ(material.GetTexture("_Detail"), moss);
}

// The target's own shader drives the write: what the capture lacks becomes its getter's default.
TEST_F(SerializedMaterialTest, PropertiesTheCaptureLacksGetTheDefaults) {
    const SerializedMaterial captured(material);
    engine::Material target("Rock", MixedShader(true));
    target.SetColor("_Emission", glm::vec4(1.0f));
    // Setting an undeclared texture adds its name to this target. The write then asks the capture
    // for that name too, finds no entry and clears the texture.
    target.SetTexture("_Glow", moss);
    ASSERT_EQ(target.GetTexturePropertyNames().size(), 2u);  // "_MainTex", "_Glow"

    captured.ApplyTo(target);
    EXPECT_EQ(target.GetColor("_Emission"), Black);
    EXPECT_EQ(target.GetTexture("_Glow"), nullptr);
    EXPECT_EQ(target.GetTexture("_MainTex"), stone);
    EXPECT_EQ(target.GetTexture("_Detail"), nullptr) << "no texture name is added";
    EXPECT_EQ(target.GetTexturePropertyNames().size(), 2u);
}

TEST_F(SerializedMaterialTest, UnknownNamesReadAsDefaultsAndAreNeverAdded) {
    SerializedMaterial captured(material);
    EXPECT_EQ(captured.GetColor("_color"), Black) << "names are case-sensitive";
    EXPECT_EQ(captured.GetVector("_Missing"), glm::vec4(0.0f));
    EXPECT_EQ(captured.GetFloat("_Missing"), 0.0f);
    EXPECT_EQ(captured.GetTexture("_Missing"), nullptr);

    // A setter for an unknown name is dropped without an error. The values differ from the
    // defaults, so an entry added by mistake would show in the last lookup as well as in the
    // counts.
    captured.SetColor("_Missing", glm::vec4(1.0f));
    captured.SetVector("_Missing", glm::vec4(1.0f));
    captured.SetFloat("_Missing", 1.0f);
    captured.SetTexture("_Missing", moss);
    EXPECT_EQ(captured.ColorCount(), 2);
    EXPECT_EQ(captured.VectorCount(), 1);
    EXPECT_EQ(captured.FloatCount(), 1);
    EXPECT_EQ(captured.TextureCount(), 2);
    EXPECT_EQ(captured.GetColor("_Missing"), Black);

    // Names that were captured can be edited, and the edits reach the material. The null texture
    // is a real entry, so it replaces the stone texture already there.
    captured.SetColor("_Tint", {0.0f, 1.0f, 0.0f, 1.0f});
    captured.SetTexture("_MainTex", nullptr);
    captured.ApplyTo(material);
    EXPECT_EQ(material.GetColor("_Tint"), glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(material.GetTexture("_MainTex"), nullptr);
}

// Builds the record straight from lists, since duplicates are the point here. Reads and writes
// both stop at the first match: after the setters the first colour is 0.5 and the second still
// 0.2.
TEST(SerializedMaterialRecords, TwoEntriesOfOneNameActOnTheFirst) {
    SerializedMaterial m(
        "Standard", "Wall",
        {MaterialColor("_Color", glm::vec4(0.1f)), MaterialColor("_Color", glm::vec4(0.2f))},
        {MaterialFloat("_Gloss", 1.0f), MaterialFloat("_Gloss", 2.0f)},
        {MaterialTexture("_MainTex", nullptr)},
        {MaterialVector("_V", glm::vec4(3.0f)), MaterialVector("_V", glm::vec4(4.0f))});
    EXPECT_EQ(m.GetColor("_Color"), glm::vec4(0.1f));
    EXPECT_EQ(m.GetFloat("_Gloss"), 1.0f);
    EXPECT_EQ(m.GetVector("_V"), glm::vec4(3.0f));
    m.SetColor("_Color", glm::vec4(0.5f));
    m.SetFloat("_Gloss", 5.0f);
    m.SetVector("_V", glm::vec4(6.0f));
    EXPECT_EQ(m.Colors()[0].Value, glm::vec4(0.5f));
    EXPECT_EQ(m.Colors()[1].Value, glm::vec4(0.2f));
    EXPECT_EQ(m.Floats()[1].Value, 2.0f);
    EXPECT_EQ(m.Vectors()[1].Value, glm::vec4(4.0f));
}

TEST_F(SerializedMaterialTest, NamesOutsideTheListsAreOutOfRange) {
    const SerializedMaterial m(material);
    struct Case {
        const char* Kind;
        const std::string& (SerializedMaterial::*Name)(int) const;
        // How many entries of the kind the fixture's capture holds. The valid indices are 0 to
        // Count - 1, so the loop tries the nearest wrong index on either side and the last right
        // one.
        int Count;
    };
    const Case cases[] = {{"colour", &SerializedMaterial::ColorName, 2},
                          {"float", &SerializedMaterial::FloatName, 1},
                          {"texture", &SerializedMaterial::TextureName, 2},
                          {"vector", &SerializedMaterial::VectorName, 1}};
    for (const Case& c : cases) {
        // The brackets around the member pointer are needed, because a call binds more tightly
        // than the .* operator.
        EXPECT_THROW((m.*c.Name)(-1), std::out_of_range) << c.Kind;
        EXPECT_THROW((m.*c.Name)(c.Count), std::out_of_range) << c.Kind;
        EXPECT_NO_THROW((m.*c.Name)(c.Count - 1)) << c.Kind;
    }
    // With empty lists even the first index is outside.
    EXPECT_THROW(SerializedMaterial().TextureName(0), std::out_of_range);
}

}  // namespace
