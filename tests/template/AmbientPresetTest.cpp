/*
 * Checks how an ambiance preset captures values from live objects and writes them back to
 * materials, render settings, cameras, sprites and renderers. The fixture drives two materials and
 * captures them twice, giving a "Day" and a "Night" ambiance with different colours. Most tests
 * first set the live objects to some third value, activate an ambiance by tag, index or scene
 * name, and then look at what changed. The last test covers the editing side, where an ambiance's
 * entries are brought back in line with a changed material list.
 */
#include "template/AmbientPreset.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/MaterialTable.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "support/TestWorld.h"
#include "template/AmbientRenderer.h"
#include "template/AmbientSprite.h"
#include "template/RuntimeAmbient.h"

namespace {

using KOZ::PrototypeTemplate::AmbientMaterial;
using KOZ::PrototypeTemplate::AmbientPreset;
using KOZ::PrototypeTemplate::AmbientRenderer;
using KOZ::PrototypeTemplate::AmbientSprite;
using KOZ::PrototypeTemplate::MaterialColor;
using KOZ::PrototypeTemplate::RuntimeAmbient;
using KOZ::PrototypeTemplate::SerializedMaterial;

// Black is also the fallback that the colour lookups are expected to return for an unknown name or
// index, so a test that expects a found colour uses another one.
const glm::vec4 Black(0.0f, 0.0f, 0.0f, 1.0f);
const glm::vec4 Red(1.0f, 0.0f, 0.0f, 1.0f);
const glm::vec4 Blue(0.0f, 0.0f, 1.0f, 1.0f);

engine::MaterialPtr Plain(const char* name, const glm::vec4& colour) {
    // Each call makes a new material, so two calls with the same name give objects that differ by
    // pointer.
    auto m = std::make_shared<engine::Material>(name, engine::MaterialTable::StandardShader());
    m->SetColor(colour);
    return m;
}

/// A preset driving two materials, with a "Day" and a "Night" ambiance captured from them.
class AmbientPresetTest : public ::testing::Test {
protected:
    // An ambiance stores the values the materials have when AddAmbient runs, so the order of the
    // steps decides its content: Day gets a blue ground and a red wall, Night gets 0.5 for both.
    // Afterwards the live materials still hold 0.5, which is why tests set ground to Black before
    // checking that Night was written.
    AmbientPresetTest() {
        preset.Materials = {ground, wall};
        ground->SetColor(Blue);
        wall->SetColor(Red);
        preset.AddAmbient().Tag = "Day";
        ground->SetColor(glm::vec4(0.5f));
        wall->SetColor(glm::vec4(0.5f));
        preset.AddAmbient().Tag = "Night";
        // The pointers are taken once both ambiances have been added, so growth of the list cannot
        // move the entries under them.
        for (AmbientMaterial* a : {&preset.AmbientMaterials[0], &preset.AmbientMaterials[1]}) {
            a->UseFogColor = a->UseSkybox = a->UseBackgroundColor = true;
        }
        preset.AmbientMaterials[0].SetFogColor({0.8f, 0.9f, 1.0f, 1.0f});
        preset.AmbientMaterials[1].SetFogColor({0.1f, 0.0f, 0.2f, 1.0f});
        preset.AmbientMaterials[0].SetSkybox(daySky);
        preset.AmbientMaterials[1].SetSkybox(nightSky);
        preset.AmbientMaterials[1].AddColor(MaterialColor("Accent", Red));
        // Fog colour and skybox are reached through static functions and outlive a single test, so
        // each test starts from the reset state.
        engine::RenderSettings::Reset();
    }

    engine::GameObject& MakeCamera() {
        engine::GameObject& object = world.GetScene().CreateGameObject("Camera");
        // The tag marks this as the main camera, which is the one a capture reads its background
        // from.
        object.SetTag(engine::Camera::MainCameraTag);
        object.AddComponent<engine::Camera>().SetBackgroundColor(glm::vec4(0.3f));
        return object;
    }

    engine::testing::World world;
    engine::MaterialPtr ground = Plain("Ground", Black);
    engine::MaterialPtr wall = Plain("Wall", Black);
    engine::MaterialPtr daySky = Plain("DaySky", glm::vec4(1.0f));
    engine::MaterialPtr nightSky = Plain("NightSky", glm::vec4(0.0f));
    AmbientPreset preset;
};

TEST_F(AmbientPresetTest, ActivationWritesTheMaterialsAndWhatTheFlagsAllow) {
    struct Case {
        bool Fog, Skybox, Background, Camera;
    };
    // Everything on, then each condition off on its own, then everything off. A flag that wrongly
    // controlled another setting would show up in one of the middle rows.
    const Case cases[] = {{true, true, true, true},  {false, true, true, true},
                          {true, false, true, true}, {true, true, false, true},
                          {true, true, true, false}, {false, false, false, false}};
    for (const Case& c : cases) {
        // A new world for each row keeps a camera from an earlier row out of the one that must
        // have none. The preset is shared between rows, so its flags are all assigned again below.
        engine::testing::World local;
        engine::RenderSettings::Reset();
        engine::Camera* camera = nullptr;
        if (c.Camera) {
            engine::GameObject& object = local.GetScene().CreateGameObject("Camera");
            object.SetTag(engine::Camera::MainCameraTag);
            camera = &object.AddComponent<engine::Camera>();
            camera->SetBackgroundColor(glm::vec4(0.3f));
        }
        AmbientMaterial& night = preset.AmbientMaterials[1];
        night.UseFogColor = c.Fog;
        night.UseSkybox = c.Skybox;
        night.UseBackgroundColor = c.Background;
        night.SetCameraColor({0.0f, 0.1f, 0.2f, 1.0f}, local.GetScene());
        if (camera != nullptr)
            camera->SetBackgroundColor(glm::vec4(0.3f));  // only the activation may change it
        // Differs from Night's 0.5, so the check below proves the write. The materials are written
        // in every row, even with all flags off.
        ground->SetColor(Black);
        const glm::vec4 fogBefore = engine::RenderSettings::FogColor();

        ASSERT_TRUE(preset.Active("Night", false, local.GetScene()));
        const std::string what =
            ::testing::PrintToString(std::vector<bool>{c.Fog, c.Skybox, c.Background, c.Camera});
        EXPECT_EQ(ground->Color(), glm::vec4(0.5f)) << what;
        EXPECT_EQ(engine::RenderSettings::FogColor(),
                  c.Fog ? glm::vec4(0.1f, 0.0f, 0.2f, 1.0f) : fogBefore)
            << what;
        // The reset at the top of the loop left no skybox, so null means that the activation did
        // not touch it.
        EXPECT_EQ(engine::RenderSettings::Skybox(), c.Skybox ? nightSky : nullptr) << what;
        if (camera != nullptr) {
            EXPECT_EQ(camera->BackgroundColor(),
                      c.Background ? glm::vec4(0.0f, 0.1f, 0.2f, 1.0f) : glm::vec4(0.3f))
                << what;
        }
    }
}

TEST_F(AmbientPresetTest, UnknownTagsAndIndicesActivateNothing) {
    ground->SetColor(Black);
    EXPECT_FALSE(preset.Active("Dusk", true, world.GetScene()));
    // The count is 2, so this is the first index past the end; -1 covers the other side.
    EXPECT_FALSE(preset.Active(preset.AmbientCount(), true, world.GetScene()));
    EXPECT_FALSE(preset.Active(-1, true, world.GetScene()));
    // A refused activation must leave the live values alone and not stop halfway.
    EXPECT_EQ(ground->Color(), Black);
    EXPECT_EQ(engine::RenderSettings::Skybox(), nullptr);

    EXPECT_TRUE(preset.Active(0, true, world.GetScene()));
    EXPECT_EQ(ground->Color(), Blue);
    EXPECT_EQ(wall->Color(), Red);
    EXPECT_EQ(engine::RenderSettings::Skybox(), daySky);
}

TEST_F(AmbientPresetTest, AnAmbianceShortOfMaterialsFailsAtTheFirstMissingOne) {
    // Day was captured with two materials, so the third driven one has no entry, and the lookup at
    // index 2 throws.
    preset.Materials.push_back(Plain("Finish", Black));
    EXPECT_THROW(preset.Active("Day", false, world.GetScene()), std::out_of_range);
}

TEST_F(AmbientPresetTest, InstancedActivationRecoloursTheRenderersOwnMaterialOnly) {
    for (const bool instanced : {true, false}) {
        engine::testing::World local;
        engine::GameObject& tile = local.GetScene().CreateGameObject("Tile");
        auto& renderer = tile.AddComponent<engine::MeshRenderer>();
        // The shared material is set before AmbientRenderer is added, since the component is
        // expected to report it as its origin. That origin is the link from the renderer's own
        // instance back to the preset.
        renderer.SetSharedMaterial(ground);
        auto& ambient = tile.AddComponent<AmbientRenderer>();
        ASSERT_EQ(ambient.OriginMaterial(), ground);
        // The renderer now has its own instance, and SetColor on it leaves ground alone. Without
        // an instance the two could not be told apart below.
        engine::MaterialPtr own = renderer.GetMaterial();
        ASSERT_NE(own, ground);
        own->SetColor(Black);
        // An object whose material the preset does not drive is left alone.
        engine::GameObject& other = local.GetScene().CreateGameObject("Other");
        auto& otherRenderer = other.AddComponent<engine::MeshRenderer>();
        otherRenderer.SetSharedMaterial(Plain("Rock", Black));
        other.AddComponent<AmbientRenderer>();
        engine::MaterialPtr rock = otherRenderer.GetMaterial();

        ASSERT_TRUE(preset.Active("Day", instanced, local.GetScene()));
        // Ground is written either way; the flag decides whether the instance follows. It turns
        // Blue when the flag is set and otherwise keeps the Black given above.
        EXPECT_EQ(own->Color(), instanced ? Blue : Black) << instanced;
        EXPECT_EQ(ground->Color(), Blue);
        EXPECT_EQ(rock->Color(), Black);
        EXPECT_EQ(renderer.GetMaterial(), own) << "no second instance is made";
        if (instanced) {
            // The instanced pass logs the origin material's name for both renderers, in creation
            // order and including the one the preset does not drive. The whole list is compared,
            // so any further message of this type in the activation breaks the test.
            EXPECT_EQ(local.CapturedLog().Messages(engine::LogType::Log),
                      (std::vector<std::string>{"Ground", "Rock"}));
        }
    }
}

TEST_F(AmbientPresetTest, SpritesTakeTheirNamedColourOrKeepTheirOwn) {
    engine::Scene& scene = world.GetScene();
    engine::GameObject& a = scene.CreateGameObject("Sprite");
    auto& sprite = a.AddComponent<engine::SpriteRenderer>();
    sprite.SetColor(glm::vec4(0.5f));
    a.AddComponent<AmbientSprite>().ColorID = "Accent";
    engine::GameObject& b = scene.CreateGameObject("Badge");
    // AmbientSprite has to find an Image as well as a SpriteRenderer, so one object of each kind
    // is used.
    auto& image = b.AddComponent<engine::Image>();
    image.SetColor(glm::vec4(0.5f));
    auto& unmatched = b.AddComponent<AmbientSprite>();
    unmatched.ColorID = "Glow";

    // The instanced flag is off, yet sprites are still recoloured: it concerns renderer materials
    // only.
    ASSERT_TRUE(preset.Active("Night", false, scene));
    EXPECT_EQ(sprite.Color(), Red);
    EXPECT_EQ(image.Color(), glm::vec4(0.5f)) << "no colour of that name: kept";

    // Calling Init directly behaves differently from an activation: the missing name "Glow" gives
    // the Black fallback instead of leaving the colour as it was.
    unmatched.Init(preset.AmbientMaterials[1]);
    EXPECT_EQ(image.Color(), Black);
    EXPECT_EQ(preset.GetColor("Night", "Accent"), Red);
    EXPECT_EQ(preset.GetColor(5, "Accent"), Black);
    EXPECT_EQ(preset.AmbientMaterials[1].GetColor(0), Red);
    // Night has one colour, so index 1 is just past the end and gives the fallback instead of
    // throwing.
    EXPECT_EQ(preset.AmbientMaterials[1].GetColor(1), Black);
    // The argument is a newly made object, so the entry has to be found by its content.
    preset.AmbientMaterials[1].DelColor(MaterialColor("Accent", Red));
    EXPECT_EQ(preset.AmbientMaterials[1].ColorCount(), 0);

    // A graphic destroyed on its own leaves the sprite with nothing to colour, not a dangling one.
    scene.Destroy(image);
    // A frame passes before the sprite is used again, so a destruction that is put off until the
    // end of the frame has also taken place.
    world.Step();
    unmatched.SetColor(Red);
    EXPECT_EQ(sprite.Color(), Red);
}

TEST_F(AmbientPresetTest, CaptureTakesTheFogAndTheMainCamerasBackground) {
    engine::RenderSettings::SetFogColor({0.2f, 0.3f, 0.4f, 1.0f});
    const AmbientMaterial noCamera(preset.Materials, &preset, &world.GetScene());
    // With no main camera the colour stays all zero, alpha included, which is not the same as
    // Black with its alpha of 1.
    EXPECT_EQ(noCamera.CameraColor(), glm::vec4(0.0f));
    MakeCamera();
    const AmbientMaterial captured(preset.Materials, &preset, &world.GetScene());
    EXPECT_EQ(captured.FogColor(), glm::vec4(0.2f, 0.3f, 0.4f, 1.0f));
    EXPECT_EQ(captured.CameraColor(), glm::vec4(0.3f));
    EXPECT_EQ(captured.MaterialCount(), 2);
    EXPECT_EQ(captured.GetMaterialIndex(*wall), 1);
    EXPECT_EQ(captured.GetMaterialIndex(*Plain("Rock", Black)), -1);
    // Two materials give valid indices 0 and 1. Item throws past them, while the index lookup
    // above reports a miss with -1.
    EXPECT_THROW(captured.Item(2), std::out_of_range);
}

TEST_F(AmbientPresetTest, SceneLinksActivateOnlyAFilledAmbiance) {
    engine::Scene& scene = world.GetScene();
    EXPECT_FALSE(preset.ActiveAmbientScene("Game", true, scene)) << "no link";
    // The preset has ambiances 0 and 1, so this link points at nothing yet. Setting it twice must
    // leave one entry.
    preset.SetSceneLink("Game", 2);
    preset.SetSceneLink("Game", 2);
    ASSERT_EQ(preset.ScenesAmbient.size(), 1u);
    EXPECT_FALSE(preset.ActiveAmbientScene("Game", true, scene)) << "no ambiance 2";
    // This becomes ambiance 2, so the existing link now resolves, but to an ambiance without
    // materials. Its fog is Red and enabled, so a Red fog colour afterwards would show that it had
    // been applied.
    preset.AmbientMaterials.emplace_back("Empty", true, true, true,
                                         std::vector<SerializedMaterial>{}, Red, Red, nullptr,
                                         std::vector<MaterialColor>{});
    EXPECT_FALSE(preset.ActiveAmbientScene("Game", true, scene)) << "an empty ambiance";
    EXPECT_NE(engine::RenderSettings::FogColor(), Red);
    // The argument is the ambiance index and not the position in the link list, where this link
    // sits at 0.
    preset.RemoveSceneLink(2);
    EXPECT_TRUE(preset.ScenesAmbient.empty());

    preset.SetSceneLink("Game", 1);
    ground->SetColor(Black);
    EXPECT_TRUE(preset.ActiveAmbientScene("Game", true, scene));
    EXPECT_EQ(ground->Color(), glm::vec4(0.5f));
    EXPECT_EQ(preset.GetSceneLink(1)->SceneName, "Game");
    // The one link sits first in the list but belongs to ambiance 1, so asking for 0 has to give
    // null.
    EXPECT_EQ(preset.GetSceneLink(0), nullptr);

    // A separate object that shares name and shader with the driven ground, so ApplyTo cannot rely
    // on the pointer to find the entry.
    engine::Material copy("Ground", engine::MaterialTable::StandardShader());
    preset.ApplyToFromSceneName(copy, "Game");
    // The scene links to ambiance 1, which is Night, hence 0.5.
    EXPECT_EQ(copy.Color(), glm::vec4(0.5f));
    preset.ApplyTo(copy, "Day");
    EXPECT_EQ(copy.Color(), Blue);
    preset.ApplyTo(copy, 7);  // no such ambiance: nothing
    EXPECT_EQ(copy.Color(), Blue);
}

TEST_F(AmbientPresetTest, QuittingRestoresTheScenesDefaultAmbiance) {
    preset.SetSceneLink(world.GetScene().Name(), 0);
    // The link is set before the copy, so the copy has it too. The copied preset still points at
    // the same materials, which is why ground can be checked at the end.
    auto shared = std::make_shared<AmbientPreset>(preset);
    world.GetScene().CreateGameObject("Runtime").AddComponent<RuntimeAmbient>().AmbientPresets =
        shared;
    ASSERT_TRUE(shared->Active("Night", true, world.GetScene()));
    // Night has left ground at 0.5. Quitting has to follow the scene's link to ambiance 0, Day,
    // and turn it Blue again.
    world.Quit();
    EXPECT_EQ(ground->Color(), Blue);
}

// The editing operations: the list follows the preset's materials and keeps edited entries.
TEST_F(AmbientPresetTest, UpdatingTheMaterialListKeepsEditedEntries) {
    std::vector<engine::MaterialPtr> five;
    for (const char* name : {"A", "B", "C", "D", "E"})
        five.push_back(Plain(name, Black));
    AmbientMaterial ambient(five, &preset, nullptr);
    // The entries get 0.1 to 0.5 while the live materials stay Black, so an entry that was
    // captured again can be recognised by its Black.
    for (int i = 0; i < 5; ++i)
        ambient.Item(i).SetColor("_Color", glm::vec4(0.1f * static_cast<float>(i + 1)));
    EXPECT_FALSE(ambient.NeedRefresh(five));

    std::vector<engine::MaterialPtr> three(five.begin(), five.begin() + 3);
    ambient.UpdateMaterialList(three, &preset);
    ASSERT_EQ(ambient.MaterialCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ambient.Item(i).GetColor("_Color"), glm::vec4(0.1f * static_cast<float>(i + 1)));

    // The same material object gets a new name, so the need for a refresh has to be seen from the
    // name and not from the pointer.
    three[1]->SetName("B2");
    EXPECT_TRUE(ambient.NeedRefresh(three));
    ambient.UpdateMaterialList(three, &preset);
    EXPECT_FALSE(ambient.NeedRefresh(three));
    EXPECT_EQ(ambient.Item(1).AssetName(), "B2");
    EXPECT_EQ(ambient.Item(1).GetColor("_Color"), Black) << "recaptured";
    // The neighbour keeps its edited value. The exact comparison holds because 0.1f times 3 rounds
    // to 0.3f.
    EXPECT_EQ(ambient.Item(2).GetColor("_Color"), glm::vec4(0.3f));

    three.push_back(Plain("F", Blue));
    ambient.UpdateMaterialList(three, &preset);
    ASSERT_EQ(ambient.MaterialCount(), 4);
    // An added material is captured from its live colour, and the entries before it stay in place.
    EXPECT_EQ(ambient.Item(3).GetColor("_Color"), Blue);

    ambient.Item(0) = SerializedMaterial();
    EXPECT_TRUE(ambient.NeedRefresh(three)) << "an empty entry";
    // One material against four entries throws instead of returning true, so a caller that
    // shortened the list has to update before asking.
    EXPECT_THROW(ambient.NeedRefresh({three[0]}), std::out_of_range);

    preset.Materials.pop_back();
    // The preset passes its shortened list on to its ambiances, so Day drops the entry for the
    // wall.
    preset.UpdateMaterialList();
    EXPECT_EQ(preset.AmbientMaterials[0].MaterialCount(), 1);
    preset.RemoveAmbient(preset.AmbientMaterials[0]);
    ASSERT_EQ(preset.AmbientCount(), 1);
    // Removing Day moves Night from index 1 to 0; scene links and callers that hold an index
    // depend on this order.
    EXPECT_EQ(preset.AmbientMaterials[0].Tag, "Night");
}

}  // namespace
