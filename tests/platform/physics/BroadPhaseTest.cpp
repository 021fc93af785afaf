/*
 * Checks the broad phase, which picks out candidate shapes for ray casts, box queries and pair
 * searches, by comparing its answers with plain loops over the shape list. The fixture keeps
 * shapes, alive flags and proxies in parallel vectors, and the index into them is the user value
 * given to the broad phase, so a callback can look up its shape. Helpers change both sides
 * together on a move, resize or removal. A volume is either still or moving, and EndStep, called
 * once per simulated step, lets moved ones settle, so the longer tests check across that change.
 */
#include "platform/physics/BroadPhase.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// A long track of boxes and spheres (and a few ground-length slabs), with the broad phase checked
// against a brute-force walk over every shape.
class BroadPhaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Users 0 to 499 are the random shapes and 500 to 502 the slabs, centred at z 50, 150 and
        // 250 so that they cover 0 to 300 end to end. Tests pick shapes by these numbers, so the
        // order matters.
        for (int i = 0; i < 500; ++i)
            AddRandomShape();
        for (int i = 0; i < 3; ++i) {
            // Ground-like slabs much longer than anything else.
            Add(Shape::MakeBox({0, -0.5f, 50.0f + 100.0f * i}, glm::mat3(1), {6, 0.5f, 50}));
        }
    }

    void AddRandomShape() {
        std::uniform_real_distribution<float> x(-4, 4), y(0, 3), z(0, 300), size(0.2f, 1.5f),
            angle(0, 360);
        const glm::vec3 centre(x(_rng), y(_rng), z(_rng));
        if (_rng() % 3 == 0) {
            Add(Shape::MakeSphere(centre, size(_rng)));
        } else {
            // With y fixed at 4 the axis can never have zero length, which normalize could not
            // handle.
            const glm::quat q = glm::angleAxis(glm::radians(angle(_rng)),
                                               glm::normalize(glm::vec3(x(_rng), 4, x(_rng))));
            Add(Shape::MakeBox(centre, glm::mat3_cast(q), {size(_rng), size(_rng), size(_rng)}));
        }
    }

    void Add(const Shape& shape) {
        // The new index is the user value. Entries are never erased, even on removal, so an index
        // keeps pointing at the same shape.
        const auto user = static_cast<std::uint32_t>(_shapes.size());
        _shapes.push_back(shape);
        _alive.push_back(true);
        _proxies.push_back(_broad.Add(BoundsOf(shape), user, false));
    }

    void Move(std::uint32_t user, const glm::vec3& by) {
        // The shape must change before its bounds are taken; Update then marks the proxy as
        // moving.
        _shapes[user].Center += by;
        _broad.Update(_proxies[user], BoundsOf(_shapes[user]));
    }

    void Grow(std::uint32_t user, float factor) {
        // Scaling both sizes serves boxes and spheres alike. Reshape, unlike Update, leaves a
        // still volume still.
        _shapes[user].HalfExtents *= factor;
        _shapes[user].Radius *= factor;
        _broad.Reshape(_proxies[user], BoundsOf(_shapes[user]));
    }

    void Remove(std::uint32_t user) {
        _broad.Remove(_proxies[user]);
        // The shape keeps its slot, so brute-force loops have to skip it by this flag. Its proxy
        // is now stale, and moving it again would throw.
        _alive[user] = false;
    }

    struct Nearest {
        float Distance = kInf;
        std::uint32_t User = 0;
    };

    Nearest CastBroad(const Ray& ray, float maxDistance) {
        Nearest n;
        // The callback receives the best distance so far and tests only up to it, so an accepted
        // hit is no farther than those before it and User ends on the nearest shape.
        n.Distance = _broad.CastRay(ray, maxDistance, [&](std::uint32_t user, float best) {
            const auto hit = RaycastShape(ray, _shapes[user], best);
            if (!hit)
                return kInf;
            n.User = user;
            return hit->Distance;
        });
        return n;
    }

    Nearest CastBrute(const Ray& ray, float maxDistance) const {
        Nearest n;
        for (std::uint32_t i = 0; i < _shapes.size(); ++i) {
            if (!_alive[i])
                continue;
            // Casts over the full length each time and keeps the smaller distance, so the result
            // owes nothing to the broad phase's visiting order.
            const auto hit = RaycastShape(ray, _shapes[i], maxDistance);
            if (hit && hit->Distance < n.Distance)
                n = {hit->Distance, i};
        }
        return n;
    }

    // Short forward rays, sideways rays, backward and slanted ones, from all along the track.
    void ExpectRaysAgree(int count) {
        std::uniform_real_distribution<float> x(-5, 5), y(0, 3), z(-5, 305), unit(-1, 1),
            length(0.5f, 12);
        int hits = 0;
        for (int i = 0; i < count; ++i) {
            glm::vec3 dir;
            switch (i % 4) {
                case 0:
                    dir = {0, 0, 1};
                    break;
                case 1:
                    dir = {1, 0, 0};
                    break;
                case 2:
                    dir = {0, 0, -1};
                    break;
                default:
                    dir = {unit(_rng), unit(_rng) * 0.3f, unit(_rng)};
                    break;
            }
            const auto ray = Ray::Make({x(_rng), y(_rng), z(_rng)}, dir);
            if (!ray)
                continue;
            const float maxDistance = length(_rng);
            const Nearest broad = CastBroad(*ray, maxDistance);
            const Nearest brute = CastBrute(*ray, maxDistance);
            // Exact equality is fair because both sides end in the same RaycastShape on the same
            // shape; a tolerance could hide a wrong pick between close shapes.
            ASSERT_EQ(broad.Distance, brute.Distance) << "ray " << i;
            if (brute.Distance != kInf) {
                ++hits;
                // On a miss User just keeps its default 0, so it is compared after a hit only.
                EXPECT_EQ(broad.User, brute.User) << "ray " << i;
            }
        }
        // The scene is dense enough that a fair share of rays must hit something.
        EXPECT_GT(hits, count / 10);
    }

    // Building shapes and casting rays share this fixed seed, so one added draw shifts the random
    // values that follow it.
    std::mt19937 _rng{1234};
    BroadPhase _broad;
    std::vector<Shape> _shapes;
    std::vector<bool> _alive;
    std::vector<BroadPhase::ProxyId> _proxies;
};

TEST_F(BroadPhaseTest, RaysFindTheNearestShapeAsABruteForceWalkDoes) {
    ExpectRaysAgree(4000);
}

TEST_F(BroadPhaseTest, RaysStayRightWhileShapesMoveSettleAndLeave) {
    // Three settling periods leave shape 300, moved once at step 5, time to settle and be found at
    // its new place.
    for (int step = 0; step < 3 * BroadPhase::kSettleSteps; ++step) {
        Move(step % 20, {0, 0, 0.5f});  // twenty keep moving
        if (step == 5) {
            Move(300, {0, 0, 40});  // one jumps far ahead, then settles there
        }
        if (step % 10 == 0) {
            // Removes 30, 31, 32 and so on, starting past the twenty movers, since moving a
            // removed shape would throw.
            Remove(30 + step / 10);
        }
        if (step % 15 == 0) {
            AddRandomShape();
        }
        _broad.EndStep();
        if (step % 30 == 0) {
            ExpectRaysAgree(400);
        }
    }
    ExpectRaysAgree(2000);
}

TEST_F(BroadPhaseTest, MovedShapesSettleUnlessPinned) {
    Move(7, {1, 0, 0});
    // 9999 has no entry in _shapes, so this test must not cast rays through the fixture, whose
    // callback would index with it.
    const auto pinned = _broad.Add(BoundsOf(Shape::MakeSphere({0, 1, 20}, 1)), 9999, true);
    EXPECT_TRUE(_broad.IsMoving(_proxies[7]));
    EXPECT_FALSE(_broad.IsMoving(_proxies[8]));
    // Stops one step short of settling: shape 7 must still count as moving, and the next EndStep
    // tips it over.
    for (int i = 0; i < BroadPhase::kSettleSteps - 1; ++i)
        _broad.EndStep();
    EXPECT_TRUE(_broad.IsMoving(_proxies[7]));
    _broad.EndStep();
    EXPECT_FALSE(_broad.IsMoving(_proxies[7]));
    EXPECT_TRUE(_broad.IsMoving(pinned));
    _broad.SetPinned(pinned, false);
    for (int i = 0; i < BroadPhase::kSettleSteps; ++i)
        _broad.EndStep();
    EXPECT_FALSE(_broad.IsMoving(pinned));
}

TEST_F(BroadPhaseTest, ResizedShapesStayStillAndAreFoundAtTheirNewSize) {
    for (std::uint32_t user = 0; user < 500; user += 7) {
        // A grown shape must be reachable outside its old bounds, and a shrunken one must not get
        // lost. Users 0, 14 and 28 triple while 7, 21 and 35 halve.
        Grow(user, user % 2 == 0 ? 3.0f : 0.5f);
        EXPECT_FALSE(_broad.IsMoving(_proxies[user]));
    }
    Move(3, {0, 0, 2});
    Grow(3, 2.0f);  // a moving one stays moving
    EXPECT_TRUE(_broad.IsMoving(_proxies[3]));
    ExpectRaysAgree(2000);
}

TEST_F(BroadPhaseTest, BoxQueryFindsEveryOverlappingVolume) {
    // With one shape moving, the query has to look among moving volumes as well as still ones.
    Move(3, {0, 0, 1});
    std::uniform_real_distribution<float> z(0, 300), half(0.5f, 6);
    for (int i = 0; i < 200; ++i) {
        const glm::vec3 c(0, 1, z(_rng));
        const glm::vec3 h(half(_rng), 2, half(_rng));
        const Aabb box{c - h, c + h};
        std::vector<std::uint32_t> found;
        _broad.QueryAabb(box, [&](std::uint32_t user) { found.push_back(user); });
        std::vector<std::uint32_t> expected;
        for (std::uint32_t u = 0; u < _shapes.size(); ++u) {
            // Uses the exact bounds, so a volume reported only because of a looser inner box would
            // fail the comparison. Nothing was removed here, so the alive flags are not needed.
            if (BoundsOf(_shapes[u]).Overlaps(box))
                expected.push_back(u);
        }
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected);
    }
}

// Sensors (triggers) are passed by a ray told to, before its narrow test sees them, whether they
// stand still or move and after their flag changes; a ray not told to meets them.
TEST_F(BroadPhaseTest, RaysToldToPassSensorsNeverTestThem) {
    std::vector<bool> sensor(_shapes.size(), false);
    // Keeps the test's own record and the broad phase's flag in step, as the checks below rely on
    // the record.
    auto setSensor = [&](std::uint32_t user, bool on) {
        sensor[user] = on;
        _broad.SetSensor(_proxies[user], on);
    };
    for (std::uint32_t user = 0; user < _shapes.size(); user += 3)
        setSensor(user, true);
    std::uniform_real_distribution<float> x(-5, 5), y(0, 3), z(0, 300), unit(-1, 1);
    auto check = [&](int rays) {
        int sensorHits = 0;
        for (int i = 0; i < rays; ++i) {
            const auto ray = Ray::Make({x(_rng), y(_rng), z(_rng)}, {unit(_rng), 0, unit(_rng)});
            if (!ray)
                continue;
            Nearest passed;
            passed.Distance = _broad.CastRay(
                *ray, 10.0f,
                [&](std::uint32_t user, float best) {
                    EXPECT_FALSE(sensor[user]) << "a sensor reached the narrow test";
                    const auto hit = RaycastShape(*ray, _shapes[user], best);
                    if (!hit)
                        return kInf;
                    passed.User = user;
                    return hit->Distance;
                },
                true);
            Nearest brute;
            for (std::uint32_t u = 0; u < _shapes.size(); ++u) {
                const auto hit = _alive[u] ? RaycastShape(*ray, _shapes[u], 10.0f) : std::nullopt;
                // Skipping sensors inside the loop lets a solid shape behind one still win, as the
                // cast must.
                if (hit && hit->Distance < brute.Distance && !sensor[u])
                    brute = {hit->Distance, u};
            }
            ASSERT_EQ(passed.Distance, brute.Distance) << "ray " << i;
            const Nearest all = CastBroad(*ray, 10.0f);
            sensorHits += all.Distance != kInf && sensor[all.User] ? 1 : 0;
        }
        EXPECT_GT(sensorHits, 0);  // without being told, rays do meet sensors
    };
    check(1000);
    for (std::uint32_t user = 0; user < 60; ++user) {
        Move(user, {0, 0, 0.5f});  // moving ones too
        // Flips the first sixty: 0, 3 and 6 turn solid, while 1, 2, 4 and 5 become sensors.
        setSensor(user, !sensor[user]);
    }
    check(1000);
}

// Many volumes move every step (some far, some pinned, some long), others settle, are removed and
// added: every pair with a flagged moving member must be found exactly once, and no other.
TEST_F(BroadPhaseTest, MovingPairsAreEveryOverlapWithAFlaggedMovingVolumeOnce) {
    using Pair = std::pair<std::uint32_t, std::uint32_t>;
    std::uniform_real_distribution<float> step(-0.6f, 0.6f), unit(0, 1);
    // A moving slab as long as the ground, so the moving set has a long list too.
    Add(Shape::MakeBox({3, 1, 150}, glm::mat3(1), {0.5f, 0.5f, 140}));
    const auto slab = static_cast<std::uint32_t>(_shapes.size() - 1);
    // Pinned, the slab stays in the moving set though nothing ever moves it.
    _broad.SetPinned(_proxies[slab], true);
    // Sized ahead because AddRandomShape grows the list inside the loop: at one shape every 13
    // frames, 100 spare entries last 1300 frames.
    std::vector<bool> flagged(_shapes.size() + 100, false);
    int found = 0;
    for (int frame = 0; frame < 2 * BroadPhase::kSettleSteps; ++frame) {
        std::fill(flagged.begin(), flagged.end(), false);
        for (std::uint32_t user = 0; user < 150; ++user) {
            if (!_alive[user] || (frame > 40 && user >= 100))
                continue;  // fifty stop at frame 40 and settle by the end
            Move(user, {0, 0, step(_rng)});
            flagged[user] = unit(_rng) < 0.8f;  // moved but not every one is asked for
        }
        if (frame % 9 == 0)
            Move(200 + frame, {0, 0, frame % 2 == 0 ? 250.0f : -250.0f});  // across the track
        if (frame % 11 == 0)
            Remove(400 + frame / 11);
        if (frame % 13 == 0)
            AddRandomShape();
        // On odd frames the slab is unflagged and may appear only as the partner of a flagged
        // mover.
        flagged[slab] = frame % 2 == 0;

        std::vector<Pair> pairs;
        _broad.QueryMovingPairs([&](std::uint32_t user) { return flagged[user]; },
                                [&](std::uint32_t a, std::uint32_t b) {
                                    // The query may report a pair in either order, so the smaller
                                    // user goes first to match the expected list.
                                    pairs.emplace_back(std::min(a, b), std::max(a, b));
                                });
        std::vector<Pair> expected;
        for (std::uint32_t a = 0; a < _shapes.size(); ++a) {
            // Starting at a + 1 gives each pair once and in sorted order, so this list needs no
            // sort.
            for (std::uint32_t b = a + 1; b < _shapes.size(); ++b) {
                if (!_alive[a] || !_alive[b])
                    continue;
                const bool askA = flagged[a] && _broad.IsMoving(_proxies[a]);
                const bool askB = flagged[b] && _broad.IsMoving(_proxies[b]);
                if ((askA || askB) && BoundsOf(_shapes[a]).Overlaps(BoundsOf(_shapes[b])))
                    expected.emplace_back(a, b);
            }
        }
        std::sort(pairs.begin(), pairs.end());  // duplicates stay, so finding one twice fails
        ASSERT_EQ(pairs, expected) << "frame " << frame;
        found += static_cast<int>(pairs.size());
        _broad.EndStep();
    }
    EXPECT_GT(found, 1000);  // the scene was dense enough to test something
}

TEST(BroadPhaseIdsTest, RemovedIdStaysRefusedAfterItsSlotIsReused) {
    BroadPhase broad;
    const auto a = broad.Add({{0, 0, 0}, {1, 1, 1}}, 1, false);
    broad.Remove(a);
    EXPECT_THROW(broad.Remove(a), std::out_of_range);
    const auto b = broad.Add({{0, 0, 5}, {1, 1, 6}}, 2, false);
    EXPECT_EQ(a.Index, b.Index);  // the slot is reused...
    EXPECT_NE(a, b);              // ...under a new generation
    EXPECT_FALSE(broad.Contains(a));
    EXPECT_TRUE(broad.Contains(b));
    // The stale id must not reach the volume that now holds its slot.
    EXPECT_THROW(broad.Update(a, {{0, 0, 50}, {1, 1, 51}}), std::out_of_range);
    EXPECT_THROW(broad.Remove(a), std::out_of_range);
    EXPECT_THROW(broad.Bounds(BroadPhase::ProxyId{}), std::out_of_range);
    // Still 5, so the refused Update through a did not move b.
    EXPECT_EQ(broad.Bounds(b).Min.z, 5.0f);
    EXPECT_EQ(broad.Count(), 1u);
}

}  // namespace
}  // namespace engine
