/*
 * Pins down the conventions of Transform: which way each Euler angle turns, how local values
 * combine with those of the parents, and what re-parenting keeps. Most tests place objects in a
 * fresh test world, change them through one call and compare the world values with numbers worked
 * out by hand. The cache tests instead rebuild the expected matrix from the local values up the
 * chain, so a stale cached value cannot hide behind another one. Angles are in degrees throughout.
 */
#include <gtest/gtest.h>

#include "support/CaseName.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Scene.h"
#include "support/TestWorld.h"

using engine::EulerToQuat;
using engine::QuatToEuler;
using engine::Transform;

namespace {

// An absolute tolerance, shared by positions, unit axes and angles in degrees.
constexpr float Eps = 1e-4f;

// Each component is checked on its own without stopping the test, so one run shows every axis that
// is off; the label tells which of several calls failed.
void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, Eps) << what;
    EXPECT_NEAR(actual.y, expected.y, Eps) << what;
    EXPECT_NEAR(actual.z, expected.z, Eps) << what;
}

// One row of the table: the angles to set (x pitch, y yaw, z roll), the unit axes they must give,
// and the angles to read back, which lie from 0 up to but not including 360.
struct EulerCase {
    glm::vec3 Euler;
    glm::vec3 Forward;
    glm::vec3 Right;
    glm::vec3 Up;
    glm::vec3 Normalised;  ///< what the Euler angles read back as
};

class EulerConvention : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerConvention, AxesAndReadBack) {
    const EulerCase& c = GetParam();
    engine::testing::World world;
    // The object has no parent, so world and local angles must agree; that is why both are
    // compared with the same column.
    Transform& t = world.GetScene().CreateGameObject("o").GetTransform();
    t.SetEulerAngles(c.Euler);
    ExpectVec(t.Forward(), c.Forward, "forward");
    ExpectVec(t.Right(), c.Right, "right");
    ExpectVec(t.Up(), c.Up, "up");
    ExpectVec(t.EulerAngles(), c.Normalised, "euler");
    ExpectVec(t.LocalEulerAngles(), c.Normalised, "local euler");
}

// S45 is both the sine and the cosine of 45 degrees, about 0.7071; C30 is the cosine of 30
// degrees, about 0.8660.
const float S45 = std::sqrt(0.5f);
const float C30 = std::sqrt(3.0f) / 2.0f;

// The last row is the one that fixes the turning order, as the others turn about a single axis.
// Its right axis starts as (1, 0, 0); roll 60 gives (0.5, 0.866, 0), pitch 30 gives (0.5, 0.75,
// 0.433), and yaw 45 gives (0.6597, 0.75, -0.0474). Another order would give other numbers. The
// rows with -90 and 450 read back as 270 and 90.
INSTANTIATE_TEST_SUITE_P(
    Table, EulerConvention,
    ::testing::Values(EulerCase{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
                      // yaw 90 faces +x; forward at yaw t is (sin t, 0, cos t)
                      EulerCase{{0, 90, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 90, 0}},
                      EulerCase{{0, 180, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, 180, 0}},
                      EulerCase{{0, -90, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 270, 0}},
                      EulerCase{{0, 450, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 90, 0}},
                      EulerCase{{0, 45, 0}, {S45, 0, S45}, {S45, 0, -S45}, {0, 1, 0}, {0, 45, 0}},
                      // positive pitch looks down
                      EulerCase{{30, 0, 0}, {0, -0.5f, C30}, {1, 0, 0}, {0, C30, 0.5f}, {30, 0, 0}},
                      EulerCase{
                          {-30, 0, 0}, {0, 0.5f, C30}, {1, 0, 0}, {0, C30, -0.5f}, {330, 0, 0}},
                      // roll turns right towards up
                      EulerCase{{0, 0, 90}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 90}},
                      // Z first, then X, then Y
                      EulerCase{{30, 45, 60},
                                {C30 * S45, -0.5f, C30* S45},
                                {0.659739f, 0.75f, -0.047367f},
                                {-0.435596f, 0.433013f, 0.789149f},
                                {30, 45, 60}}),
    testsupport::CaseName());

TEST(EulerConversion, RoundTripsAwayFromAndAtTheGimbalPole) {
    // At pitch 90 or 270 yaw and roll turn about the same line, so many angle triples describe one
    // rotation. The test therefore compares rotations, not the angles themselves.
    for (const glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(350, 200, 5), glm::vec3(90, 30, 0),
                              glm::vec3(270, 10, 0), glm::vec3(89.9f, 0, 45)}) {
        const glm::quat q = EulerToQuat(e);
        const glm::quat back = EulerToQuat(QuatToEuler(q));
        // A quaternion and its negative are the same rotation, so a dot product of -1 is as good
        // as 1.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << " " << e.y << " " << e.z;
        const glm::vec3 read = QuatToEuler(q);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(read[i], 0.0f);
            EXPECT_LT(read[i], 360.0f);
        }
    }
    // Adding 360 to -1e-6 rounds to exactly 360 in a float, which lies outside the range; the
    // result has to be 0 instead.
    EXPECT_EQ(engine::NormalizeAngle(-1e-6f), 0.0f);
    EXPECT_EQ(engine::NormalizeAngle(720.0f), 0.0f);
    // Two full turns are added: -450 + 720 = 270.
    EXPECT_NEAR(engine::NormalizeAngle(-450.0f), 270.0f, Eps);
}

// A parent at (10, 0, 0), turned by yaw 90 and scaled by 2, with a child one unit ahead of it in
// local space. The members depend on one another, so their order matters: the world comes first,
// then its scene, then the parent that the child is created under.
class TransformHierarchy : public ::testing::Test {
protected:
    engine::testing::World world;
    engine::Scene& scene = world.GetScene();
    Transform& parent = scene.CreateGameObject("parent").GetTransform();
    Transform& child = scene.CreateGameObject("child", &parent).GetTransform();

    void SetUp() override {
        parent.SetPosition({10, 0, 0});
        parent.SetEulerAngles({0, 90, 0});
        parent.SetLocalScale({2, 2, 2});
        child.SetLocalPosition({0, 0, 1});
    }
};

TEST_F(TransformHierarchy, WorldPlacementComposesParentAndLocal) {
    // The local (0, 0, 1) is scaled to (0, 0, 2), turned by yaw 90 to (2, 0, 0) and moved by the
    // parent's position to (12, 0, 0).
    ExpectVec(child.Position(), {12, 0, 0}, "position");
    ExpectVec(child.Forward(), {1, 0, 0}, "forward");
    ExpectVec(child.LossyScale(), {2, 2, 2}, "scale");
    ExpectVec(parent.InverseTransformPoint(child.Position()), child.LocalPosition(), "inverse");
    // A direction is turned but neither scaled nor moved, so its length stays 1 under a parent of
    // scale 2.
    ExpectVec(parent.TransformDirection({0, 0, 1}), {1, 0, 0}, "direction");

    // Backwards: the offset from the parent is (0, 0, -4), which is 4 along the parent's own x
    // axis; divided by the scale of 2 that is (2, 0, 0).
    child.SetPosition({10, 0, -4});
    ExpectVec(child.LocalPosition(), {2, 0, 0}, "local from world");
    // World yaw 180 less the parent's 90 leaves a local yaw of 90.
    child.SetEulerAngles({0, 180, 0});
    ExpectVec(child.LocalEulerAngles(), {0, 90, 0}, "local euler under a turned parent");
}

TEST_F(TransformHierarchy, SetParentKeepsWorldOrLocalPlacement) {
    Transform& other = scene.CreateGameObject("other").GetTransform();
    other.SetPosition({0, 5, 0});

    // The new parent is neither turned nor scaled, so the kept world position (12, 0, 0) becomes
    // the local (12, 0, 0) - (0, 5, 0) = (12, -5, 0), the value that the next step starts from.
    child.SetParent(&other, true);
    ExpectVec(child.Position(), {12, 0, 0}, "world kept");
    ExpectVec(child.Forward(), {1, 0, 0}, "rotation kept");
    ExpectVec(child.LossyScale(), {2, 2, 2}, "scale kept");

    // Now the local numbers stay and the world place jumps: (12, -5, 0) is scaled to (24, -10, 0),
    // turned to (0, -10, -24) and moved to (10, -10, -24).
    child.SetParent(&parent, false);
    ExpectVec(child.LocalPosition(), {12, -5, 0}, "local kept");
    ExpectVec(child.Position(), parent.TransformPoint({12, -5, 0}), "moves with the local values");

    child.SetParent(nullptr);
    EXPECT_EQ(child.Parent(), nullptr);
    EXPECT_EQ(parent.ChildCount(), 0u);
}

TEST_F(TransformHierarchy, ParentingIntoOwnSubtreeIsRefused) {
    // Either call would close a loop in the chain of parents, and a walk up to the root would
    // never end.
    EXPECT_THROW(parent.SetParent(&child), std::invalid_argument);
    EXPECT_THROW(parent.SetParent(&parent), std::invalid_argument);
    // A refused call must leave the old link in place.
    EXPECT_EQ(child.Parent(), &parent);
}

TEST_F(TransformHierarchy, ChildrenKeepOrderAndAreFoundByPath) {
    Transform& second = scene.CreateGameObject("second", &parent).GetTransform();
    Transform& gun = scene.CreateGameObject("Gun", &child).GetTransform();
    EXPECT_EQ(&parent.GetChild(0), &child);
    EXPECT_EQ(&parent.GetChild(1), &second);
    EXPECT_THROW(parent.GetChild(2), std::out_of_range);
    // The order goes from child, second to second, child. The parent's own index counts among the
    // scene's roots, so it stays 0.
    second.SetAsFirstSibling();
    EXPECT_EQ(parent.GetSiblingIndex(), 0u);
    EXPECT_EQ(second.GetSiblingIndex(), 0u);
    EXPECT_EQ(child.GetSiblingIndex(), 1u);
    EXPECT_EQ(parent.Find("child/Gun"), &gun);
    // Each path step looks at direct children only; Gun is a grandchild, so its bare name finds
    // nothing.
    EXPECT_EQ(parent.Find("Gun"), nullptr);
    EXPECT_EQ(&gun.Root(), &parent);
    // This holds at any depth: gun lies two levels below parent.
    EXPECT_TRUE(gun.IsChildOf(parent));
    EXPECT_FALSE(parent.IsChildOf(gun));
}

/// A three-level chain (a turned, scaled root, a parent, a child) whose world values are read
/// before and after a change, so a world matrix cached before the change would show.
class TransformCache : public ::testing::Test {
protected:
    engine::testing::World world;
    engine::Scene& scene = world.GetScene();
    Transform& root = scene.CreateGameObject("root").GetTransform();
    Transform& parent = scene.CreateGameObject("parent", &root).GetTransform();
    Transform& child = scene.CreateGameObject("child", &parent).GetTransform();
    // Stands outside the chain: a new parent for the cases that move a branch, and an object whose
    // own changes must not reach the child.
    Transform& other = scene.CreateGameObject("other").GetTransform();

    void SetUp() override {
        root.SetLocalPosition({1, 2, 3});
        root.SetLocalEulerAngles({0, 90, 0});
        root.SetLocalScale({2, 2, 2});
        parent.SetLocalPosition({0, 0, 1});
        parent.SetLocalEulerAngles({30, 0, 0});
        child.SetLocalPosition({0, 1, 2});
        child.SetLocalScale({1, 3, 1});
        other.SetLocalPosition({-5, 0, 0});
        other.SetLocalEulerAngles({0, 0, 45});
    }

    /// The world matrix from the local values up the chain, with nothing cached.
    static glm::mat4 Composed(const Transform& t) {
        // Read from the right: a point is scaled, then turned, then moved. Swapping the factors
        // would let the scale or the turn act on the position too.
        glm::mat4 m = glm::translate(glm::mat4(1.0f), t.LocalPosition()) *
                      glm::mat4_cast(t.LocalRotation()) *
                      glm::scale(glm::mat4(1.0f), t.LocalScale());
        // The parent's matrix goes on the left, because a point first leaves the child's space and
        // then passes through each ancestor up to the root.
        return t.Parent() != nullptr ? Composed(*t.Parent()) * m : m;
    }

    /// The world rotation (scale plays no part in the axes).
    static glm::quat ComposedRotation(const Transform& t) {
        // Built from rotations alone, since an uneven scale such as the child's (1, 3, 1) would
        // stretch the columns of the matrix and they would no longer be unit axes.
        return t.Parent() != nullptr ? ComposedRotation(*t.Parent()) * t.LocalRotation()
                                     : t.LocalRotation();
    }

    // Compares each world reading of a transform with the chain worked out afresh. The expected
    // values come from the current local values, so the check holds for whatever pose a case
    // leaves behind.
    static void ExpectMatchesChain(const Transform& t, const std::string& what) {
        const glm::mat4 expected = Composed(t);
        const glm::mat4 actual = t.LocalToWorldMatrix();
        // glm stores matrices by column, so the first index is the column; column 3, used below,
        // holds the world position.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_NEAR(actual[c][r], expected[c][r], Eps)
                    << what << " [" << c << "][" << r << "]";
        ExpectVec(t.Position(), glm::vec3(expected[3]), (what + ": position").c_str());
        ExpectVec(t.Forward(), ComposedRotation(t) * glm::vec3(0, 0, 1),
                  (what + ": forward").c_str());
        ExpectVec(t.TransformPoint({1, 1, 1}), glm::vec3(expected * glm::vec4(1, 1, 1, 1)),
                  (what + ": point").c_str());
        // Takes the local point (1, 2, 3) to world space through the expected matrix and asks for
        // it back. This needs a scale that is not zero on any axis.
        ExpectVec(t.InverseTransformPoint(glm::vec3(expected * glm::vec4(1, 2, 3, 1))), {1, 2, 3},
                  (what + ": inverse").c_str());
    }
};

// One change to try and the name that marks its failures. The transforms are passed in, so the
// changes need no access to the fixture.
struct CacheCase {
    std::string Name;
    std::function<void(Transform& root, Transform& parent, Transform& child, Transform& other)>
        Change;
};

TEST_F(TransformCache, WorldValuesFollowEveryChangeAboveOrAtTheTransform) {
    const std::vector<CacheCase> cases = {
        {"root moved",
         [](Transform& r, Transform&, Transform&, Transform&) {
             r.SetLocalPosition({4, 0, -2});
         }},
        {"root turned",
         [](Transform& r, Transform&, Transform&, Transform&) {
             r.SetLocalEulerAngles({0, 10, 20});
         }},
        {"root scaled",
         [](Transform& r, Transform&, Transform&, Transform&) {
             r.SetLocalScale({1, 0.5f, 4});
         }},
        {"parent turned in world space",
         [](Transform&, Transform& p, Transform&, Transform&) {
             p.SetRotation(EulerToQuat({0, 0, 90}));
         }},
        {"parent translated",
         [](Transform&, Transform& p, Transform&, Transform&) {
             p.Translate({0, 0, 5});
         }},
        {"child re-parented, local kept",
         [](Transform&, Transform&, Transform& c, Transform& o) { c.SetParent(&o, false); }},
        {"child re-parented, world kept",
         [](Transform&, Transform&, Transform& c, Transform& o) { c.SetParent(&o, true); }},
        {"child to the scene root",
         [](Transform&, Transform&, Transform& c, Transform&) { c.SetParent(nullptr, false); }},
        {"parent re-parented",
         [](Transform&, Transform& p, Transform&, Transform& o) { p.SetParent(&o, false); }},
        {"new parent moved after re-parenting",
         [](Transform&, Transform&, Transform& c, Transform& o) {
             c.SetParent(&o, false);
             c.Position();  // fills the cache under the new parent
             // The child's own values do not change here. It follows only if the move reaches it
             // through the new link, not the one it had when the case began.
             o.SetLocalPosition({0, 7, 0});
         }},
        {"child set in world space",
         [](Transform&, Transform&, Transform& c, Transform&) {
             c.SetPosition({3, 3, 3});
             c.SetEulerAngles({0, 45, 0});
         }},
    };
    for (const CacheCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // All links are cut before the chain is built again, so no case starts with the parents
        // that the last one left.
        for (Transform* t : {&root, &parent, &child, &other})
            t->SetParent(nullptr, false);
        parent.SetParent(&root, false);
        child.SetParent(&parent, false);
        SetUp();
        // The caches must hold the old values before the change; with empty ones the readings
        // would be worked out afresh and a missed update would not show.
        for (Transform* t : {&root, &parent, &child, &other})
            t->Position();  // every cache filled
        const std::uint64_t before = child.WorldVersion();
        test.Change(root, parent, child, other);
        // Each change is made to the child or to something above it, so its version has to move.
        // Only a difference is asked for, not a step of a given size.
        EXPECT_NE(child.WorldVersion(), before);
        for (Transform* t : {&root, &parent, &child, &other})
            ExpectMatchesChain(*t, test.Name + ", " + t->GetGameObject().Name());
    }
}

TEST_F(TransformCache, WorldPositionSetUnderATurnedScaledParentReadsBack) {
    // Reads the parent's matrix first, so the set below works with a parent whose cache is already
    // filled.
    parent.LocalToWorldMatrix();
    child.SetPosition({10, -4, 6});
    ExpectVec(child.Position(), {10, -4, 6}, "read back");
    ExpectMatchesChain(child, "child");
    // Moving the parent afterwards carries the child with it.
    const glm::vec3 local = child.LocalPosition();
    // Moves the grandparent: the parent is carried along, the child's local position stays, and
    // its world position must be that local point seen through the parent's new place.
    root.SetLocalPosition({0, 0, 0});
    ExpectVec(child.Position(), parent.TransformPoint(local), "carried");
    ExpectMatchesChain(child, "child after the root moved");
}

TEST_F(TransformCache, VersionStaysWhileNothingChanges) {
    child.Position();
    // Taken after a first read, so that working out the values does not count as a change. The
    // steps below must all leave it alone, including a plain read of the matrix.
    const std::uint64_t before = child.WorldVersion();
    child.LocalToWorldMatrix();
    child.SetLocalPosition(child.LocalPosition());  // the same value
    other.SetLocalPosition({9, 9, 9});              // not an ancestor
    EXPECT_EQ(child.WorldVersion(), before);
}

TEST(TransformLookAt, TurnsForwardTowardsTheTarget) {
    engine::testing::World world;
    Transform& t = world.GetScene().CreateGameObject("o").GetTransform();
    t.SetPosition({1, 0, 1});
    // From (1, 0, 1) to (2, 0, 1) the direction is +x, which is yaw 90.
    t.LookAt(glm::vec3(2, 0, 1));
    EXPECT_NEAR(t.EulerAngles().y, 90.0f, Eps);
    // This direction is parallel to the world's up axis, so the two cannot span a frame and the
    // roll has to be settled in another way; only forward is checked.
    t.LookAt(glm::vec3(1, 5, 1));  // straight up: forward still follows
    ExpectVec(t.Forward(), {0, 1, 0}, "up");
    // The direction has no length and cannot be normalised, so the earlier rotation must stay.
    t.LookAt(glm::vec3(1, 0, 1));  // its own position: unchanged
    ExpectVec(t.Forward(), {0, 1, 0}, "unchanged");
    // A vector of length 3 counts by its direction only. Facing -z is yaw 180, and nothing of the
    // earlier upward pitch may remain.
    t.SetForward({0, 0, -3});
    ExpectVec(t.EulerAngles(), {0, 180, 0}, "set forward");
}

TEST(TransformMoves, TranslateAndRotateInOwnOrWorldAxes) {
    engine::testing::World world;
    Transform& t = world.GetScene().CreateGameObject("o").GetTransform();
    t.SetEulerAngles({0, 90, 0});
    // Without a space given, the move is along the object's own axes: its forward at yaw 90 is +x,
    // so it goes to (2, 0, 0).
    t.Translate({0, 0, 2});
    ExpectVec(t.Position(), {2, 0, 0}, "own forward");
    t.Translate({0, 0, 2}, engine::Space::World);
    ExpectVec(t.Position(), {2, 0, 2}, "world forward");
    t.Rotate({0, 90, 0});
    ExpectVec(t.EulerAngles(), {0, 180, 0}, "yaw again");
    t.Rotate({90, 0, 0}, engine::Space::World);  // world x turns the backward-facing forward up
    // Pitching by 90 about the object's own x axis would give (0, -1, 0) instead, so the sign
    // tells the two spaces apart.
    ExpectVec(t.Forward(), {0, 1, 0}, "pitched about world x");
}

}  // namespace
