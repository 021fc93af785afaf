#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "support/TestWorld.h"

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

/// Records the objects whose colliders began to touch this object.
class ContactRecorder : public Component {
public:
    void OnTriggerEnter(Collider& other) override { Seen.push_back(other.GetGameObject().Name()); }
    std::vector<std::string> Seen;
};

/// A scene with physics plugged in, stepped at 60 frames per second.
class PhysicsTest : public ::testing::Test {
protected:
    Scene& GetScene() { return _world.GetScene(); }

    GameObject& Make(const std::string& name, const glm::vec3& position,
                     const glm::vec3& euler = {0, 0, 0}, const glm::vec3& scale = {1, 1, 1}) {
        GameObject& o = GetScene().CreateGameObject(name);
        o.GetTransform().SetPosition(position);
        o.GetTransform().SetEulerAngles(euler);
        o.GetTransform().SetLocalScale(scale);
        return o;
    }

    BoxCollider& AddBox(GameObject& o, const glm::vec3& size = {1, 1, 1},
                        const glm::vec3& center = {0, 0, 0}, bool trigger = false) {
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetCenter(center);
        box.SetIsTrigger(trigger);
        return box;
    }

    SphereCollider& AddSphere(GameObject& o, float radius, bool trigger = false) {
        auto& sphere = o.AddComponent<SphereCollider>();
        sphere.SetRadius(radius);
        sphere.SetIsTrigger(trigger);
        return sphere;
    }

    /// Name of the object the ray hits first, or "" for none.
    std::string FirstHit(const glm::vec3& origin, const glm::vec3& direction,
                         float maxDistance = kInf, RaycastSettings settings = {}) {
        const auto hit = _physics.Raycast(origin, direction, maxDistance, settings);
        return hit ? hit->GetGameObject().Name() : "";
    }

    testing::World _world;
    Physics _physics{_world};
};

struct SceneRayCase {
    std::string Name;
    glm::vec3 Position;
    glm::vec3 Euler;
    glm::vec3 Scale;
    bool Sphere;
    glm::vec3 Size;  // box size, or radius in x
    glm::vec3 Center;
    glm::vec3 Origin;
    glm::vec3 Direction;
    float MaxDistance;
    std::optional<float> Distance;
};

TEST_F(PhysicsTest, RaysMeetCollidersWhereTheirObjectsPlaceThem) {
    const glm::vec3 one(1), none(0), fwd(0, 0, 1);
    const std::vector<SceneRayCase> cases = {
        {"box ahead", {0, 0, 10}, none, one, false, one, none, {0, 0, 0}, fwd, 20, 9.5f},
        {"box missed beside", {0, 0, 10}, none, one, false, one, none, {0.6f, 0, 0}, fwd, 20, {}},
        {"box scaled wide",
         {0, 0, 10},
         none,
         {3, 1, 1},
         false,
         one,
         none,
         {1.2f, 0, 0},
         fwd,
         20,
         9.5f},
        {"box turned to its corner",
         {0, 0, 10},
         {0, 45, 0},
         one,
         false,
         one,
         none,
         {0, 0, 0},
         fwd,
         20,
         10 - std::sqrt(0.5f)},
        {"box with centre offset",
         {0, 0, 10},
         none,
         one,
         false,
         one,
         {0, 0, 2},
         {0, 0, 0},
         fwd,
         20,
         11.5f},
        {"offset turns with the object",
         {0, 0, 10},
         {0, 90, 0},
         one,
         false,
         one,
         {0, 0, 2},
         {2, 0, 0},
         fwd,
         20,
         9.5f},
        {"box beyond reach", {0, 0, 10}, none, one, false, one, none, {0, 0, 0}, fwd, 9.4f, {}},
        {"origin inside box",
         {0, 0, 10},
         none,
         one,
         false,
         {4, 4, 4},
         none,
         {0, 0, 9},
         fwd,
         20,
         {}},
        {"sphere ahead", {0, 1, 10}, none, one, true, {2, 0, 0}, none, {0, 1, 0}, fwd, 20, 8.0f},
        {"sphere scaled by its largest axis",
         {0, 1, 10},
         none,
         {1, 3, 1},
         true,
         {1, 0, 0},
         none,
         {0, 1, 0},
         fwd,
         20,
         7.0f},
        {"origin inside sphere",
         {0, 1, 10},
         none,
         one,
         true,
         {2, 0, 0},
         none,
         {0, 1, 9},
         fwd,
         20,
         {}},
        {"sideways ray", {3, 1, 10}, none, one, false, one, none, {0, 1, 10}, {1, 0, 0}, 10, 2.5f},
    };
    for (const SceneRayCase& c : cases) {
        SCOPED_TRACE(c.Name);
        GameObject& o = Make(c.Name, c.Position, c.Euler, c.Scale);
        if (c.Sphere) {
            AddSphere(o, c.Size.x).SetCenter(c.Center);
        } else {
            AddBox(o, c.Size, c.Center);
        }
        const auto hit = _physics.Raycast(c.Origin, c.Direction, c.MaxDistance);
        ASSERT_EQ(hit.has_value(), c.Distance.has_value());
        if (hit) {
            EXPECT_EQ(&hit->GetGameObject(), &o);
            EXPECT_NEAR(hit->Distance, *c.Distance, 1e-4f);
            const glm::vec3 expected = c.Origin + glm::normalize(c.Direction) * *c.Distance;
            EXPECT_NEAR(glm::length(hit->Point - expected), 0.0f, 1e-4f);
        }
        GetScene().Destroy(o);
        _world.Step();
    }
}

TEST_F(PhysicsTest, RayReturnsTheNearestSolidAndPassesThroughTriggers) {
    AddBox(Make("far", {0, 1, 15}));
    AddBox(Make("near", {0, 1, 5}));
    AddSphere(Make("middle", {0, 1, 10}), 1);
    AddSphere(Make("sensor", {0, 1, 3}), 1, true);
    GameObject& wall = Make("wall", {0, 1, 12});
    AddBox(wall).SetIsTrigger(true);

    const auto hit = _physics.Raycast({0, 1, 0}, {0, 0, 2}, 20);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->GetGameObject().Name(), "near");
    EXPECT_NEAR(hit->Distance, 4.5f, 1e-5f);
    EXPECT_NEAR(hit->Point.z, 4.5f, 1e-5f);
    EXPECT_NEAR(hit->Normal.z, -1.0f, 1e-5f);

    EXPECT_EQ(FirstHit({0, 1, 0}, {0, 0, 1}, 20, {.HitTriggers = true}), "sensor");
    EXPECT_EQ(FirstHit({0, 1, 20}, {0, 0, -1}), "far");
    EXPECT_EQ(FirstHit({0, 1, 13.5f}, {0, 0, -1}), "middle");  // the trigger wall is skipped
    EXPECT_EQ(FirstHit({0, 1, 0}, {0, 0, 0}), "");             // no direction, no hit
    EXPECT_EQ(FirstHit({0, 1, 0}, {0, 0, 1}, -1), "");
    // A trigger made solid blocks rays at once, and a solid made a trigger lets them pass.
    wall.GetComponent<BoxCollider>()->SetIsTrigger(false);
    EXPECT_EQ(FirstHit({0, 1, 13.5f}, {0, 0, -1}), "wall");
    wall.GetComponent<BoxCollider>()->SetIsTrigger(true);
    EXPECT_EQ(FirstHit({0, 1, 13.5f}, {0, 0, -1}), "middle");
    EXPECT_EQ(FirstHit({0, 1, 13.5f}, {0, 0, -1}, 20, {.HitTriggers = true}), "wall");
}

TEST_F(PhysicsTest, OnlyEnabledCollidersOnActiveObjectsTakePart) {
    GameObject& parent = Make("parent", {0, 0, 0});
    GameObject& box = Make("box", {0, 1, 5});
    box.GetTransform().SetParent(&parent.GetTransform());
    BoxCollider& collider = AddBox(box);
    ASSERT_EQ(FirstHit({0, 1, 0}, {0, 0, 1}), "box");

    collider.SetEnabled(false);
    EXPECT_EQ(FirstHit({0, 1, 0}, {0, 0, 1}), "");
    collider.SetEnabled(true);
    EXPECT_EQ(FirstHit({0, 1, 0}, {0, 0, 1}), "box");
    box.SetActive(false);
    EXPECT_EQ(FirstHit({0, 1, 0}, {0, 0, 1}), "");
    box.SetActive(true);
    parent.SetActive(false);
    EXPECT_EQ(FirstHit({0, 1, 0}, {0, 0, 1}), "");
    EXPECT_EQ(_physics.ColliderCount(), 0u);
    parent.SetActive(true);
    EXPECT_EQ(FirstHit({0, 1, 0}, {0, 0, 1}), "box");
}

TEST_F(PhysicsTest, DestroyedObjectsLeaveAtTheEndOfTheFrame) {
    GameObject& box = Make("box", {0, 1, 5});
    AddBox(box);
    AddBox(Make("behind", {0, 1, 9}));
    GetScene().Destroy(box);
    EXPECT_EQ(FirstHit({0, 1, 0}, {0, 0, 1}), "box");  // still there until stage 8
    _world.Step();
    EXPECT_EQ(FirstHit({0, 1, 0}, {0, 0, 1}), "behind");
    EXPECT_EQ(_physics.ColliderCount(), 1u);
}

TEST_F(PhysicsTest, VolumesFollowTheirObjectsAtEachStep) {
    GameObject& box = Make("box", {0, 1, 5});
    AddBox(box);
    box.GetTransform().SetPosition({0, 1, 50});
    EXPECT_EQ(FirstHit({0, 1, 0}, {0, 0, 1}, 10), "box");  // not synced yet
    _world.Step();
    EXPECT_EQ(FirstHit({0, 1, 0}, {0, 0, 1}, 10), "");
    EXPECT_EQ(FirstHit({0, 1, 45}, {0, 0, 1}, 10), "box");
    box.GetTransform().SetPosition({0, 1, 100});
    _physics.SyncTransforms();
    EXPECT_EQ(FirstHit({0, 1, 95}, {0, 0, 1}, 10), "box");
    // A volume that has been still for a while rejoins the sorted set and is still found.
    _world.StepFrames(BroadPhase::kSettleSteps + 5);
    EXPECT_EQ(FirstHit({0, 1, 95}, {0, 0, 1}, 10), "box");
    EXPECT_EQ(FirstHit({0, 1, 105}, {0, 0, -1}, 10), "box");
}

TEST_F(PhysicsTest, TriggerContactBeginsOncePerPairAndAgainAfterSeparation) {
    GameObject& player = Make("player", {0, 1, 0});
    AddBox(player);
    auto& playerSeen = player.AddComponent<ContactRecorder>().Seen;
    GameObject& pickup = Make("pickup", {0, 1, 5});
    AddSphere(pickup, 0.5f, true);
    auto& pickupSeen = pickup.AddComponent<ContactRecorder>().Seen;

    _world.Step();
    EXPECT_TRUE(playerSeen.empty());
    player.GetTransform().SetPosition({0, 1, 4.2f});
    _world.Step();
    EXPECT_EQ(playerSeen, std::vector<std::string>{"pickup"});
    EXPECT_EQ(pickupSeen, std::vector<std::string>{"player"});
    EXPECT_EQ(_physics.ContactCount(), 1u);

    player.GetTransform().SetPosition({0, 1, 5.3f});  // still touching
    _world.StepFrames(3);
    EXPECT_EQ(playerSeen.size(), 1u);

    player.GetTransform().SetPosition({0, 1, 8});
    _world.Step();
    EXPECT_EQ(_physics.ContactCount(), 0u);
    player.GetTransform().SetPosition({0, 1, 5});
    _world.Step();
    EXPECT_EQ(playerSeen, (std::vector<std::string>{"pickup", "pickup"}));
    EXPECT_EQ(pickupSeen, (std::vector<std::string>{"player", "player"}));

    // Switching a collider off ends its contacts; switching it on over the volume begins anew.
    pickup.GetComponent<SphereCollider>()->SetEnabled(false);
    _world.Step();
    pickup.GetComponent<SphereCollider>()->SetEnabled(true);
    _world.Step();
    EXPECT_EQ(playerSeen.size(), 3u);
    // Also when both happen within one frame.
    pickup.GetComponent<SphereCollider>()->SetEnabled(false);
    pickup.GetComponent<SphereCollider>()->SetEnabled(true);
    _world.Step();
    EXPECT_EQ(playerSeen.size(), 4u);
    // An inactive object takes no part.
    pickup.SetActive(false);
    player.GetTransform().SetPosition({0, 1, 20});
    _world.Step();
    player.GetTransform().SetPosition({0, 1, 5});
    _world.Step();
    EXPECT_EQ(playerSeen.size(), 4u);
}

TEST_F(PhysicsTest, OnlyPairsWithATriggerReportContacts) {
    GameObject& a = Make("a", {0, 1, 0});
    AddBox(a, {2, 2, 2});
    auto& aSeen = a.AddComponent<ContactRecorder>().Seen;
    GameObject& b = Make("b", {0, 1, 1});
    AddBox(b, {2, 2, 2});
    auto& bSeen = b.AddComponent<ContactRecorder>().Seen;
    GameObject& zone = Make("zone", {0, 1, 0.5f});
    AddSphere(zone, 1, true);
    auto& zoneSeen = zone.AddComponent<ContactRecorder>().Seen;
    GameObject& sensor = Make("sensor", {0.5f, 1, 0.5f});
    AddSphere(sensor, 1, true);
    // A second volume on the same object never touches its sibling.
    AddBox(sensor, {1, 1, 1}, {0, 0, 0}, false);

    _world.Step();
    EXPECT_EQ(aSeen, (std::vector<std::string>{"zone", "sensor"}));
    EXPECT_EQ(bSeen, (std::vector<std::string>{"zone", "sensor"}));
    // zone meets a, b and both volumes of sensor; the two solids a and b do not report.
    EXPECT_EQ(zoneSeen.size(), 4u);
    EXPECT_EQ(std::count(zoneSeen.begin(), zoneSeen.end(), "sensor"), 2);
}

TEST_F(PhysicsTest, ContactsAreCollectedBeforeAnyIsSent) {
    // When the player touches the first pickup, its handler carries it away; the contact with
    // the second pickup, found in the same step, is still sent.
    class Teleporter : public Component {
    public:
        void OnTriggerEnter(Collider& other) override {
            Seen.push_back(other.GetGameObject().Name());
            GetTransform().SetPosition({0, 1, 100});
        }
        std::vector<std::string> Seen;
    };
    GameObject& player = Make("player", {0, 1, 50});
    AddBox(player);
    auto& teleporter = player.AddComponent<Teleporter>();
    AddSphere(Make("first", {0, 1, 0}), 1, true);
    AddSphere(Make("second", {0.5f, 1, 0}), 1, true);
    _world.Step();
    player.GetTransform().SetPosition({0, 1, 0.2f});
    _world.Step();
    EXPECT_EQ(teleporter.Seen, (std::vector<std::string>{"first", "second"}));
}

TEST_F(PhysicsTest, CollidersOfOneBodyDoNotTouchEachOther) {
    GameObject& enemy = Make("enemy", {0, 0, 10});
    AddBox(enemy, {1, 2, 1}, {0, 1, 0});
    auto& enemySeen = enemy.AddComponent<ContactRecorder>().Seen;
    GameObject& killRange = GetScene().CreateGameObject("killRange", &enemy.GetTransform());
    AddSphere(killRange, 1.5f, true);
    auto& rangeSeen = killRange.AddComponent<ContactRecorder>().Seen;
    // The body comes after its colliders: they are attached to it from the next step on.
    enemy.AddComponent<Rigidbody>().SetIsKinematic(true);

    _world.StepFrames(2);
    EXPECT_TRUE(enemySeen.empty());
    EXPECT_TRUE(rangeSeen.empty());

    GameObject& player = Make("player", {0, 1, 8.8f});
    AddBox(player);
    _world.Step();
    EXPECT_EQ(rangeSeen, std::vector<std::string>{"player"});
    EXPECT_TRUE(enemySeen.empty());  // its own box is solid, and so is the player's
}

TEST_F(PhysicsTest, DynamicBodyFallsAndRestsOnTheGround) {
    GameObject& crate = Make("crate", {0, 5, 0});
    AddBox(crate, {1, 1, 1}, {0, 0.5f, 0});
    auto& body = crate.AddComponent<Rigidbody>();
    GameObject& marker = Make("marker", {3, 2, 0});  // no collider: rests on its position
    auto& markerBody = marker.AddComponent<Rigidbody>();

    _world.StepFrames(30);
    // Free fall of half a second: about 5 - g t² / 2.
    EXPECT_NEAR(crate.GetTransform().Position().y, 5.0f - 0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_LT(body.Velocity().y, -4.5f);
    EXPECT_FALSE(body.IsGrounded());

    _world.StepFor(2.0f);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.0f, 1e-4f);
    EXPECT_EQ(body.Velocity(), glm::vec3(0.0f));
    EXPECT_TRUE(body.IsGrounded());
    EXPECT_NEAR(marker.GetTransform().Position().y, 0.0f, 1e-4f);
    EXPECT_TRUE(markerBody.IsGrounded());
    // Its volume came down with it.
    EXPECT_EQ(FirstHit({0, 0.5f, -5}, {0, 0, 1}), "crate");
}

TEST_F(PhysicsTest, ImpulsesChangeVelocityByTheirMass) {
    GameObject& crate = Make("crate", {0, 0, 0});
    AddBox(crate, {1, 1, 1}, {0, 0.5f, 0});
    auto& body = crate.AddComponent<Rigidbody>();
    body.SetMass(2);
    body.AddForce({0, 4, 10});
    EXPECT_EQ(body.Velocity(), glm::vec3(0, 2, 5));

    // Up, down again, then sliding to a stop by friction.
    _world.Step();
    EXPECT_GT(crate.GetTransform().Position().y, 0.0f);
    _world.StepFor(4);
    const glm::vec3 rest = crate.GetTransform().Position();
    EXPECT_NEAR(rest.y, 0.0f, 1e-4f);
    EXPECT_EQ(body.Velocity(), glm::vec3(0.0f));
    EXPECT_GT(rest.z, 2.0f + 1.0f);  // the flight itself covers about 2 units
    EXPECT_LT(rest.z, 2.0f + 3.0f);

    EXPECT_THROW(body.SetMass(0), std::out_of_range);
    EXPECT_THROW(body.SetMass(-1), std::out_of_range);
}

TEST_F(PhysicsTest, KinematicBodiesIgnoreGravityAndImpulses) {
    GameObject& player = Make("player", {2, 3, 0});
    auto& body = player.AddComponent<Rigidbody>();
    body.SetIsKinematic(true);
    body.AddForce({0, 0, 10});
    _world.StepFor(1);
    EXPECT_EQ(player.GetTransform().Position(), glm::vec3(2, 3, 0));

    // Released and knocked back, then made kinematic again: it stops where it is.
    body.SetIsKinematic(false);
    body.AddForce({0, 5, -5});
    _world.StepFor(0.2f);
    const glm::vec3 stopped = player.GetTransform().Position();
    body.SetIsKinematic(true);
    EXPECT_EQ(body.Velocity(), glm::vec3(0.0f));
    _world.StepFor(0.5f);
    EXPECT_EQ(player.GetTransform().Position(), stopped);
}

TEST_F(PhysicsTest, FallingBodyEntersATriggerOnTheGround) {
    GameObject& loot = Make("loot", {0, 3, 0});
    AddSphere(loot, 0.3f);
    loot.AddComponent<Rigidbody>();
    GameObject& pad = Make("pad", {0, 0.25f, 0});
    AddBox(pad, {2, 0.5f, 2}, {0, 0, 0}, true);
    auto& padSeen = pad.AddComponent<ContactRecorder>().Seen;
    _world.StepFor(2);
    EXPECT_EQ(padSeen, std::vector<std::string>{"loot"});
}

/// Records every contact message as (receiver, other) by object name.
class PairRecorder : public Component {
public:
    explicit PairRecorder(std::vector<std::pair<std::string, std::string>>& log) : _log(log) {}
    void OnTriggerEnter(Collider& other) override {
        _log.emplace_back(GetGameObject().Name(), other.GetGameObject().Name());
    }

private:
    std::vector<std::pair<std::string, std::string>>& _log;
};

using NamePair = std::pair<std::string, std::string>;

/// The pairs that overlap now by a test of every pair from scratch (by object name).
std::set<NamePair> TouchingPairs(const std::vector<Collider*>& colliders) {
    std::set<NamePair> pairs;
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        for (std::size_t j = i + 1; j < colliders.size(); ++j) {
            Collider& a = *colliders[i];
            Collider& b = *colliders[j];
            if (!a.IsInPhysics() || !b.IsInPhysics() || (!a.IsTrigger() && !b.IsTrigger()))
                continue;
            if (a.AttachedRigidbody() != nullptr && a.AttachedRigidbody() == b.AttachedRigidbody())
                continue;
            if (ShapesOverlap(a.WorldShape(), b.WorldShape()))
                pairs.insert({a.GetGameObject().Name(), b.GetGameObject().Name()});
        }
    }
    return pairs;
}

// Objects move (directly and through their parents), stand still for many steps, switch their
// trigger flag and switch off and on; after every step the contacts sent and kept must be what a
// test of every pair from scratch gives: a pair enters exactly in the step it begins to overlap.
TEST_F(PhysicsTest, ContactsMatchAFullPairTestEveryStepWhileFewThingsMove) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> along(0.0f, 30.0f);
    std::uniform_real_distribution<float> across(-2.0f, 2.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<std::pair<std::string, std::string>> log;
    std::vector<GameObject*> carriers;
    for (int i = 0; i < 3; ++i) {
        GameObject& carrier = Make("carrier" + std::to_string(i), {0, 1, along(rng)}, {0, 30, 0});
        carriers.push_back(&carrier);
    }
    carriers[0]->AddComponent<Rigidbody>().SetIsKinematic(true);  // its children are one body
    std::vector<Collider*> colliders;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "o" + std::to_string(i);
        GameObject& o = i < 9 ? GetScene().CreateGameObject(name, &carriers[i % 3]->GetTransform())
                              : Make(name, {across(rng), 1, along(rng)});
        if (i < 9)
            o.GetTransform().SetLocalPosition({across(rng), 0, across(rng)});
        const bool trigger = i % 3 == 0;
        colliders.push_back(i % 2 == 0 ? static_cast<Collider*>(&AddSphere(o, 0.8f, trigger))
                                       : &AddBox(o, {1.2f, 1, 1.2f}, {0, 0, 0}, trigger));
        o.AddComponent<PairRecorder>(log);
    }

    auto touching = [&] { return TouchingPairs(colliders); };

    using Pair = NamePair;
    std::set<Pair> before;
    int enters = 0;
    for (int step = 0; step < 400; ++step) {
        // Most steps change nothing or one thing; some change several.
        const int changes = step % 7 == 0 ? 4 : static_cast<int>(unit(rng) * 1.6f);
        for (int c = 0; c < changes; ++c) {
            const float what = unit(rng);
            if (what < 0.15f) {
                Transform& t =
                    carriers[static_cast<std::size_t>(unit(rng) * 2.99f)]->GetTransform();
                t.SetPosition(t.Position() + glm::vec3(0, 0, across(rng)));
                continue;
            }
            Collider& target = *colliders[9 + static_cast<std::size_t>(unit(rng) * 30.99f)];
            if (what < 0.7f) {
                Transform& t = target.GetTransform();
                t.SetPosition(t.Position() + glm::vec3(across(rng) * 0.5f, 0, across(rng)));
            } else if (what < 0.85f) {
                target.SetIsTrigger(!target.IsTrigger());
            } else {
                target.SetEnabled(!target.Enabled());
            }
        }
        log.clear();
        _world.Step();
        const std::set<Pair> now = touching();
        std::multiset<Pair> expected;
        for (const Pair& p : now) {
            if (before.count(p) == 0) {
                expected.insert(p);
                expected.insert({p.second, p.first});
            }
        }
        const std::multiset<Pair> sent(log.begin(), log.end());
        ASSERT_EQ(sent, expected) << "step " << step;
        ASSERT_EQ(_physics.ContactCount(), now.size()) << "step " << step;
        enters += static_cast<int>(expected.size());
        before = now;
    }
    EXPECT_GT(enters, 40);  // the run did make and break contacts
}

// A combat frame: bullets (trigger spheres) fly both ways every step through standing enemies with
// kinematic bodies (solid boxes, trigger spheres) and still walls, and through each other; now
// and then a wall is resized or becomes a trigger. Every step must send exactly the pairs that
// began, as a test of every pair from scratch finds them.
TEST_F(PhysicsTest, ContactsMatchAFullPairTestEveryStepWhileManyThingsMove) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> along(0.0f, 40.0f), across(-1.5f, 1.5f),
        speed(0.1f, 0.5f);
    std::vector<std::pair<std::string, std::string>> log;
    std::vector<Collider*> colliders;
    std::vector<Collider*> walls;
    for (int i = 0; i < 8; ++i) {
        GameObject& wall = Make("wall" + std::to_string(i), {1.5f, 1, 5.0f * i});
        walls.push_back(&AddBox(wall, {1.5f, 2, 0.5f}));
        colliders.push_back(walls.back());
        wall.AddComponent<PairRecorder>(log);
    }
    for (int i = 0; i < 10; ++i) {
        GameObject& enemy = Make("enemy" + std::to_string(i), {across(rng), 1, along(rng)});
        enemy.AddComponent<Rigidbody>().SetIsKinematic(true);
        colliders.push_back(i % 2 == 0 ? static_cast<Collider*>(&AddBox(enemy, {1, 2, 1}))
                                       : &AddSphere(enemy, 1.0f, true));
        enemy.AddComponent<PairRecorder>(log);
    }
    std::vector<std::pair<GameObject*, float>> bullets;
    for (int i = 0; i < 40; ++i) {
        GameObject& bullet = Make("bullet" + std::to_string(i), {across(rng), 1, along(rng)});
        colliders.push_back(&AddSphere(bullet, 0.2f, true));
        bullet.AddComponent<PairRecorder>(log);
        bullets.emplace_back(&bullet, i % 3 == 0 ? -speed(rng) : speed(rng));
    }

    std::set<NamePair> before;
    int enters = 0;
    for (int step = 0; step < 300; ++step) {
        for (auto& [bullet, v] : bullets) {
            Transform& t = bullet->GetTransform();
            glm::vec3 p = t.Position() + glm::vec3(0, 0, v);
            if (p.z > 40.0f || p.z < 0.0f)
                v = -v;  // back along the track
            t.SetPosition(p);
        }
        if (step % 25 == 0) {
            auto& wall = static_cast<BoxCollider&>(*walls[static_cast<std::size_t>(step / 25) % 8]);
            wall.SetSize(wall.Size() * (step % 50 == 0 ? 1.5f : 0.8f));
        }
        if (step % 40 == 0)
            walls[static_cast<std::size_t>(step / 40) % 8]->SetIsTrigger(step % 80 == 0);
        log.clear();
        _world.Step();
        const std::set<NamePair> now = TouchingPairs(colliders);
        std::multiset<NamePair> expected;
        for (const NamePair& p : now) {
            if (before.count(p) == 0) {
                expected.insert(p);
                expected.insert({p.second, p.first});
            }
        }
        ASSERT_EQ(std::multiset<NamePair>(log.begin(), log.end()), expected) << "step " << step;
        ASSERT_EQ(_physics.ContactCount(), now.size()) << "step " << step;
        enters += static_cast<int>(expected.size());
        before = now;
    }
    EXPECT_GT(enters, 400);
}

TEST_F(PhysicsTest, StillPairsKeepTheirContactUntilTheyChange) {
    GameObject& zone = Make("zone", {0, 1, 0});
    AddSphere(zone, 1, true);
    auto& zoneSeen = zone.AddComponent<ContactRecorder>().Seen;
    GameObject& crate = Make("crate", {0.5f, 1, 0});
    BoxCollider& crateBox = AddBox(crate);
    GameObject& rover = Make("rover", {0, 1, 20});
    AddBox(rover);

    _world.Step();
    EXPECT_EQ(zoneSeen, std::vector<std::string>{"crate"});
    // Nothing that concerns the pair changes: no second enter, the contact stays.
    for (int i = 0; i < BroadPhase::kSettleSteps + 5; ++i) {
        rover.GetTransform().SetPosition({0, 1, 20.0f - 0.1f * static_cast<float>(i)});
        _world.Step();
    }
    EXPECT_EQ(zoneSeen.size(), 1u);
    EXPECT_EQ(_physics.ContactCount(), 1u);

    // Made solid without moving: a pair of solids is no contact. Made a trigger again: it
    // begins anew.
    zone.GetComponent<SphereCollider>()->SetIsTrigger(false);
    _world.Step();
    EXPECT_EQ(_physics.ContactCount(), 0u);
    zone.GetComponent<SphereCollider>()->SetIsTrigger(true);
    _world.Step();
    EXPECT_EQ(zoneSeen, (std::vector<std::string>{"crate", "crate"}));

    // Resized away without moving, then back.
    crateBox.SetSize({0.1f, 0.1f, 0.1f});
    crateBox.SetCenter({5, 0, 0});
    _world.Step();
    EXPECT_EQ(_physics.ContactCount(), 0u);
    crateBox.SetCenter({0, 0, 0});
    _world.Step();
    EXPECT_EQ(zoneSeen.size(), 3u);

    // Destroyed while still: the contact ends; a new collider in its place begins one.
    GetScene().Destroy(crate);
    _world.Step();
    EXPECT_EQ(_physics.ContactCount(), 0u);
    AddBox(Make("crate2", {0.5f, 1, 0}));
    _world.Step();
    EXPECT_EQ(zoneSeen, (std::vector<std::string>{"crate", "crate", "crate", "crate2"}));
}

TEST_F(PhysicsTest, ABodyAttachedLaterEndsThePairsOfItsOwnParts) {
    GameObject& enemy = Make("enemy", {0, 0, 10});
    AddBox(enemy, {1, 2, 1});
    GameObject& range = GetScene().CreateGameObject("range", &enemy.GetTransform());
    AddSphere(range, 1.5f, true);
    auto& rangeSeen = range.AddComponent<ContactRecorder>().Seen;
    _world.Step();
    EXPECT_EQ(rangeSeen, std::vector<std::string>{"enemy"});  // two objects, no body yet

    auto& body = enemy.AddComponent<Rigidbody>();
    body.SetIsKinematic(true);
    _world.Step();
    EXPECT_EQ(_physics.ContactCount(), 0u);  // now parts of one body
    body.SetEnabled(false);
    _world.Step();
    EXPECT_EQ(rangeSeen, (std::vector<std::string>{"enemy", "enemy"}));
}

TEST_F(PhysicsTest, ContactsThatBeginTogetherAreSentInTheTriggersSearchOrder) {
    // Solids made far first, so their creation order differs from their order along the track,
    // all arrive on a trigger in one step: they are sent in the order the trigger's own search
    // meets them (from the near end), whichever side moved, the trigger standing or moving too.
    for (const bool triggerMoves : {false, true}) {
        SCOPED_TRACE(triggerMoves ? "the trigger moves too" : "the trigger stands");
        const float z0 = triggerMoves ? 100.0f : 0.0f;  // the two cases far apart
        std::vector<GameObject*> solids;
        for (const auto& [name, z] : std::vector<std::pair<std::string, float>>{
                 {"far", 2.0f}, {"near", 0.0f}, {"middle", 1.0f}}) {
            solids.push_back(&Make(name, {10, 1, z0 + 50 + z}));
            AddBox(*solids.back(), {1, 1, 0.5f});
        }
        GameObject& sweep = Make("sweep", {triggerMoves ? -10.0f : 0.0f, 1, z0 + 51});
        AddBox(sweep, {1, 1, 4}, {0, 0, 0}, true);
        auto& seen = sweep.AddComponent<ContactRecorder>().Seen;
        GameObject& late = Make("late", {0, 1, z0 + 20});
        AddSphere(late, 0.5f, true);  // a second trigger, after the first
        auto& lateSeen = late.AddComponent<ContactRecorder>().Seen;
        _world.Step();
        for (GameObject* solid : solids) {
            const glm::vec3 p = solid->GetTransform().Position();
            solid->GetTransform().SetPosition({0, p.y, p.z});
        }
        late.GetTransform().SetPosition({0, 1, z0 + 52});
        sweep.GetTransform().SetPosition({0, 1, z0 + 51});
        _world.Step();
        EXPECT_EQ(seen, (std::vector<std::string>{"near", "middle", "late", "far"}));  // along z
        // The pair of two triggers is the lower slot's (sweep's) and goes with its contacts.
        EXPECT_EQ(lateSeen, (std::vector<std::string>{"sweep", "far"}));
    }
}

TEST_F(PhysicsTest, CollidersFollowAMovedParentAtTheNextStep) {
    GameObject& carrier = Make("carrier", {0, 1, 0});
    GameObject& child = GetScene().CreateGameObject("child", &carrier.GetTransform());
    child.GetTransform().SetLocalPosition({0, 0, 2});
    AddBox(child);
    GameObject& zone = Make("zone", {0, 1, 30});
    AddSphere(zone, 1, true);
    auto& zoneSeen = zone.AddComponent<ContactRecorder>().Seen;
    _world.Step();
    EXPECT_EQ(FirstHit({0, 1, -5}, {0, 0, 1}), "child");

    carrier.GetTransform().SetPosition({0, 1, 28});  // the child lands on the zone
    _world.Step();
    EXPECT_EQ(zoneSeen, std::vector<std::string>{"child"});
    EXPECT_EQ(FirstHit({0, 1, 10}, {0, 0, 1}), "child");
    carrier.GetTransform().SetEulerAngles({0, 90, 0});  // turned: the child swings to +x
    _world.Step();
    EXPECT_EQ(_physics.ContactCount(), 0u);
    EXPECT_EQ(FirstHit({-5, 1, 28}, {1, 0, 0}), "child");
}

TEST(PhysicsStageTest, PlugsIntoTheWorldAndAdoptsExistingColliders) {
    testing::World world;
    EXPECT_EQ(Physics::Find(world), nullptr);
    EXPECT_THROW(Physics::Of(world), std::logic_error);
    GameObject& box = world.GetScene().CreateGameObject("box");
    box.GetTransform().SetPosition({0, 0, 5});
    auto& collider = box.AddComponent<BoxCollider>();
    EXPECT_FALSE(collider.IsInPhysics());
    world.Step();  // no physics stage: nothing happens, nothing breaks
    {
        Physics physics(world);
        EXPECT_EQ(&Physics::Of(collider), &physics);
        ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}).has_value());
        EXPECT_TRUE(collider.IsInPhysics());
    }
    EXPECT_EQ(Physics::Find(world), nullptr);
    EXPECT_FALSE(collider.IsInPhysics());
    collider.SetEnabled(false);  // no stage to leave: fine
    world.Step();
}

}  // namespace
}  // namespace engine
