/*
 * Runs the shipped ambiance files through the real loading code, first as plain content and then
 * inside a whole game scene. The content test checks that the presets differ from each other, the
 * scene test wins level after level and compares what is live with the preset, and the last one
 * spoils copies of the assets and expects the load to stop. The assets are found through an
 * environment variable or the working directory, so without the variable the tests must be run
 * from the source root.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ambiance/Ambiance.h"
#include "ambiance/AmbianceManager.h"
#include "ambiance/AmbianceThemes.h"
#include "app/DesktopServices.h"
#include "app/GameScene.h"
#include "game/FlowManager.h"
#include "game/GameManager.h"
#include "level/LevelManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/json/Content.h"
#include "platform/render/Camera.h"
#include "platform/render/MaterialTable.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "support/TempDir.h"
#include "template/AmbientPreset.h"

namespace {

std::filesystem::path Assets() {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return (root != nullptr ? std::filesystem::path(root) : std::filesystem::path(".")) / "assets";
}

class AmbianceSceneTest : public ::testing::Test {
protected:
    // The members are constructed before this body runs, so the folder already exists when the
    // empty settings object is written.
    AmbianceSceneTest() { std::ofstream(tmp / "settings.json") << "{}"; }

    // Keeps data and settings inside the temporary folder and fixes the seed, so runs do not
    // depend on each other. The log is passed by pointer: the fixture owns it, and it outlives
    // services created in a test body.
    engine::DesktopServicesOptions Options() {
        engine::DesktopServicesOptions o;
        o.DataDir = tmp / "data";
        o.SettingsFile = tmp / "settings.json";
        o.Offline = true;
        o.Seed = 5;
        o.Log = &log;
        return o;
    }

    testsupport::TempDir tmp;
    engine::CapturingLog log;
};

TEST_F(AmbianceSceneTest, TheShippedAmbianceLoadsWithFourDistinctThemes) {
    const auto content = GameContent::Load(Assets());
    ASSERT_NE(content->AmbiancePreset, nullptr);
    ASSERT_NE(content->Themes, nullptr);
    const auto& preset = *content->AmbiancePreset;
    // Fatal, since the scene test counts on four ambiances for its twelve levels.
    ASSERT_GE(preset.AmbientCount(), 4);
    for (const char* driven : {"Ground", "Wall", "Arrows", "Finish", "Grass"})
        EXPECT_NE(preset.AmbientMaterials[0].GetMaterialIndex(*content->Materials->Find(driven)),
                  -1)
            << driven;
    // Gameplay colours stay the same in every ambiance.
    for (const char* kept : {"EnemyBullet", "Patroller", "Heal"})
        EXPECT_EQ(preset.AmbientMaterials[0].GetMaterialIndex(*content->Materials->Find(kept)), -1)
            << kept;
    // Compares each ambiance with all earlier ones, so every pair is checked once: four ambiances
    // give 0 + 1 + 2 + 3 = 6 pairs.
    for (int a = 0; a < preset.AmbientCount(); ++a) {
        const auto& ambient = preset.AmbientMaterials[a];
        // The level walk expects fog colour, skybox and camera background to follow the preset, so
        // all three must be switched on.
        EXPECT_TRUE(ambient.UseFogColor && ambient.UseSkybox && ambient.UseBackgroundColor);
        ASSERT_NE(ambient.Skybox(), nullptr);
        EXPECT_EQ(ambient.Skybox()->GetShader().Name(), "Skybox");
        EXPECT_GE(ambient.ColorCount(), 1);
        for (int b = 0; b < a; ++b) {
            EXPECT_NE(ambient.Item(0).GetColor("_Color"),
                      preset.AmbientMaterials[b].Item(0).GetColor("_Color"))
                << "ground of " << ambient.Tag;
            EXPECT_NE(ambient.FogColor(), preset.AmbientMaterials[b].FogColor()) << ambient.Tag;
        }
    }
    for (const AmbianceTheme& theme : content->Themes->Themes)
        EXPECT_FALSE(theme.Scenery.empty()) << theme.Tag;
    EXPECT_TRUE(content->Themes->Fog);
}

// Twelve levels from the start: the theme changes every three levels through all four.
TEST_F(AmbianceSceneTest, TwelveLevelsWalkThroughTheFourAmbiances) {
    engine::DesktopServices services(Options());
    std::vector<std::pair<int, std::string>> loaded;
    GameSceneParts parts;
    // The callback receives the parts early enough for the listener to hear the first ambiance
    // load, which the count of 13 at the end includes. The parts are copied out for use after the
    // call.
    GameScene::Load(services.GetWorld(), Assets(), [&](const GameSceneParts& p) {
        parts = p;
        p.Ambiance->OnAmbianceLoaded.Add(
            [&](int index, const std::string& tag) { loaded.emplace_back(index, tag); });
    });
    ASSERT_NE(parts.Ambiance, nullptr);
    EXPECT_EQ(GameManager::AmbianceManager(), parts.Ambiance);
    EXPECT_TRUE(engine::RenderSettings::Fog());
    // A second, separate load serves as the reference. Its materials are not the objects the scene
    // uses, so the checks below compare colours and names, not pointers.
    const auto content = GameContent::Load(Assets());
    const auto& preset = *content->AmbiancePreset;

    services.GetWorld().Tick(1.0f / 60.0f);  // the first patches take their blades
    for (int level = 0; level < 12; ++level) {
        ASSERT_EQ(parts.Level->LevelId(), level);
        // Integer division gives 0 for levels 0 to 2, 1 for 3 to 5, and 3 for 9 to 11.
        const int expected = level / 3;
        EXPECT_EQ(parts.Ambiance->CurrentIndex(), expected) << "level " << level;
        ASSERT_NE(parts.Ambiance->CurrentAmbiance(), nullptr);
        const std::string tag = parts.Ambiance->CurrentAmbiance()->AmbianceTag;
        EXPECT_EQ(tag, preset.AmbientMaterials[expected].Tag);
        EXPECT_EQ(engine::RenderSettings::FogColor(), preset.AmbientMaterials[expected].FogColor());
        ASSERT_NE(engine::RenderSettings::Skybox(), nullptr);
        EXPECT_EQ(engine::RenderSettings::Skybox()->Name(),
                  preset.AmbientMaterials[expected].Skybox()->Name());
        EXPECT_EQ(parts.MainCamera->BackgroundColor(),
                  preset.AmbientMaterials[expected].CameraColor());
        // Only this theme's scenery is shown, and the walls wear its colour.
        for (std::size_t c = 0; c < parts.Ambiance->GetTransform().ChildCount(); ++c) {
            // Child number and ambiance index are compared directly, so the shipped themes must
            // also stand in the preset's order.
            EXPECT_EQ(parts.Ambiance->GetTransform().GetChild(c).GetGameObject().ActiveSelf(),
                      static_cast<int>(c) == expected);
        }
        const auto walls = services.GetWorld().GetScene().FindGameObjectsWithTag("Wall");
        ASSERT_FALSE(walls.empty());
        const auto* renderer = walls.front()->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        // Item 1 of each ambiance holds the wall colour; only the first wall found is looked at.
        EXPECT_EQ(renderer->SharedMaterial()->Color(),
                  preset.AmbientMaterials[expected].Item(1).GetColor("_Color"))
            << "level " << level;
        // The level badges wear the theme's named colour.
        for (const char* badge : {"CurrentLevel", "NextLevel"}) {
            const engine::GameObject* object = services.GetWorld().GetScene().Find(badge);
            ASSERT_NE(object, nullptr) << badge;
            EXPECT_EQ(object->GetComponent<engine::Image>()->Color(),
                      preset.AmbientMaterials[expected].GetColor("Shade"))
                << badge << " at level " << level;
        }
        // The grass blades of the level's patches too, root and tip.
        const engine::Material& grass = *content->Materials->Find("Grass");
        const auto& ambient = preset.AmbientMaterials[expected];
        // The index is looked up with the reference content's own Grass material, because the
        // preset belongs to that same load.
        const int grassIndex = ambient.GetMaterialIndex(grass);
        ASSERT_NE(grassIndex, -1);
        engine::MaterialPtr liveGrass;
        for (const engine::MeshRenderer* r :
             services.GetWorld().GetScene().FindObjectsOfType<engine::MeshRenderer>(true)) {
            // The live material can only be recognised by name here. The last match is kept.
            if (r->SharedMaterial() != nullptr && r->SharedMaterial()->Name() == "Grass")
                liveGrass = r->SharedMaterial();
        }
        ASSERT_NE(liveGrass, nullptr) << "a blade at level " << level;
        for (const char* colour : {"_Color", "_TipColor"}) {
            EXPECT_EQ(liveGrass->GetColor(colour), ambient.Item(grassIndex).GetColor(colour))
                << colour << " at level " << level;
        }
        // No tick follows before the next round of checks, so the next level and its ambiance must
        // be in place when this call returns.
        parts.Flow->OnWinWindowClosed();
    }
    // One event for the first level and one for each of the twelve wins: the event comes with
    // every level load, even when the theme stays the same. Level 12 gives 12 / 3 = 4, which wraps
    // to 0.
    ASSERT_EQ(loaded.size(), 13u);
    EXPECT_EQ(loaded.back().first, 0) << "level 12 starts over with the first ambiance";
    EXPECT_TRUE(log.Messages(engine::LogType::Error).empty());
}

TEST_F(AmbianceSceneTest, BadAmbianceFilesStopTheStart) {
    using Json = nlohmann::ordered_json;
    // Named is the file the error must blame, which need not be the one that was spoiled: taking
    // out a theme leaves the preset with too many ambiances, so the preset is named.
    struct Case {
        const char* File;
        std::function<void(Json&)> Break;  ///< empty: the file is removed
        const char* Named;
    };
    const std::vector<Case> cases = {
        {"ambiance/preset.json", [](Json& j) { j["materials"][0] = "Lava"; }, "preset.json"},
        // Fewer children than the preset has ambiances.
        {"ambiance/themes.json", [](Json& j) { j["themes"].erase(3); }, "preset.json"},
        {"ambiance/themes.json", [](Json& j) { j["themes"][2]["tag"] = "Nowhere"; }, "themes.json"},
        {"ambiance/themes.json", {}, "themes.json"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir copy;
        // Each case gets its own full copy, so damage never adds up and the real assets stay
        // untouched.
        std::filesystem::copy(Assets(), copy.Path(), std::filesystem::copy_options::recursive);
        if (c.Break) {
            // The reading stream is a temporary and closes with this statement, before the same
            // file is opened for writing.
            Json json = Json::parse(std::ifstream(copy / c.File));
            c.Break(json);
            std::ofstream(copy / c.File, std::ios::trunc) << json.dump(1);
        } else {
            std::filesystem::remove(copy / c.File);
        }
        try {
            GameContent::Load(copy.Path());
            ADD_FAILURE() << "accepted " << c.File;
        } catch (const engine::content::ContentError& e) {
            // The error may carry a whole path, so the name is searched for within it. An
            // exception of another type is not caught and fails the test.
            EXPECT_NE(e.File().find(c.Named), std::string::npos) << e.what();
        }
    }
}

}  // namespace
