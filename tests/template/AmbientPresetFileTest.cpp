/*
 * Checks that ambiance presets survive the trip between JSON text and live objects, and that
 * broken files are refused with a precise message. GoodFile builds a valid document, Write puts it
 * in the temporary folder, and Read loads it against the fixture's material table. The tests
 * compare the result with the numbers in GoodFile, save and reload a captured ambiance, break the
 * document in one way at a time, and overwrite an existing file. Names in GoodFile, the Lit shader
 * and the table must agree, so a change to one usually needs a change to the others.
 */
#include "template/AmbientPresetFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json/Content.h"
#include "platform/render/MaterialTable.h"
#include "platform/render/RenderSettings.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace {

using KOZ::PrototypeTemplate::AmbientMaterial;
using KOZ::PrototypeTemplate::AmbientPreset;
using KOZ::PrototypeTemplate::AmbientPresetFile;
using KOZ::PrototypeTemplate::MaterialColor;
using KOZ::PrototypeTemplate::SerializedMaterial;
using Json = nlohmann::ordered_json;

/// A shader with every kind of property.
engine::ShaderPtr Lit() {
    // A single shared instance serves the whole process, so materials made in different tests
    // refer to the same shader object.
    static const engine::ShaderPtr shader = std::make_shared<const engine::Shader>(
        "Lit", std::vector<engine::ShaderProperty>{
                   engine::ShaderProperty::Color("_Color"), engine::ShaderProperty::Vector("_Wind"),
                   engine::ShaderProperty::Float("_Gloss"),
                   engine::ShaderProperty::Range("_Cutoff", 0.0f, 1.0f, 0.5f),
                   engine::ShaderProperty::Texture("_MainTex")});
    return shader;
}

// The counts are asserted before the loops because the loops index both materials with a's counts.
// A failed ASSERT leaves only this helper, and the calling test goes on. Floats are compared
// exactly, since a saved value is expected to read back as the same float.
void ExpectSameValues(const SerializedMaterial& a, const SerializedMaterial& b) {
    EXPECT_EQ(a.ShaderName(), b.ShaderName());
    EXPECT_EQ(a.AssetName(), b.AssetName());
    ASSERT_EQ(a.ColorCount(), b.ColorCount());
    ASSERT_EQ(a.FloatCount(), b.FloatCount());
    ASSERT_EQ(a.TextureCount(), b.TextureCount());
    ASSERT_EQ(a.VectorCount(), b.VectorCount());
    for (int i = 0; i < a.ColorCount(); ++i) {
        EXPECT_EQ(a.Colors()[i].Name, b.Colors()[i].Name);
        EXPECT_EQ(a.Colors()[i].Value, b.Colors()[i].Value) << a.AssetName() << " " << i;
    }
    for (int i = 0; i < a.FloatCount(); ++i)
        EXPECT_EQ(a.Floats()[i].Value, b.Floats()[i].Value);
    for (int i = 0; i < a.TextureCount(); ++i)
        EXPECT_EQ(a.Textures()[i].Value, b.Textures()[i].Value);
    for (int i = 0; i < a.VectorCount(); ++i)
        EXPECT_EQ(a.Vectors()[i].Value, b.Vectors()[i].Value);
}

class AmbientPresetFileTest : public ::testing::Test {
protected:
    // The members declared at the end of the class are initialised before this body runs, so table
    // and grassTexture are ready for use here. The values differ from those in GoodFile, which
    // lets a test tell whether an ambiance was really applied: Ground starts at 0.1, 0.7, 0.3 and
    // the file sets 0.2, 0.8, 0.2.
    AmbientPresetFileTest() {
        auto ground = std::make_shared<engine::Material>("Ground", Lit());
        ground->SetColor("_Color", {0.1f, 0.7f, 0.3f, 1.0f});
        ground->SetVector("_Wind", {1.5f, -2.0f, 0.0f, 0.125f});
        ground->SetFloat("_Gloss", 0.33f);
        ground->SetTexture("_MainTex", grassTexture);
        table.Add(ground);
        // GoodFile records this material under the shader name "Standard", so the table has to
        // create it with that shader.
        table.GetOrCreate("Wall")->SetColor({0.6f, 0.5f, 0.4f, 1.0f});
    }

    std::shared_ptr<AmbientPreset> Read(const std::filesystem::path& file) {
        // The resolver knows one texture. A null result for any other name is what Load has to
        // turn into the "unknown texture" error, while a JSON null in the file is a valid way of
        // saying that no texture is set.
        return AmbientPresetFile::Load(file, table, [&](const std::string& name) {
            return name == "grass" ? grassTexture : nullptr;
        });
    }

    /// A small good file, as authored.
    static Json GoodFile() {
        // Every property of its shader, as a capture writes it; the plain shader has no floats
        // or vectors, so those lists are left out.
        const auto material = [](const char* shader, const char* asset, Json color) {
            Json m = {{"shader", shader},
                      {"asset", asset},
                      {"colors", Json::array({Json{{"name", "_Color"}, {"value", color}}})},
                      {"textures", Json::array({Json{{"name", "_MainTex"}, {"value", nullptr}}})}};
            if (std::string(shader) == "Lit") {
                // The range property _Cutoff has no entry here, and the tests expect the file to
                // load without it. Leaving out _Gloss, by contrast, is one of the refused cases
                // below.
                m["floats"] = Json::array({Json{{"name", "_Gloss"}, {"value", 0.5}}});
                m["vectors"] = Json::array({Json{{"name", "_Wind"}, {"value", {0, 0, 1, 0}}}});
            }
            return m;
        };
        Json day = {{"tag", "Day"},
                    {"useFogColor", true},
                    {"fogColor", {0.8, 0.9, 1}},
                    {"cameraColor", {0.5, 0.7, 1}},
                    {"skybox", "Sky"},
                    {"materials", Json::array({material("Lit", "Ground", {0.2, 0.8, 0.2}),
                                               material("Standard", "Wall", {0.5, 0.5, 0.5})})}};
        // The parts refer to each other. An ambiance's materials follow the order of the top-level
        // list, its skybox is a name from "skyboxes", and a scene link holds an index into
        // "ambiances". Adding a driven material therefore means adding an entry to the ambiance
        // too.
        return {{"materials", {"Ground", "Wall"}},
                {"skyboxes", Json::array({Json{{"name", "Sky"},
                                               {"top", {0, 0, 1}},
                                               {"horizon", {1, 1, 1}},
                                               {"bottom", {0, 1, 0}}}})},
                {"ambiances", Json::array({day})},
                {"sceneLinks", Json::array({Json{{"scene", "Game"}, {"ambiance", 0}}})}};
    }

    std::filesystem::path Write(const Json& json, const char* name = "preset.json") {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller opens the path. Truncating lets one name be written again and again.
        std::ofstream(dir / name, std::ios::trunc) << json.dump(2);
        return dir / name;
    }

    testsupport::TempDir dir;
    engine::MaterialTable table;
    engine::TexturePtr grassTexture = engine::Texture::Solid("grass", glm::vec4(0.2f));
};

TEST_F(AmbientPresetFileTest, AGoodFileReadsIntoAPreset) {
    const auto preset = Read(Write(GoodFile()));
    ASSERT_EQ(preset->Materials.size(), 2u);
    // Compares pointers: the preset has to drive the table's own materials, not copies, or
    // activation would not reach what is drawn.
    EXPECT_EQ(preset->Materials[0], table.Find("Ground"));
    ASSERT_EQ(preset->AmbientCount(), 1);
    const AmbientMaterial& day = preset->AmbientMaterials[0];
    EXPECT_EQ(day.Tag, "Day");
    EXPECT_TRUE(day.UseFogColor);
    // The file holds a skybox but no flag for using it, so the flag reads as false while the
    // skybox itself is still loaded.
    EXPECT_FALSE(day.UseSkybox);
    // The file gives three components, 0.5, 0.7 and 1; the missing alpha reads as 1.
    EXPECT_EQ(day.CameraColor(), glm::vec4(0.5f, 0.7f, 1.0f, 1.0f));
    ASSERT_NE(day.Skybox(), nullptr);
    EXPECT_EQ(day.Skybox()->GetShader().Name(), "Skybox");
    EXPECT_EQ(day.Skybox()->GetColor("_TopColor"), glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(day.Item(0).GetColor("_Color"), glm::vec4(0.2f, 0.8f, 0.2f, 1.0f));
    EXPECT_EQ(day.Item(0).GetFloat("_Gloss"), 0.5f);
    EXPECT_EQ(day.Item(1).FloatCount(), 0) << "absent lists read as empty";
    ASSERT_EQ(preset->ScenesAmbient.size(), 1u);
    EXPECT_EQ(preset->ScenesAmbient[0].SceneName, "Game");
}

// An authoring tool captures the live materials after an ambiance was applied; what it writes
// reads back to the same values, and writing that again gives the same text.
TEST_F(AmbientPresetFileTest, AnAmbianceWrittenBackAndCapturedAgainGivesTheSameValues) {
    engine::testing::World world;
    const auto preset = Read(Write(GoodFile()));
    preset->AmbientMaterials[0].UseSkybox = true;
    preset->AmbientMaterials[0].AddColor(MaterialColor("Accent", {1.0f, 0.5f, 0.25f, 1.0f}));
    // Activation must come before the capture below, because it puts the file's values into the
    // live materials that the capture reads.
    ASSERT_TRUE(preset->Active("Day", true, world.GetScene()));

    // Every property kind, the range aside, in the capture.
    table.Find("Ground")->SetFloat("_Cutoff", 0.9f);
    // Takes its values from the live materials. Ground's texture was grass in the fixture, but the
    // Day ambiance carries a null texture and has just been applied, so the capture holds null
    // until the test sets it again.
    AmbientMaterial& captured = preset->AddAmbient(&world.GetScene());
    captured.Tag = "Captured";
    captured.UseBackgroundColor = true;
    captured.SetSkybox(preset->AmbientMaterials[0].Skybox());
    ASSERT_EQ(captured.Item(0).TextureCount(), 1);
    ASSERT_EQ(captured.Item(0).GetTexture("_MainTex"), nullptr) << "the file's ambiance has none";
    captured.Item(0).SetTexture("_MainTex", grassTexture);
    captured.Item(0).SetFloat("_Gloss", 0.1f);
    // Values that are hard to keep in text: 0.3 and 0.001 have no exact binary form, and 3.4028e38
    // is close to the largest float. Too few digits, or rounding upwards past the limit, would
    // show in the exact comparison.
    captured.Item(0).SetVector("_Wind", {0.3f, 1e-3f, -7.25f, 3.4028e38f});
    // Index 1 is the captured ambiance, which exists by now; the file's own link to 0 is kept,
    // which makes two links after reading back.
    preset->SetSceneLink("Menu", 1);

    const std::filesystem::path file = dir / "captured.json";
    AmbientPresetFile::Save(file, *preset);
    const auto back = Read(file);
    ASSERT_EQ(back->AmbientCount(), 2);
    // Index 0 is the ambiance that came from the file and was then edited, index 1 the captured
    // one, so both origins go through the same checks.
    for (int a = 0; a < 2; ++a) {
        const AmbientMaterial& x = preset->AmbientMaterials[a];
        const AmbientMaterial& y = back->AmbientMaterials[a];
        EXPECT_EQ(x.Tag, y.Tag);
        EXPECT_EQ(x.UseFogColor, y.UseFogColor);
        EXPECT_EQ(x.UseSkybox, y.UseSkybox);
        EXPECT_EQ(x.UseBackgroundColor, y.UseBackgroundColor);
        EXPECT_EQ(x.FogColor(), y.FogColor());
        EXPECT_EQ(x.CameraColor(), y.CameraColor());
        ASSERT_EQ(x.ColorCount(), y.ColorCount());
        for (int c = 0; c < x.ColorCount(); ++c)
            EXPECT_EQ(x.GetColor(c), y.GetColor(c));
        ASSERT_EQ(x.MaterialCount(), y.MaterialCount());
        for (int m = 0; m < x.MaterialCount(); ++m)
            ExpectSameValues(x.Item(m), y.Item(m));
    }
    EXPECT_EQ(back->AmbientMaterials[1].Skybox()->GetColor("_BottomColor"),
              glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    // Both ambiances were given the same skybox object, and after loading they must share one
    // again instead of each getting its own copy.
    EXPECT_EQ(back->AmbientMaterials[1].Skybox(), back->AmbientMaterials[0].Skybox());
    EXPECT_EQ(back->ScenesAmbient.size(), 2u);
    // Comparing the full text also covers what the loop above does not look at, such as the scene
    // links and the names of the float properties.
    EXPECT_EQ(AmbientPresetFile::ToText(*back), AmbientPresetFile::ToText(*preset));

    // Applying the read-back capture gives the live values it was taken from.
    table.Find("Ground")->SetColor("_Color", glm::vec4(0.0f));
    // The table is shared by both presets, so activating the read-back one writes the same live
    // Ground. Its colour was cleared just before, and _Gloss still held 0.5 from the Day ambiance,
    // so the checks below cannot pass on leftover values.
    ASSERT_TRUE(back->Active("Captured", false, world.GetScene()));
    EXPECT_EQ(table.Find("Ground")->GetColor("_Color"), glm::vec4(0.2f, 0.8f, 0.2f, 1.0f));
    EXPECT_EQ(table.Find("Ground")->GetTexture("_MainTex"), grassTexture);
    EXPECT_EQ(table.Find("Ground")->GetFloat("_Gloss"), 0.1f);
}

// Each case changes one thing in a fresh good document and names where and why the load must fail.
// Place and Problem are matched as substrings, so the messages may say more than the table does,
// but rewording a quoted part breaks the case.
TEST_F(AmbientPresetFileTest, BadFilesAreRefusedWithTheFileThePlaceAndTheProblem) {
    struct Case {
        const char* What;
        std::function<void(Json&)> Break;
        const char* Place;
        const char* Problem;
    };
    const std::vector<Case> cases = {
        {"a bad colour",
         [](Json& j) {
             // Only the first component is out of range, so the reported place has to go down to
             // index 0 of the colour and not stop at the colour itself.
             j["ambiances"][0]["fogColor"] = {1.5, 0, 0};
         },
         "ambiances[0].fogColor[0]", "0..1"},
        {"an unknown material", [](Json& j) { j["materials"][1] = "Lava"; }, "materials[1]",
         "unknown material"},
        {"a shader that is not the driven material's",
         [](Json& j) { j["ambiances"][0]["materials"][0]["shader"] = "Standard"; },
         "ambiances[0].materials[0].shader", "is not the shader of materials[0]"},
        {"an asset that is not the driven material",
         [](Json& j) { j["ambiances"][0]["materials"][1]["asset"] = "Ground"; },
         "ambiances[0].materials[1].asset", "is not the name of materials[1]"},
        {"fewer serialized materials than driven ones",
         [](Json& j) { j["ambiances"][0]["materials"].erase(1); }, "ambiances[0].materials",
         "holds 1 serialized materials; the preset drives 2"},
        {"a scene link to a missing ambiance", [](Json& j) { j["sceneLinks"][0]["ambiance"] = 1; },
         "sceneLinks[0].ambiance", "no such ambiance"},
        {"an unknown member", [](Json& j) { j["ambiances"][0]["fog"] = true; }, "ambiances[0]",
         "fog"},
        {"an unknown skybox", [](Json& j) { j["ambiances"][0]["skybox"] = "Night"; },
         "ambiances[0].skybox", "unknown skybox"},
        {"an unknown texture",
         [](Json& j) {
             // The property name is right and only the value is unknown, so the error has to point
             // at the value and not at the entry.
             j["ambiances"][0]["materials"][0]["textures"] =
                 Json::array({Json{{"name", "_MainTex"}, {"value", "brick"}}});
         },
         "ambiances[0].materials[0].textures[0].value", "unknown texture"},
        {"a vector of three",
         [](Json& j) {
             // Colours may have three components, but a vector has to have four; this keeps the
             // two rules apart.
             j["ambiances"][0]["materials"][0]["vectors"] =
                 Json::array({Json{{"name", "_Wind"}, {"value", {1, 2, 3}}}});
         },
         "ambiances[0].materials[0].vectors[0].value", "[x, y, z, w]"},
        {"a missing camera colour", [](Json& j) { j["ambiances"][0].erase("cameraColor"); },
         "ambiances[0]", "cameraColor"},
        {"a misnamed colour property",
         [](Json& j) { j["ambiances"][0]["materials"][0]["colors"][0]["name"] = "_Colr"; },
         "ambiances[0].materials[0].colors[0].name", "is not a colour property of the shader"},
        {"a float recorded as a colour",
         [](Json& j) { j["ambiances"][0]["materials"][0]["colors"][0]["name"] = "_Gloss"; },
         "ambiances[0].materials[0].colors[0].name", "is not a colour property"},
        {"a property left out", [](Json& j) { j["ambiances"][0]["materials"][0].erase("floats"); },
         "ambiances[0].materials[0]", "lacks the float property _Gloss"},
        {"a texture name the material does not have",
         [](Json& j) { j["ambiances"][0]["materials"][1]["textures"][0]["name"] = "_BumpMap"; },
         "ambiances[0].materials[1].textures[0].name", "is not a texture property"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that one breakage does not carry over into the next.
        Json json = GoodFile();
        c.Break(json);
        const std::filesystem::path file = Write(json, "bad.json");
        try {
            Read(file);
            // Records a failure without leaving the loop, so the remaining cases still run. An
            // exception of another type is not caught here and fails the test.
            ADD_FAILURE() << "accepted " << c.What;
        } catch (const engine::content::ContentError& e) {
            EXPECT_EQ(e.File(), file.string()) << c.What;
            EXPECT_NE(e.Place().find(c.Place), std::string::npos) << c.What << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.Problem), std::string::npos)
                << c.What << ": " << e.what();
            // The position is only required to be present, because its exact value would depend on
            // how dump lays out the text.
            EXPECT_FALSE(e.Position().empty()) << c.What << ": " << e.what();
        }
    }
    // The text stops inside the array, so this is a syntax error and not a wrong value. It has to
    // surface as the same ContentError as the other cases, and so does the missing file below.
    std::ofstream(dir / "cut.json", std::ios::trunc) << R"({"materials": ["Ground")";
    EXPECT_THROW(Read(dir / "cut.json"), engine::content::ContentError);
    EXPECT_THROW(Read(dir / "absent.json"), engine::content::ContentError);
}

TEST_F(AmbientPresetFileTest, ASaveThatCannotBeWrittenThrowsAndAGoodOneReplacesTheFile) {
    const std::filesystem::path file = Write(GoodFile());
    const auto preset = Read(file);
    // The parent folder does not exist, and Save is expected to report that instead of creating
    // it.
    EXPECT_THROW(AmbientPresetFile::Save(dir / "no-such-folder" / "p.json", *preset),
                 std::runtime_error);
    // The tag changes in memory only, so reading "Renamed" afterwards shows that Save replaced the
    // file the preset was loaded from.
    preset->AmbientMaterials[0].Tag = "Renamed";
    AmbientPresetFile::Save(file, *preset);
    EXPECT_EQ(Read(file)->AmbientMaterials[0].Tag, "Renamed");
}

}  // namespace
