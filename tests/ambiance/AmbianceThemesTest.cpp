/*
 * Loads theme files written to a temporary folder and checks both outcomes: a good file yields
 * themes, table materials and scene children, a bad one an error naming the place. Each test
 * starts from the same valid JSON and goes through LoadFile, which returns the themes and adds
 * their materials to the given table. BuildChildren then lays the scenery out under a parent,
 * while CheckAgainst compares the loaded tags with a preset's.
 */
#include "ambiance/AmbianceThemes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ambiance/Ambiance.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/json/Content.h"
#include "platform/render/MaterialTable.h"
#include "platform/render/Renderer.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"
#include "template/AmbientPreset.h"

namespace {

using Json = nlohmann::ordered_json;
using KOZ::PrototypeTemplate::AmbientPreset;

// A valid document that tests load as it is or spoil in one respect. Night carries no scenery, so
// a theme without any must be accepted.
Json GoodThemes() {
    return {
        {"period", 10},
        {"behind", 10},
        {"ahead", 20},
        {"materials", Json::array({Json{{"name", "Bark"}, {"color", {0.4, 0.3, 0.2}}}})},
        {"themes", Json::array({Json{{"tag", "Day"},
                                     {"scenery", Json::array({Json{{"name", "Tree"},
                                                                   {"mesh", "Cylinder"},
                                                                   {"material", "Bark"},
                                                                   {"position", {-7, 1, 2}}}})}},
                                Json{{"tag", "Night"}}})}};
}

class AmbianceThemesTest : public ::testing::Test {
protected:
    // Each call replaces the previous file. The temporary stream is closed at the end of its
    // statement, so the text is on disk before the path is returned.
    std::filesystem::path Write(const Json& json) {
        std::ofstream(dir / "themes.json", std::ios::trunc) << json.dump(2);
        return dir / "themes.json";
    }

    // Only the tags are filled in, in the given order.
    AmbientPreset Preset(std::vector<std::string> tags) {
        AmbientPreset preset;
        for (const std::string& tag : tags)
            preset.AddAmbient().Tag = tag;
        return preset;
    }

    testsupport::TempDir dir;
    engine::MaterialTable table;
};

TEST_F(AmbianceThemesTest, ThemesBuildOneChildEachWithTheirSceneryAlongTheTrack) {
    const AmbianceThemes themes = AmbianceThemes::LoadFile(Write(GoodThemes()), table);
    ASSERT_NE(table.Find("Bark"), nullptr);
    EXPECT_EQ(table.Find("Bark")->Color(), glm::vec4(0.4f, 0.3f, 0.2f, 1.0f));
    // The document sets no such value, so 3 is what the load falls back to.
    EXPECT_EQ(themes.LevelsPerAmbiance, 3);
    ASSERT_EQ(themes.Themes.size(), 2u);
    // The preset lists the tags in the opposite order to the themes: they are matched by name, not
    // by index.
    EXPECT_NO_THROW(themes.CheckAgainst(Preset({"Night", "Day"}), dir / "preset.json"));

    engine::testing::World world;
    engine::GameObject& manager = world.GetScene().CreateGameObject("Manager");
    themes.BuildChildren(world.GetScene(), manager.GetTransform());
    ASSERT_EQ(manager.GetTransform().ChildCount(), 2u);
    const engine::Transform& day = manager.GetTransform().GetChild(0);
    EXPECT_EQ(day.GetGameObject().GetComponent<Ambiance>()->AmbianceTag, "Day");
    // One tree per period from 10 behind to 20 ahead: z = -8, 2, 12, 22.
    ASSERT_EQ(day.ChildCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const engine::Transform& tree = day.GetChild(i);
        // Exact comparison works because these are small whole numbers, which a float holds
        // without rounding.
        EXPECT_EQ(tree.LocalPosition(), glm::vec3(-7.0f, 1.0f, -8.0f + 10.0f * i));
        EXPECT_EQ(tree.GetGameObject().GetComponent<engine::MeshRenderer>()->SharedMaterial(),
                  table.Find("Bark"));
    }
}

TEST_F(AmbianceThemesTest, BadThemesAreRefusedWithThePlace) {
    // What labels failure messages and Break spoils a fresh copy of the good document. Place and
    // Problem are looked for as parts of the error's place and text, so the full wording may
    // change.
    struct Case {
        const char* What;
        std::function<void(Json&)> Break;
        const char* Place;
        const char* Problem;
    };
    const std::vector<Case> cases = {
        {"an unknown mesh", [](Json& j) { j["themes"][0]["scenery"][0]["mesh"] = "Cone"; },
         "themes[0].scenery[0].mesh", "unknown mesh"},
        {"an unknown material",
         [](Json& j) { j["themes"][0]["scenery"][0]["material"] = "Marble"; },
         "themes[0].scenery[0].material", "unknown material"},
        {"a piece beyond its period",
         [](Json& j) {
             // The period is 10, so a z of exactly 10 is already outside: the upper bound is
             // exclusive.
             j["themes"][0]["scenery"][0]["position"] = {0, 0, 10};
         },
         "themes[0].scenery[0].position", "within one period"},
        {"a material the table has", [](Json& j) { j["materials"][0]["name"] = "Ground"; },
         "materials[0].name", "already defined"},
        {"a bad colour",
         [](Json& j) {
             j["materials"][0]["color"] = {2, 0, 0};
         },
         "materials[0].color[0]", "0..1"},
        {"fog that ends before it starts",
         [](Json& j) {
             j["fog"] = Json{{"start", 50}, {"end", 40}};
         },
         "fog.end", "beyond"},
        {"an unknown member", [](Json& j) { j["themes"][1]["props"] = Json::array(); }, "themes[1]",
         "props"},
        // One tree every 4 units over 200000 units: 50001 objects built at load.
        {"more scenery than a load can lay out",
         [](Json& j) {
             // The tree's z of 2 still lies within the shorter period, so the piece itself stays
             // valid and the count is what gets refused.
             j["period"] = 4;
             j["behind"] = 100000;
             j["ahead"] = 100000;
         },
         "", "50001 scenery objects, more than 20000"},
        // With no child the first level load would fail; and every theme's tag must be one of
        // the preset's, so an empty preset fails on the first tag.
        {"no theme", [](Json& j) { j["themes"] = Json::array(); }, "themes",
         "needs at least one theme"},
    };
    for (const Case& c : cases) {
        // A new table for each case keeps materials from leaking between cases. Ground is there
        // beforehand for the case that defines it again.
        engine::MaterialTable fresh;
        fresh.GetOrCreate("Ground");
        Json json = GoodThemes();
        c.Break(json);
        try {
            AmbianceThemes::LoadFile(Write(json), fresh);
            ADD_FAILURE() << "accepted " << c.What;
        } catch (const engine::content::ContentError& e) {
            EXPECT_NE(e.Place().find(c.Place), std::string::npos) << c.What << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.Problem), std::string::npos)
                << c.What << ": " << e.what();
        }
        // Holds even where the fault lies in the scenery and Bark itself is valid, so the table
        // may only change once the whole file has been accepted.
        EXPECT_EQ(fresh.Find("Bark"), nullptr) << c.What << ": nothing is added from a bad file";
    }
}

TEST_F(AmbianceThemesTest, ThemesAndPresetMustAgree) {
    const AmbianceThemes themes = AmbianceThemes::LoadFile(Write(GoodThemes()), table);
    try {
        // Both sides count two and Day matches, so Night, the second theme, is the one at fault.
        themes.CheckAgainst(Preset({"Day", "Dusk"}), dir / "preset.json");
        ADD_FAILURE() << "a tag that matches no ambiance";
    } catch (const engine::content::ContentError& e) {
        EXPECT_EQ(e.File(), (dir / "themes.json").string());
        EXPECT_EQ(e.Place(), "themes[1].tag");
        // The check runs after loading has finished, yet the error must still tell where in the
        // file the tag stood.
        EXPECT_FALSE(e.Position().empty());
    }
    try {
        // Every theme finds its tag here and only the count differs, 3 against 2, so the preset is
        // blamed. Its path merely names the file in the error; no such file is written.
        themes.CheckAgainst(Preset({"Day", "Night", "Dusk"}), dir / "preset.json");
        ADD_FAILURE() << "more ambiances than children";
    } catch (const engine::content::ContentError& e) {
        EXPECT_EQ(e.File(), (dir / "preset.json").string());
        EXPECT_EQ(e.Place(), "ambiances");
        EXPECT_NE(std::string(e.what()).find("holds 3 ambiances"), std::string::npos) << e.what();
    }
}

}  // namespace
