/*
 * Drives a scene frame by frame through a test world and checks which lifecycle hooks run, in what
 * order, and which objects remain. Probes, stages and small helper components append text to the
 * fixture's journal, and the tests compare it with an exact sequence, often after clearing out the
 * entries made during setup. Destruction and scene loads wait for a frame boundary, so tests
 * inspect Ref handles and Find results on both sides of a Step. The static Singleton::Instance
 * outlives a single test, so the tests that use it reset it at both ends.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Probe.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "support/TestWorld.h"

using coretest::Journal;
using coretest::Probe;
using engine::GameObject;
using engine::Ref;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Writes its name each time the frame reaches its slot, so one class can stand in for physics,
// tweens, render and poll.
class Stage final : public engine::IFrameStage {
public:
    Stage(Journal& journal, std::string name) : _journal(&journal), _name(std::move(name)) {}
    void Step(engine::World&, float) override { _journal->push_back(_name); }

private:
    Journal* _journal;
    std::string _name;
};

class JournalInput final : public engine::IInputSource {
public:
    explicit JournalInput(Journal& journal) : _journal(&journal) {}
    // Leaves the sample untouched; only the moment of the call matters here.
    void Sample(engine::InputSample&) override { _journal->push_back("input"); }

private:
    Journal* _journal;
};

/// Writes "time@<frame>" when time has already advanced for the frame it updates in.
class FrameReader : public engine::Component {
public:
    explicit FrameReader(Journal& journal) : _journal(&journal) {}
    void Update() override {
        // The second Step is expected to write "time@2". A lower number would mean that the clock
        // moved on only after the Updates.
        _journal->push_back("time@" + std::to_string(GetTime().frameCount()));
    }

private:
    Journal* _journal;
};

// Calls Destroy from inside the Update walk. The Ref turns false once the victim is gone, so later
// frames skip the call instead of dereferencing null.
class Destroyer : public engine::Component {
public:
    explicit Destroyer(GameObject& victim) : _victim(&victim) {}
    void Update() override {
        if (_victim)
            GetScene().Destroy(*_victim.Get());
    }

private:
    Ref<GameObject> _victim;
};

// Waits before it writes, so starting it leaves no entry and each later resume adds one. The
// coroutine frame holds only a reference to the journal, which must therefore outlive the routine.
engine::Routine Resumes(Journal& journal) {
    for (;;) {
        co_await engine::NextFrame{};
        journal.push_back("routine");
    }
}

class SceneTest : public ::testing::Test {
protected:
    Journal journal;  // outlives the world: teardown hooks still write to it
    engine::testing::World world;
    // Bound once, after world is built, so it must stay declared below it. Tests go on using it
    // after a scene load, which relies on the load refilling this Scene rather than replacing it.
    engine::Scene& scene = world.GetScene();
};

TEST_F(SceneTest, FrameRunsTheStagesInTheFixedOrder) {
    Stage physics(journal, "physics"), tweens(journal, "tweens"), render(journal, "render"),
        poll(journal, "poll");
    JournalInput input(journal);
    world.SetStage(engine::FrameStageSlot::Physics, &physics);
    world.SetStage(engine::FrameStageSlot::Tweens, &tweens);
    world.SetStage(engine::FrameStageSlot::Render, &render);
    // Poll and input are registered last but expected at the front of the frame, so the order
    // cannot come from registration.
    world.AddPollStage(poll);
    world.SetInputSource(&input);

    GameObject& a = scene.CreateGameObject("a");
    a.AddComponent<FrameReader>(journal);
    Probe& probe = a.AddComponent<Probe>(journal, "p");
    probe.StartRoutine(Resumes(journal));
    GameObject& victim = scene.CreateGameObject("victim");
    victim.AddComponent<Probe>(journal, "v");
    a.AddComponent<Destroyer>(victim);
    world.Step();  // first frame: Starts
    journal.clear();

    // The victim was destroyed in the first frame; nothing of it runs any more.
    world.Step();
    // The routine resumes after the Updates and before the tweens. An entry starting with "v."
    // would mean that the victim had outlived the frame in which Destroyer asked for its removal.
    EXPECT_THAT(journal, ElementsAre("input", "poll", "physics", "time@2", "p.Update", "routine",
                                     "tweens", "p.LateUpdate", "render"));
}

TEST_F(SceneTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesChildren) {
    GameObject& parent = scene.CreateGameObject("parent");
    GameObject& child = scene.CreateGameObject("child", &parent.GetTransform());
    GameObject& grandchild = scene.CreateGameObject("grandchild", &child.GetTransform());
    grandchild.AddComponent<Probe>(journal, "g");
    Ref<GameObject> parentRef(parent), childRef(child), grandRef(grandchild);
    Ref<Probe> probeRef(grandchild.GetComponent<Probe>());
    // Lets the probe start first, so that its Start cannot mix with the teardown entries checked
    // below.
    world.Step();

    // Called between frames, so the removal falls at the end of the next Step. The mark reaches
    // down to the grandchild immediately.
    scene.Destroy(parent);
    // Marked at once, still present until the frame ends.
    EXPECT_TRUE(grandchild.IsMarkedForDestroy());
    EXPECT_TRUE(grandRef);
    EXPECT_EQ(scene.Find("child"), nullptr);  // doomed objects are not found any more
    journal.clear();
    world.Step();

    // No Update or LateUpdate appears although a whole frame ran: a marked object is already left
    // out of the walks.
    EXPECT_THAT(journal, ElementsAre("g.OnDisable", "g.OnDestroy"));
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(grandRef);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST_F(SceneTest, DelayedDestroyWaitsForGameTime) {
    GameObject& object = scene.CreateGameObject("fx");
    Ref<GameObject> ref(object);
    scene.Destroy(object, 0.5f);
    // Game time reaches 0.45 s, short of the 0.5 s delay; the second StepFor adds the missing 0.05
    // s.
    world.StepFor(0.45f, 0.05f);
    EXPECT_TRUE(ref);
    world.StepFor(0.05f, 0.05f);
    EXPECT_FALSE(ref);
}

TEST_F(SceneTest, DestroyingAComponentLeavesItsObject) {
    GameObject& object = scene.CreateGameObject("o");
    Probe& probe = object.AddComponent<Probe>(journal, "p");
    Ref<Probe> ref(probe);
    scene.Destroy(probe);
    EXPECT_EQ(object.GetComponent<Probe>(), &probe);  // still there during the frame
    world.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(object.GetComponent<Probe>(), nullptr);
    EXPECT_EQ(scene.Find("o"), &object);
    // A Transform cannot be removed on its own; the call is refused with an exception and the
    // object stays as it was.
    EXPECT_THROW(scene.Destroy(object.GetTransform()), std::invalid_argument);
}

TEST_F(SceneTest, StartRunsOnceBeforeTheFirstUpdateOfTheFrame) {
    GameObject& object = scene.CreateGameObject("o");
    object.AddComponent<Probe>(journal, "a");
    object.AddComponent<Probe>(journal, "b");
    // Adding to an active object runs Awake and OnEnable on the spot, so the pairs follow each
    // other per component.
    EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"));
    journal.clear();
    world.Step();
    world.Step();
    // Start is batched: both components start before either updates. The second Step adds no
    // further Start.
    EXPECT_THAT(journal, ElementsAre("a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate",
                                     "b.LateUpdate", "a.Update", "b.Update", "a.LateUpdate",
                                     "b.LateUpdate"));
}

TEST_F(SceneTest, DisabledComponentStartsOnlyWhenEnabled) {
    GameObject& object = scene.CreateGameObject("o");
    Probe& probe = object.AddComponent<Probe>(journal, "p");
    // Awake and OnEnable have already run inside AddComponent, so Start is the one hook still
    // owed.
    probe.SetEnabled(false);
    world.Step();
    journal.clear();
    // Frames spent disabled must neither run Start nor use it up; it is still expected after the
    // component is enabled.
    world.Step();
    EXPECT_THAT(journal, IsEmpty());
    probe.SetEnabled(true);
    world.Step();
    EXPECT_THAT(journal, ElementsAre("p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"));
}

TEST_F(SceneTest, ActivationSendsHooksDownTheHierarchy) {
    GameObject& parent = scene.CreateGameObject("parent");
    GameObject& child = scene.CreateGameObject("child", &parent.GetTransform());
    parent.AddComponent<Probe>(journal, "parent");
    child.AddComponent<Probe>(journal, "child");
    journal.clear();

    // The child keeps its own flag on and is inactive only through its parent, yet it still
    // receives OnDisable, after the parent's.
    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_THAT(journal, ElementsAre("parent.OnDisable", "child.OnDisable"));
    journal.clear();

    // A child switched off on its own stays off when the parent comes back.
    child.SetActive(false);
    // The child was already inactive through its parent, so clearing its own flag changes nothing
    // in effect and sends no second OnDisable.
    EXPECT_THAT(journal, IsEmpty());
    parent.SetActive(true);
    EXPECT_THAT(journal, ElementsAre("parent.OnEnable"));
    EXPECT_FALSE(child.ActiveInHierarchy());
    journal.clear();

    world.Step();
    // The child has still not been started, since it was inactive for the whole frame.
    EXPECT_THAT(journal, ElementsAre("parent.Start", "parent.Update", "parent.LateUpdate"));
}

TEST_F(SceneTest, ComponentAddedToAnInactiveObjectAwakesOnActivation) {
    GameObject& object = scene.CreateGameObject("o");
    object.SetActive(false);
    object.AddComponent<Probe>(journal, "p");
    // Even Awake is held back while the object is inactive; the first activation then delivers it
    // ahead of OnEnable.
    EXPECT_THAT(journal, IsEmpty());
    object.SetActive(true);
    EXPECT_THAT(journal, ElementsAre("p.Awake", "p.OnEnable"));
}

TEST_F(SceneTest, ReparentingUnderAnInactiveParentDisables) {
    GameObject& off = scene.CreateGameObject("off");
    off.SetActive(false);
    GameObject& object = scene.CreateGameObject("o");
    object.AddComponent<Probe>(journal, "p");
    journal.clear();
    // The object's own flag stays on. Moving it under an inactive parent changes its effective
    // state, and that alone sends OnDisable.
    object.GetTransform().SetParent(&off.GetTransform());
    EXPECT_THAT(journal, ElementsAre("p.OnDisable"));
    EXPECT_FALSE(object.ActiveInHierarchy());
}

/// Reads a sibling's value in Awake: works only when the whole copy exists before any Awake.
class NeedsChild : public engine::Component {
public:
    explicit NeedsChild(Journal& journal) : _journal(&journal) {}
    void Awake() override {
        // The search goes down from this object, so it finds the probe only if the child has
        // already been built and given its component.
        _journal->push_back(GetGameObject().GetComponentInChildren<Probe>() != nullptr
                                ? "root.Awake saw child"
                                : "root.Awake without child");
    }

private:
    Journal* _journal;
};

TEST_F(SceneTest, InstantiateAwakesOnceTheWholeTreeExists) {
    engine::Placement placement;
    placement.Position = {1.0f, 2.0f, 3.0f};
    engine::Prefab prefab(
        "Bullet",
        [this](GameObject& root) {
            // On an active object outside a prefab this would run Awake at once. Instantiate must
            // hold it back until the builder returns, which is why both "built" entries come
            // first.
            root.AddComponent<NeedsChild>(journal);
            journal.push_back("built root");
            GameObject& child = root.GetScene().CreateGameObject("Tip", &root.GetTransform());
            child.AddComponent<Probe>(journal, "tip");
            journal.push_back("built child");
        },
        placement);
    GameObject& holder = scene.CreateGameObject("holder");
    holder.GetTransform().SetPosition({10.0f, 0.0f, 0.0f});

    GameObject& copy = scene.Instantiate(prefab, &holder.GetTransform());

    EXPECT_THAT(journal, ElementsAre("built root", "built child", "root.Awake saw child",
                                     "tip.Awake", "tip.OnEnable"));
    EXPECT_EQ(copy.Name(), "Bullet");
    EXPECT_EQ(copy.GetTransform().LocalPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
    // The prefab's placement is local to the parent: the holder at x = 10 plus the local x of 1
    // gives 11, while y and z stay 2 and 3.
    EXPECT_EQ(copy.GetTransform().Position(), glm::vec3(11.0f, 2.0f, 3.0f));

    // This overload's position and rotation replace the prefab's own placement, and with no parent
    // they are world values.
    GameObject& placed =
        scene.Instantiate(prefab, {0.0f, 0.0f, 5.0f}, engine::EulerToQuat({0.0f, 90.0f, 0.0f}));
    EXPECT_EQ(placed.GetTransform().Position(), glm::vec3(0.0f, 0.0f, 5.0f));
    // The angle has been through a quaternion and back, so it is compared with a tolerance.
    EXPECT_NEAR(placed.GetTransform().EulerAngles().y, 90.0f, 1e-3f);

    // A default-constructed prefab has nothing to build and is rejected.
    EXPECT_THROW(scene.Instantiate(engine::Prefab{}), std::invalid_argument);
}

TEST_F(SceneTest, PrefabWhoseBuilderThrowsLeavesNoAwakeCopy) {
    engine::Prefab broken("Broken", [this](GameObject& root) {
        root.AddComponent<Probe>(journal, "p");
        throw std::runtime_error("bad data");
    });
    // The builder's exception reaches the caller unchanged. The half-built copy is gone after the
    // next Step, without OnDisable or OnDestroy, as its probe had not been awakened.
    EXPECT_THROW(scene.Instantiate(broken), std::runtime_error);
    world.Step();
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST_F(SceneTest, FindsSkipInactiveObjectsUnlessAsked) {
    GameObject& a = scene.CreateGameObject("a");
    a.SetTag("Enemy");
    Probe& pa = a.AddComponent<Probe>(journal, "a");
    GameObject& b = scene.CreateGameObject("b");
    b.SetTag("Enemy");
    Probe& pb = b.AddComponent<Probe>(journal, "b");
    b.SetActive(false);

    EXPECT_EQ(scene.FindObjectOfType<Probe>(), &pa);
    EXPECT_THAT(scene.FindObjectsOfType<Probe>(), ElementsAre(&pa));
    EXPECT_THAT(scene.FindObjectsOfType<Probe>(true), ElementsAre(&pa, &pb));
    EXPECT_THAT(scene.FindGameObjectsWithTag("Enemy"), ElementsAre(&a));
    EXPECT_EQ(scene.Find("b"), nullptr);
    EXPECT_EQ(scene.FindWithTag("Enemy"), &a);
    // The search includes the object itself, and asking for the base type matches its first
    // component, the Transform, ahead of the probe.
    EXPECT_EQ(a.GetComponentInChildren<engine::Component>(), &a.GetTransform());
}

TEST_F(SceneTest, ExceptionInAHookIsLoggedAndTheFrameGoesOn) {
    struct Throws : engine::Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    GameObject& bad = scene.CreateGameObject("Bad");
    bad.AddComponent<Throws>();
    // Created after the throwing object, so its Update comes later in the same walk and shows that
    // the walk carried on.
    scene.CreateGameObject("good").AddComponent<Probe>(journal, "good");
    journal.clear();
    world.Step();
    EXPECT_THAT(journal, ElementsAre("good.Start", "good.Update", "good.LateUpdate"));
    // The log entry names the hook, the object and the exception's text.
    EXPECT_TRUE(world.CapturedLog().Contains("Update on 'Bad': boom", engine::LogType::Error));
    world.CapturedLog().Clear();
}

// The Update and LateUpdate walks hold only components whose type defines the hook; every way of
// defining it must count, and creation order must hold across the kinds.
struct Noter : engine::Component {
    explicit Noter(Journal& journal) : J(&journal) {}
    Journal* J;
    // The prefix is the name given to the object, which lets one class serve several entries in
    // the expected order.
    void Note(const char* hook) { J->push_back(Name() + "." + hook); }
};
struct Updates : Noter {
    using Noter::Noter;
    void Update() override { Note("Update"); }
};
struct BothHooks : Noter {
    using Noter::Noter;
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
};
struct InheritsBoth : BothHooks {
    using BothHooks::BothHooks;  // defines nothing itself
};
// A private override is still reached through a virtual call on the base. Detection that names the
// member from outside the class would fail on access and miss it.
struct PrivateLate : Noter {
    using Noter::Noter;

private:
    void LateUpdate() override { Note("LateUpdate"); }
};
// Defines neither walked hook, so its Awake should be its only entry.
struct Silent : Noter {
    using Noter::Noter;
    void Awake() override { Note("Awake"); }
};
/// Once armed, switches off a later updater and destroys another during the walk.
struct Meddler : Noter {
    using Noter::Noter;
    bool Armed = false;
    // Must be set before Armed, as Update uses it without a check; the same goes for Doomed.
    engine::Component* Off = nullptr;
    Ref<GameObject> Doomed;
    void Update() override {
        Note("Update");
        if (!Armed)
            return;
        // Disarms first, so the interference happens in one frame only.
        Armed = false;
        Off->SetEnabled(false);
        GetScene().Destroy(*Doomed);
    }
};

TEST_F(SceneTest, UpdateWalksReachEveryDefinerInCreationOrder) {
    // Gives every component its own object, so the order of the calls is the creation order that
    // the walks must follow.
    const auto add = [&]<typename T>(const char* name) -> T& {
        return scene.CreateGameObject(name).AddComponent<T>(journal);
    };
    add.operator()<Silent>("silent");
    add.operator()<PrivateLate>("private");
    add.operator()<InheritsBoth>("inherits");
    add.operator()<Updates>("updates");
    add.operator()<BothHooks>("both");
    world.Step();
    // Awake is written while the objects are being added. "private" was created before "inherits"
    // but is absent from the Update entries, because it defines only LateUpdate.
    EXPECT_THAT(journal,
                ElementsAre("silent.Awake", "inherits.Update", "updates.Update", "both.Update",
                            "private.LateUpdate", "inherits.LateUpdate", "both.LateUpdate"));

    // Created before both of its targets, so the walk reaches it first and its changes must take
    // effect on entries still ahead.
    auto& meddler = add.operator()<Meddler>("meddler");
    meddler.Off = &add.operator()<Updates>("switched off");
    meddler.Doomed = add.operator()<BothHooks>("doomed").GetGameObject();
    world.Step();  // their Start
    // Proves that "doomed" was being walked before, so its absence in the next frame comes from
    // the Destroy.
    EXPECT_EQ(journal.back(), "doomed.LateUpdate");
    journal.clear();
    meddler.Armed = true;
    world.Step();
    // Neither "switched off" nor "doomed" appears in either walk, so both changes count within the
    // frame that makes them.
    EXPECT_THAT(journal,
                ElementsAre("inherits.Update", "updates.Update", "both.Update", "meddler.Update",
                            "private.LateUpdate", "inherits.LateUpdate", "both.LateUpdate"));
    EXPECT_FALSE(meddler.Doomed);
}

/// The template graph's pattern: one instance survives scene loads, copies remove themselves.
class Singleton : public engine::Component {
public:
    static inline Ref<Singleton> Instance;
    void Awake() override {
        // A Ref whose object is gone reads as empty, so the next copy takes over. An object merely
        // marked for destruction still reads as present, and a new copy would give way to it.
        if (Instance && Instance.Get() != this) {
            GetScene().Destroy(GetGameObject());
            return;
        }
        Instance = this;
        GetScene().DontDestroyOnLoad(GetGameObject());
    }
};

TEST_F(SceneTest, SceneReloadKeepsSurvivorsAndRebuildsTheRest) {
    int builds = 0;
    engine::SceneDefinition first{"Main", [&](engine::Scene& s) {
                                      ++builds;
                                      s.CreateGameObject("Graph").AddComponent<Singleton>();
                                      GameObject& level = s.CreateGameObject("Level");
                                      s.CreateGameObject("Chunk", &level.GetTransform());
                                      level.AddComponent<Probe>(journal, "level");
                                  }};
    Singleton::Instance.Reset();
    world.LoadScene(first);
    EXPECT_EQ(scene.Name(), "Main");
    Singleton* graph = Singleton::Instance.Get();
    ASSERT_NE(graph, nullptr);
    // The rebuilt level has the same name, so only a handle to the old object can tell the two
    // apart.
    Ref<GameObject> oldLevel(scene.Find("Level"));
    world.Step();
    journal.clear();

    // Between frames the reload opens the next frame; the new graph copy removes itself.
    world.App().RequestReloadFirstScene();
    // The request is only noted; the builder has not run again and the old level is still alive.
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(oldLevel);
    world.Step();
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(oldLevel);
    EXPECT_EQ(Singleton::Instance.Get(), graph);
    // Inactive objects are included, so a leftover copy could not hide by being switched off.
    EXPECT_EQ(scene.FindObjectsOfType<Singleton>(true).size(), 1u);

    // Inside a frame (the debug panel's reset) it happens at the end of that frame.
    oldLevel = scene.Find("Level");
    struct Reloader : engine::Component {
        void Update() override {
            // Asks for the reload and then destroys itself in the same Update; both wait for the
            // end of this frame.
            GetWorld().ReloadFirstScene();
            GetScene().Destroy(*this);
        }
    };
    scene.CreateGameObject("reloader").AddComponent<Reloader>();
    // The current level had its Start in the previous Step, because that load opened the frame;
    // hence the entries begin with "level.Update". The level built at the end of this frame gets
    // Awake and OnEnable, with Start left for the next one.
    journal.clear();
    world.Step();

    EXPECT_EQ(builds, 3);
    EXPECT_FALSE(oldLevel);
    EXPECT_EQ(Singleton::Instance.Get(), graph);  // the surviving graph is still the one
    EXPECT_EQ(scene.FindObjectsOfType<Singleton>().size(), 1u);
    EXPECT_NE(scene.Find("Level"), nullptr);
    EXPECT_NE(scene.Find("Chunk"), nullptr);
    EXPECT_EQ(scene.Find("reloader"), nullptr);
    // The old level went down and the new one came up in this frame.
    EXPECT_THAT(journal, ElementsAre("level.Update", "level.LateUpdate", "level.OnDisable",
                                     "level.OnDestroy", "level.Awake", "level.OnEnable"));
    Singleton::Instance.Reset();
}

// The debug panel's reset: the graph destroys itself, then the first scene is asked for. The reload
// must not keep the doomed survivor, and the new graph takes its place.
TEST_F(SceneTest, ASurvivorDestroyedInTheFrameOfAReloadGoesWithIt) {
    engine::SceneDefinition first{
        "Main", [](engine::Scene& s) { s.CreateGameObject("Graph").AddComponent<Singleton>(); }};
    Singleton::Instance.Reset();
    world.LoadScene(first);
    // A separate handle to the old graph, which keeps tracking it after Instance is reset.
    const Ref<Singleton> old = Singleton::Instance;
    ASSERT_TRUE(old);
    world.Step();

    // Between frames, as the runner presses the panel's button: the load opens the next frame.
    scene.Destroy(old->GetGameObject());
    // The destroyed graph exists until the next frame, so without this reset the new copy would
    // find it in Instance and remove itself.
    Singleton::Instance.Reset();
    world.App().RequestReloadFirstScene();
    world.Step();

    EXPECT_FALSE(old);
    ASSERT_TRUE(Singleton::Instance);
    EXPECT_EQ(scene.FindObjectsOfType<Singleton>(true).size(), 1u);
    Singleton::Instance.Reset();
}

TEST_F(SceneTest, SceneLoadAskedForInsideAHookWaitsForTheFrameEnd) {
    struct LoadsNext : engine::Component {
        // Filled in only after AddComponent has returned. This works because a scene load holds
        // back Awake until its builder is done; an earlier Awake would ask for an empty
        // definition.
        engine::SceneDefinition Next;
        void Awake() override { GetWorld().LoadScene(Next); }
    };
    engine::SceneDefinition second{"Second", [](engine::Scene& s) { s.CreateGameObject("b"); }};
    engine::SceneDefinition first{
        "First",
        [&](engine::Scene& s) { s.CreateGameObject("a").AddComponent<LoadsNext>().Next = second; }};
    world.LoadScene(first);
    // The component asking is still running its Awake: nothing may be torn down under it.
    EXPECT_EQ(scene.Name(), "First");
    EXPECT_NE(scene.Find("a"), nullptr);
    // Carries out the waiting load, after which only the second scene's objects are found.
    world.Step();
    EXPECT_EQ(scene.Name(), "Second");
    EXPECT_EQ(scene.Find("a"), nullptr);
    EXPECT_NE(scene.Find("b"), nullptr);
}

TEST_F(SceneTest, QuitSendsOnApplicationQuitThenRunsQuitHooksOnce) {
    scene.CreateGameObject("o").AddComponent<Probe>(journal, "p");
    world.App().AddQuitHook([this] { journal.push_back("hook"); });
    journal.clear();
    world.Quit();
    // The repeated call must add nothing: neither the component hook nor the registered one runs
    // again.
    world.Quit();
    EXPECT_THAT(journal, ElementsAre("p.OnApplicationQuit", "hook"));
}

}  // namespace
