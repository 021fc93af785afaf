/*
 * Checks the engine's small services: seeded random numbers, preferences in memory and on disk,
 * resets of static state, the scaled clock, quit hooks, and the test world that hands out fakes of
 * them. Tests build the objects they use, so little carries over between them. The exception is
 * the static-state registry, which outlives a test: its callbacks here capture locals by
 * reference, so each name is unregistered before its test returns.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/core/StaticState.h"
#include "platform/core/Time.h"
#include "support/TestWorld.h"

namespace {

TEST(RandomTest, SameSeedSameSequenceAndRangesHold) {
    engine::Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const std::uint32_t x = a.NextUInt();
        EXPECT_EQ(x, b.NextUInt());
        // Two seeds may agree on a single draw, so it is enough that one of the 100 differs.
        differs |= x != c.NextUInt();
    }
    EXPECT_TRUE(differs);

    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = a.Range(0, 5);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 5);  // max exclusive
        seen.insert(v);
        const float f = a.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        const float u = a.Value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    // After 2000 draws over five values, a missing one would mean the range does not reach all of
    // them.
    EXPECT_EQ(seen.size(), 5u);
    // An empty or reversed span gives back its first argument: 3 for (3, 3) and 5 for (5, 2).
    EXPECT_EQ(a.Range(3, 3), 3);
    EXPECT_EQ(a.Range(5, 2), 5);
    // The full int span does not overflow.
    const int wide = a.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());
    // By now a has drawn thousands more numbers than b, so equal results show that InitState
    // restarts the sequence whatever came before.
    a.InitState(42);
    b.InitState(42);
    EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
    EXPECT_LE(glm::length(a.InsideUnitSphere()), 1.0f);
}

TEST(PreferencesTest, KindsAreKeptApartAndDefaultsApply) {
    engine::MemoryPreferences p;
    p.SetInt("level", 4);
    p.SetFloat("volume", 0.5f);
    p.SetString("name", "runner");
    EXPECT_EQ(p.GetInt("level"), 4);
    EXPECT_EQ(p.GetFloat("level", -1.0f), -1.0f);  // another kind reads as the default
    EXPECT_EQ(p.GetString("missing", "d"), "d");
    EXPECT_TRUE(p.HasKey("volume"));
    p.DeleteKey("volume");
    EXPECT_FALSE(p.HasKey("volume"));
    p.DeleteAll();
    EXPECT_FALSE(p.HasKey("level"));
    p.Save();
    EXPECT_EQ(p.SaveCount(), 1);
}

TEST(PreferencesTest, FileRoundTripsAwkwardTextAndSurvivesDamage) {
    engine::testing::World world;  // for its fresh data folder
    const auto file = world.DataPath() / "prefs" / "settings.txt";
    {
        engine::FilePreferences p(file);
        // The file text further down has tabs between fields and newlines between entries, so this
        // key and value come back whole only if such characters are escaped on saving.
        p.SetString("tab\tkey", "line1\nline2\\end");
        p.SetFloat("f", 0.1f);
        p.SetInt("i", -7);
        p.Save();
    }
    engine::FilePreferences back(file);
    EXPECT_TRUE(back.LoadWarning().empty());
    EXPECT_EQ(back.GetString("tab\tkey"), "line1\nline2\\end");
    // Exact equality: the saved text must carry enough digits to give back the same float.
    EXPECT_EQ(back.GetFloat("f"), 0.1f);
    EXPECT_EQ(back.GetInt("i"), -7);

    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // next object loads it.
    std::ofstream(file, std::ios::trunc) << "QVPREFS 1\ni\tbroken\tnot-a-number\n";
    engine::FilePreferences damaged(file);
    EXPECT_FALSE(damaged.HasKey("broken"));
    EXPECT_NE(damaged.LoadWarning().find("moved aside"), std::string::npos);
    int asideFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        asideFiles += entry.path().filename().string().find("settings.txt.corrupt-") == 0;
    }
    EXPECT_EQ(asideFiles, 1);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(StaticStateTest, ResetsRunByLifetime) {
    int process = 0, scene = 0;
    engine::StaticState::Register("test.process", [&] { ++process; });
    engine::StaticState::Register(
        "test.scene", [&] { ++scene; }, engine::StaticLifetime::Scene);
    // The entry registered without a lifetime is left alone by a scene reset; it runs on ResetAll
    // or by name.
    engine::StaticState::ResetSceneState();
    EXPECT_EQ(process, 0);
    EXPECT_EQ(scene, 1);
    engine::StaticState::ResetAll();
    EXPECT_EQ(process, 1);
    EXPECT_EQ(scene, 2);
    EXPECT_TRUE(engine::StaticState::Reset("test.process"));
    EXPECT_FALSE(engine::StaticState::Reset("test.none"));
    engine::StaticState::Unregister("test.process");
    engine::StaticState::Unregister("test.scene");
    EXPECT_FALSE(engine::StaticState::IsRegistered("test.scene"));
}

TEST(StaticStateTest, SceneLoadResetsSceneStateAndTestWorldsResetEverything) {
    int scene = 0, process = 0;
    engine::StaticState::Register(
        "test.scene", [&] { ++scene; }, engine::StaticLifetime::Scene);
    engine::StaticState::Register("test.process", [&] { ++process; });
    {
        engine::testing::World world;  // resets all at start
        EXPECT_EQ(process, 1);
        // The world's start already ran both callbacks, so the load takes scene from 1 to 2 and
        // leaves process at 1.
        world.LoadScene({"A", nullptr});
        EXPECT_EQ(scene, 2);
        EXPECT_EQ(process, 1);
    }
    EXPECT_EQ(process, 2);  // and at the end
    engine::StaticState::Unregister("test.scene");
    engine::StaticState::Unregister("test.process");
}

TEST(TimeTest, ScaledAndUnscaledClocks) {
    engine::Time t;
    EXPECT_EQ(t.frameCount(), 0);
    t.Advance(0.5f);
    t.SetTimeScale(2.0f);
    // Scaled time is 0.5 * 1 + 0.25 * 2 = 1.0 and unscaled time 0.5 + 0.25 = 0.75; a new scale
    // does not touch time already counted.
    t.Advance(0.25f);
    EXPECT_EQ(t.frameCount(), 2);
    EXPECT_FLOAT_EQ(t.deltaTime(), 0.5f);
    EXPECT_FLOAT_EQ(t.unscaledDeltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(t.time(), 1.0f);
    EXPECT_FLOAT_EQ(t.unscaledTime(), 0.75f);
    EXPECT_FLOAT_EQ(t.realtimeSinceStartup(), 0.75f);
    EXPECT_THROW(t.Advance(-0.1f), std::out_of_range);
    // NaN compares false with every number, so a bare check for below zero would let it through.
    EXPECT_THROW(t.Advance(std::numeric_limits<float>::quiet_NaN()), std::out_of_range);
    EXPECT_THROW(t.SetTimeScale(-1.0f), std::out_of_range);
}

TEST(ApplicationTest, QuitHooksRunOnceAndRemovedOnesNot) {
    engine::Application app({});
    int a = 0, b = 0;
    app.AddQuitHook([&] { ++a; });
    const engine::EventToken t = app.AddQuitHook([&] { ++b; });
    app.RemoveQuitHook(t);
    app.RunQuitHooks();
    // The second run must find nothing left to call, so a stays at 1.
    app.RunQuitHooks();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    app.SetTargetFrameRate(60);
    EXPECT_EQ(app.TargetFrameRate(), 60);
}

TEST(TestWorldTest, ProvidesFakeServicesAndSteps) {
    engine::testing::World world;
    engine::Platform& p = world.GetPlatform();
    ASSERT_NE(p.Application, nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(p.Application->PersistentDataPath()));
    EXPECT_EQ(p.Preferences, &world.Preferences());
    EXPECT_EQ(p.Rng, &world.Rng());
    EXPECT_EQ(world.StepFor(1.0f, 0.25f), 4);
    EXPECT_FLOAT_EQ(world.GetTime().time(), 1.0f);
    world.Log().LogWarning("careful");
    EXPECT_TRUE(world.CapturedLog().Contains("careful", engine::LogType::Warning));
    EXPECT_THROW(world.ReloadFirstScene(), std::logic_error);
}

}  // namespace
