// The level world's component types in the authored content: grass patches, props movers,
// rotators and camera-facing signs, read into chunk templates, and the bad descriptions refused
// with their place.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "level/Grass.h"
#include "level/LevelContentLoader.h"
#include "level/LookAtCam.h"
#include "level/PropsRotator.h"
#include "level/RotatingBehavior.h"
#include "platform/json/Content.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"
#include "template/PropsMover.h"

using engine::content::ContentError;
using Json = nlohmann::ordered_json;
using KOZ::PrototypeTemplate::PropsMover;

namespace {

// Shorthand for an object without a transform; callers that need a position or scale write the
// JSON out themselves. Without a third argument the object gets an empty child list.
Json Object(const std::string& name, Json components, Json children = Json::array()) {
    return {
        {"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
}

/// A chunk with a grass patch, a cart going back and forth, a windmill and a sign.
Json WorldChunk() {
    // Json::array is spelled out because nlohmann/json turns a braced list of string-first pairs
    // into an object. The waypoints sit 4 apart along z, with A at the path's origin.
    const Json waypoints = Json::array({
        {{"name", "A"}, {"position", {0, 0, 0}}},
        {{"name", "B"}, {"position", {0, 0, 4}}},
        {{"name", "C"}, {"position", {0, 0, 8}}},
    });
    // The bad cases below reach these children by index, so their order is fixed: Start 0, Patch
    // 1, Cart 2, Sails 3, Sign 4, End 5. Inside the cart, Body is child 0 and Path is child 1.
    // Inserting an object in between shifts both the edits and the expected places.
    return {{"chunks",
             Json::array({{{"name", "World"},
                           {"children",
                            Json::array({
                                Object("Start", Json::array({{{"type", "LevelStartTile"}}})),
                                {{"name", "Patch"},
                                 {"position", {-5, 0, 10}},
                                 {"scale", {3, 1, 10}},
                                 {"components", Json::array({{{"type", "Grass"},
                                                              {"xRatio", 0.5},
                                                              {"zRatio", 1},
                                                              {"offsetX", 0.25},
                                                              {"offsetZ", -1}}})}},
                                Object("Cart",
                                       Json::array({{{"type", "PropsMover"},
                                                     {"props", "Body"},
                                                     {"path", "Path"},
                                                     {"speed", 3},
                                                     {"looping", false},
                                                     {"gizmos", "Selected"},
                                                     {"gizmosColor", {0, 1, 0, 1}}}}),
                                       Json::array({{{"name", "Body"}},
                                                    {{"name", "Path"}, {"children", waypoints}}})),
                                Object("Sails", Json::array({{{"type", "PropsRotator"},
                                                              {"speed", {0, 0, 45}}}})),
                                Object("Sign", Json::array({{{"type", "RotatingBehavior"},
                                                             {"axis", {0, 1, 0}},
                                                             {"speed", 90}},
                                                            {{"type", "LookAtCam"}}})),
                                {{"name", "End"},
                                 {"position", {0, 0, 40}},
                                 {"components", Json::array({{{"type", "LevelEndTile"}}})}},
                            })}}})}};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, before the
// loader opens the file.
void Write(const std::filesystem::path& path, const Json& json) {
    std::ofstream(path, std::ios::binary) << json.dump();
}

TEST(WorldContent, ReadsGrassMoversRotatorsAndSigns) {
    testsupport::TempDir dir;
    Write(dir / "chunks.json", WorldChunk());
    LevelContentLoader loader;
    const auto chunks = loader.LoadChunkFile(dir / "chunks.json");
    ASSERT_EQ(chunks.size(), 1u);

    engine::testing::World world;
    // The checks run on an instance, not on the prefab, so they also cover the copy: settings and
    // links between objects have to survive it.
    engine::GameObject& copy = world.GetScene().Instantiate(chunks.front()->Prefab());
    engine::Transform& t = copy.GetTransform();

    // Find takes a name relative to the chunk's root, and a slash steps down a level, as in
    // "Cart/Body" further on.
    const Grass* grass = t.Find("Patch")->GetGameObject().GetComponent<Grass>();
    ASSERT_NE(grass, nullptr);
    EXPECT_FLOAT_EQ(grass->GrassXRatio(), 0.5f);
    EXPECT_FLOAT_EQ(grass->GrassZRatio(), 1.0f);

    PropsMover* mover = t.Find("Cart")->GetGameObject().GetComponent<PropsMover>();
    ASSERT_NE(mover, nullptr);
    EXPECT_FLOAT_EQ(mover->Speed(), 3.0f);
    EXPECT_FALSE(mover->IsLooping());
    // The mover was linked to the body and the path: after its start the body stands on A.
    world.Step(0.0f);
    // The step lasts zero seconds, so the mover starts but covers no distance at its speed of 3,
    // and the body can be compared with A exactly.
    EXPECT_EQ(mover->WayPointCount(), 3);
    EXPECT_EQ(t.Find("Cart/Body")->Position(), t.Find("Cart/Path/A")->Position());
    std::vector<KOZ::PrototypeTemplate::GizmoSphere> spheres;
    std::vector<KOZ::PrototypeTemplate::GizmoLine> lines;
    // The first argument says whether the object is selected. The content asks for "Selected", so
    // false must add nothing, and true adds one sphere for each of the three waypoints. The same
    // lists serve both calls, so the first one has to leave them empty for the count of 3 to hold.
    mover->ListGizmos(false, spheres, lines);
    EXPECT_TRUE(spheres.empty()) << "shown only while selected";
    mover->ListGizmos(true, spheres, lines);
    ASSERT_EQ(spheres.size(), 3u);
    EXPECT_EQ(spheres[0].Color, glm::vec4(0, 1, 0, 1));

    const auto* sails = t.Find("Sails")->GetGameObject().GetComponent<PropsRotator>();
    ASSERT_NE(sails, nullptr);
    // This rotator takes one speed per axis, while the sign's RotatingBehavior takes an axis and a
    // single speed.
    EXPECT_EQ(sails->Speed(), glm::vec3(0, 0, 45));
    const engine::GameObject& sign = t.Find("Sign")->GetGameObject();
    ASSERT_NE(sign.GetComponent<RotatingBehavior>(), nullptr);
    EXPECT_FLOAT_EQ(sign.GetComponent<RotatingBehavior>()->RotationSpeed(), 90.0f);
    EXPECT_NE(sign.GetComponent<LookAtCam>(), nullptr);
}

// One way to spoil the valid content. Place is compared exactly with the path the loader reports,
// while Problem needs to be just a part of its message, so the wording around it can change.
struct BadWorld {
    const char* Name;
    // Receives the whole file, not a single chunk, because Children starts from the "chunks"
    // member.
    std::function<void(Json& chunk)> Break;
    const char* Place;
    const char* Problem;
};

void PrintTo(const BadWorld& c, std::ostream* os) {
    *os << c.Name;
}

class BadWorldContent : public ::testing::TestWithParam<BadWorld> {};

// Returns a reference into the file, so an edit made through it changes what gets written. The
// non-const operator[] adds a missing member as null, so a misspelt key here would alter the
// content instead of failing.
Json& Children(Json& file) {
    return file["chunks"][0]["children"];
}

TEST_P(BadWorldContent, IsRefusedWithItsPlace) {
    testsupport::TempDir dir;
    // Each case starts from a freshly built valid file, so the single edit is the one reason for
    // the loader to refuse it.
    Json file = WorldChunk();
    GetParam().Break(file);
    Write(dir / "chunks.json", file);
    LevelContentLoader loader;
    // The exception is caught by hand because both its place and its problem are checked. An
    // exception of another type passes this handler, and GoogleTest then fails the test.
    try {
        loader.LoadChunkFile(dir / "chunks.json");
        // Reached when loading succeeds. FAIL records the failure and returns, so an accepted file
        // can't pass unnoticed.
        FAIL() << "the broken file was accepted";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.Place(), GetParam().Place);
        EXPECT_THAT(e.Problem(), ::testing::HasSubstr(GetParam().Problem));
    }
}

// Places point at the member that is wrong, not at the object holding it. Some cases depend on how
// members combine: without "props" the mover moves its own object, and the path, being a child of
// the cart, would travel along. The last argument turns Name into the test's name, so names must
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, BadWorldContent,
    ::testing::Values(
        BadWorld{"ZeroGrassRatio", [](Json& f) { Children(f)[1]["components"][0]["xRatio"] = 0; },
                 "chunks[0].children[1].components[0].xRatio", "positive"},
        BadWorld{"UnknownGrassMember",
                 [](Json& f) { Children(f)[1]["components"][0]["density"] = 3; },
                 "chunks[0].children[1].components[0].density", ""},
        BadWorld{"MoverPathMissing",
                 [](Json& f) { Children(f)[2]["components"][0]["path"] = "Rails"; },
                 "chunks[0].children[2].components[0].path", "no such object"},
        BadWorld{"MoverPathWithoutWaypoint",
                 [](Json& f) { Children(f)[2]["children"][1]["children"] = Json::array(); },
                 "chunks[0].children[2].components[0].path", "no waypoint"},
        BadWorld{"BackAndForthOverOneWaypoint",
                 [](Json& f) {
                     // One waypoint is too few here because the cart has looping set to false and
                     // goes back and forth, which takes two ends. The error points at "path", the
                     // member that leads to the waypoints.
                     Children(f)[2]["children"][1]["children"] = Json::array({{{"name", "A"}}});
                 },
                 "chunks[0].children[2].components[0].path", "at least two waypoints"},
        BadWorld{"PathMovingWithTheProp",
                 [](Json& f) { Children(f)[2]["components"][0].erase("props"); },
                 "chunks[0].children[2].components[0].path", "must not move with the prop"},
        BadWorld{"PropAmongItsWaypoints",
                 [](Json& f) { Children(f)[2]["components"][0]["props"] = "Path/A"; },
                 "chunks[0].children[2].components[0].props", "one of its own waypoints"},
        BadWorld{"UnknownGizmos",
                 [](Json& f) { Children(f)[2]["components"][0]["gizmos"] = "Sometimes"; },
                 "chunks[0].children[2].components[0].gizmos", "\"Never\""},
        BadWorld{"NegativeSpeed", [](Json& f) { Children(f)[2]["components"][0]["speed"] = -1; },
                 "chunks[0].children[2].components[0].speed", "positive"},
        BadWorld{"RotatorSpeedNotAVector",
                 [](Json& f) { Children(f)[3]["components"][0]["speed"] = 45; },
                 "chunks[0].children[3].components[0].speed", ""},
        BadWorld{"LookAtCamWithMembers",
                 [](Json& f) { Children(f)[4]["components"][1]["target"] = "Camera"; },
                 "chunks[0].children[4].components[1].target", ""}),
    [](const ::testing::TestParamInfo<BadWorld>& info) { return std::string(info.param.Name); });

}  // namespace
