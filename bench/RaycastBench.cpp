// Ray casts along a 300-unit track of 500 colliders, as the character and the enemies cast them:
// our Physics::Raycast beside Bullet's btCollisionWorld::rayTest (btDbvtBroadphase) on the same
// volumes and the same rays, timed batch by batch in turn, with heap allocations per ray. Every
// answer of ours is first checked against exact ray/box and ray/sphere geometry in double
// precision over all volumes; one disagreement fails the benchmark. Bullet is only the speed
// peer: its ray test treats volumes with a tolerance of its own, so its answers are not the truth.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "BulletMirror.h"
#include "CountingAllocator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace {

constexpr int kColliders = 500;
constexpr float kTrackLength = 300.0f;
constexpr std::size_t kRays = 4096;  // per family, cycled
constexpr std::size_t kBatch = 256;  // rays timed together

struct BenchRay {
    glm::vec3 Origin;
    glm::vec3 Direction;
    float Length;
};

/// One track built twice: as scene objects with our colliders, and as Bullet collision objects
/// with the same world volumes (a trigger sits in a filter group the rays do not collide with).
class Track {
public:
    Track() : _world(MakePlatform()), _physics(_world) {
        Build();
        _physics.SyncTransforms();
        BuildBullet();
        MakeRays();
    }

    ~Track() {
        for (auto& object : _btObjects)
            _btWorld->removeCollisionObject(object.get());
    }

    engine::World& GetWorld() { return _world; }
    engine::Physics& Physics() { return _physics; }
    /// The enemies' root objects (kinematic bodies that patrol).
    const std::vector<engine::GameObject*>& Enemies() const { return _enemies; }
    /// Drops dynamic crates from above the track; they fall and come to rest on the ground.
    void AddFallingCrates(int count) {
        for (int i = 0; i < count; ++i) {
            engine::GameObject& crate = Object("Crate", {0, 3, 10.0f + 28.0f * i});
            AddBox(crate, {0.8f, 0.8f, 0.8f}, {0, 0.4f, 0});
            crate.AddComponent<engine::Rigidbody>();
        }
    }
    btCollisionWorld& Bullet() { return *_btWorld; }
    const std::vector<BenchRay>& Rays(int family) const { return _rays[family]; }
    /// The world volumes, by collider index, and whether each is a trigger.
    const std::vector<engine::Shape>& Volumes() const { return _volumes; }
    bool IsTrigger(std::size_t index) const { return _colliders[index]->IsTrigger(); }
    /// Index of the collider behind a Bullet object.
    static int IndexOf(const btCollisionObject& object) { return object.getUserIndex(); }
    int IndexOf(const engine::Collider& collider) const {
        for (std::size_t i = 0; i < _colliders.size(); ++i) {
            if (_colliders[i] == &collider)
                return static_cast<int>(i);
        }
        return -1;
    }

private:
    engine::Platform MakePlatform() {
        engine::Platform platform;
        platform.Log = &_log;
        return platform;
    }

    engine::GameObject& Object(const char* name, const glm::vec3& position, float yaw = 0.0f) {
        engine::GameObject& o = _world.GetScene().CreateGameObject(name);
        o.GetTransform().SetPosition(position);
        o.GetTransform().SetEulerAngles({0.0f, yaw, 0.0f});
        return o;
    }

    void AddBox(engine::GameObject& o, const glm::vec3& size, const glm::vec3& center = {},
                bool trigger = false) {
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.SetSize(size);
        box.SetCenter(center);
        box.SetIsTrigger(trigger);
        _colliders.push_back(&box);
    }

    void AddSphere(engine::GameObject& o, float radius, bool trigger = false) {
        auto& sphere = o.AddComponent<engine::SphereCollider>();
        sphere.SetRadius(radius);
        sphere.SetIsTrigger(trigger);
        _colliders.push_back(&sphere);
    }

    // Ground tiles, cover walls in the right lane, enemies (a kinematic body, a solid box and a
    // trigger kill sphere), pickups, and props beside and on the track.
    void Build() {
        std::uniform_real_distribution<float> along(0.0f, kTrackLength), unit(0.0f, 1.0f),
            yaw(0.0f, 360.0f);
        for (int i = 0; i < 6; ++i)
            AddBox(Object("Ground", {0, -0.5f, 25.0f + 50.0f * i}), {12, 1, 50});
        for (float z = 8.0f; z < kTrackLength; z += 6.0f) {
            engine::GameObject& wall = Object("Wall", {2, 1, z});
            wall.SetTag("Wall");
            AddBox(wall, {1.5f, 2, 0.5f});
        }
        for (int i = 0; i < 25; ++i) {
            engine::GameObject& enemy =
                Object("Enemy", {unit(_rng) < 0.5f ? -2.0f : 2.0f, 0, along(_rng)}, 180.0f);
            enemy.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
            _enemies.push_back(&enemy);
            AddBox(enemy, {1, 2, 1}, {0, 1, 0});
            engine::GameObject& range =
                _world.GetScene().CreateGameObject("KillRange", &enemy.GetTransform());
            range.SetTag("Enemy");
            AddSphere(range, 1.5f, true);
        }
        for (int i = 0; i < 25; ++i) {
            AddSphere(Object("Pickup", {unit(_rng) < 0.5f ? -2.0f : 2.0f, 0.5f, along(_rng)}), 0.5f,
                      true);
        }
        while (static_cast<int>(_colliders.size()) < kColliders) {
            // Seven props in ten stand beside the track, the others on it.
            const float side = unit(_rng) < 0.5f ? -1.0f : 1.0f;
            const float x =
                unit(_rng) < 0.7f ? side * (3.5f + 3.0f * unit(_rng)) : side * 3.0f * unit(_rng);
            const glm::vec3 at(x, 0.3f + 1.5f * unit(_rng), along(_rng));
            if (unit(_rng) < 0.6f) {
                AddBox(
                    Object("Prop", at, yaw(_rng)),
                    {0.3f + 1.2f * unit(_rng), 0.3f + 1.5f * unit(_rng), 0.3f + 1.2f * unit(_rng)});
            } else {
                AddSphere(Object("Prop", at), 0.2f + 0.8f * unit(_rng));
            }
        }
    }

    void BuildBullet() {
        _btConfig = std::make_unique<btDefaultCollisionConfiguration>();
        _btDispatcher = std::make_unique<btCollisionDispatcher>(_btConfig.get());
        _btBroadphase = std::make_unique<btDbvtBroadphase>();
        _btWorld = std::make_unique<btCollisionWorld>(_btDispatcher.get(), _btBroadphase.get(),
                                                      _btConfig.get());
        for (std::size_t i = 0; i < _colliders.size(); ++i) {
            auto object = MirrorInBullet(_colliders[i]->WorldShape(), _btShapes);
            object->setUserIndex(static_cast<int>(i));
            const bool trigger = _colliders[i]->IsTrigger();
            if (trigger)
                object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
            _btWorld->addCollisionObject(object.get(), trigger ? kTriggerGroup : kSolidGroup,
                                         kSolidGroup | kTriggerGroup);
            _btObjects.push_back(std::move(object));
        }
        _btWorld->updateAabbs();
    }

    bool InsideSolid(const glm::vec3& p) const {
        for (std::size_t i = 0; i < _colliders.size(); ++i) {
            if (!_colliders[i]->IsTrigger() && engine::ContainsPoint(_volumes[i], p))
                return true;
        }
        return false;
    }

    // Forward wall checks of the character (1 to 5 units along +z from beside its body),
    // sideways checks (10 units along +x), and enemy sight rays (10 units, any heading).
    void MakeRays() {
        std::uniform_real_distribution<float> along(0.0f, kTrackLength), unit(0.0f, 1.0f),
            heading(0.0f, 6.2831853f);
        for (const engine::Collider* c : _colliders)
            _volumes.push_back(c->WorldShape());
        for (int family = 0; family < 3; ++family) {
            while (_rays[family].size() < kRays) {
                // Anywhere between the lanes (the character changes lanes, enemies walk), so
                // that rays do not run exactly along the faces of lane-aligned bodies.
                const float lane = -2.2f + 4.4f * unit(_rng);
                BenchRay ray{};
                if (family == 0) {
                    ray = {{lane + 0.5f, 1, along(_rng)}, {0, 0, 1}, 1.0f + 4.0f * unit(_rng)};
                } else if (family == 1) {
                    ray = {{lane, 1, along(_rng)}, {1, 0, 0}, 10.0f};
                } else {
                    const float a = heading(_rng);
                    ray = {{lane, 1, along(_rng)}, {std::sin(a), 0, std::cos(a)}, 10.0f};
                }
                if (!InsideSolid(ray.Origin))
                    _rays[family].push_back(ray);
            }
        }
    }

    static constexpr int kSolidGroup = 1;
    static constexpr int kTriggerGroup = 2;

    engine::NullLog _log;
    engine::World _world;
    engine::Physics _physics;
    std::vector<engine::Collider*> _colliders;
    std::vector<engine::Shape> _volumes;  // their world volumes, for placing rays
    std::vector<engine::GameObject*> _enemies;
    std::mt19937 _rng{20240611};
    std::vector<BenchRay> _rays[3];

    std::unique_ptr<btDefaultCollisionConfiguration> _btConfig;
    std::unique_ptr<btCollisionDispatcher> _btDispatcher;
    std::unique_ptr<btDbvtBroadphase> _btBroadphase;
    std::unique_ptr<btCollisionWorld> _btWorld;
    std::vector<std::unique_ptr<btCollisionShape>> _btShapes;
    std::vector<std::unique_ptr<btCollisionObject>> _btObjects;
};

Track& GetTrack() {
    static Track track;
    return track;
}

struct Outcome {
    int Collider = -1;  // -1: no hit
    float Distance = 0.0f;
};

// --- exact geometry (double precision), the reference every answer of ours is checked against ---

using DVec = glm::dvec3;

/// Where a ray from outside enters the closed volume, or nothing; a volume holding the origin is
/// not hit (the engine's rule), nor one entered beyond maxDistance.
std::optional<double> ExactEntry(const engine::Shape& shape, const DVec& origin, const DVec& dir,
                                 double maxDistance) {
    if (shape.Kind == engine::ShapeKind::Sphere) {
        const DVec oc = origin - DVec(shape.Center);
        const double r = shape.Radius;
        const double c = glm::dot(oc, oc) - r * r;
        if (c <= 0.0)
            return std::nullopt;  // the origin is inside
        const double b = glm::dot(oc, dir);
        const double disc = b * b - c;
        if (disc < 0.0)
            return std::nullopt;
        const double t = -b - std::sqrt(disc);
        if (t < 0.0 || t > maxDistance)
            return std::nullopt;
        return t;
    }
    // A box: slabs in its own frame (its axes are the columns, unit length).
    const glm::dmat3 axes(shape.Axes);
    const DVec o = glm::transpose(axes) * (origin - DVec(shape.Center));
    const DVec d = glm::transpose(axes) * dir;
    const DVec h(shape.HalfExtents);
    if (std::abs(o.x) <= h.x && std::abs(o.y) <= h.y && std::abs(o.z) <= h.z)
        return std::nullopt;
    double enter = -std::numeric_limits<double>::infinity();
    double leave = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0.0) {
            if (std::abs(o[i]) > h[i])
                return std::nullopt;
            continue;
        }
        double t1 = (-h[i] - o[i]) / d[i];
        double t2 = (h[i] - o[i]) / d[i];
        if (t1 > t2)
            std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
    }
    if (enter > leave || enter < 0.0 || enter > maxDistance)
        return std::nullopt;
    return enter;
}

struct ExactOutcome {
    int Collider = -1;  // -1: no hit
    double Distance = 0.0;
};

/// The nearest solid volume the ray enters, over every volume of the track.
ExactOutcome ExactNearest(const Track& track, const BenchRay& r) {
    const DVec origin(r.Origin);
    const DVec dir = glm::normalize(DVec(r.Direction));
    ExactOutcome best;
    const std::vector<engine::Shape>& volumes = track.Volumes();
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        if (track.IsTrigger(i))
            continue;
        const std::optional<double> t = ExactEntry(volumes[i], origin, dir, r.Length);
        if (t && (best.Collider < 0 || *t < best.Distance))
            best = {static_cast<int>(i), *t};
    }
    return best;
}

// Float coordinates up to 300 units carry about 3e-5 of rounding; distances must agree within
// this, and a volume entered within it of the nearest counts as equally near.
constexpr double kExactTolerance = 2e-4;

/// Whether our answer is the exact one: no hit where none is, else the nearest volume (or one
/// entered within tolerance of it) at its distance.
bool AgreesWithExact(const Track& track, const BenchRay& r, const Outcome& ours,
                     const ExactOutcome& exact) {
    if (ours.Collider < 0 || exact.Collider < 0)
        return ours.Collider == exact.Collider;
    if (std::abs(static_cast<double>(ours.Distance) - exact.Distance) > kExactTolerance)
        return false;
    if (ours.Collider == exact.Collider)
        return true;
    const std::optional<double> t =
        ExactEntry(track.Volumes()[static_cast<std::size_t>(ours.Collider)], DVec(r.Origin),
                   glm::normalize(DVec(r.Direction)), r.Length);
    return t && *t - exact.Distance <= kExactTolerance;
}

// The timed calls: the cast itself and nothing more.
std::optional<engine::RaycastHit> CastOurs(engine::Physics& physics, const BenchRay& r) {
    return physics.Raycast(r.Origin, r.Direction, r.Length);
}

btCollisionWorld::ClosestRayResultCallback CastBullet(btCollisionWorld& world, const BenchRay& r) {
    const glm::vec3 end = r.Origin + r.Direction * r.Length;
    const btVector3 from(r.Origin.x, r.Origin.y, r.Origin.z);
    const btVector3 to(end.x, end.y, end.z);
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    callback.m_collisionFilterGroup = 1;  // solids only, as our default rays
    callback.m_collisionFilterMask = 1;
    world.rayTest(from, to, callback);
    return callback;
}

Outcome OursOutcome(Track& track, const BenchRay& r) {
    const auto hit = CastOurs(track.Physics(), r);
    if (!hit)
        return {};
    return {track.IndexOf(*hit->Collider), hit->Distance};
}

Outcome BulletOutcome(Track& track, const BenchRay& r) {
    const auto callback = CastBullet(track.Bullet(), r);
    if (!callback.hasHit())
        return {};
    return {Track::IndexOf(*callback.m_collisionObject),
            static_cast<float>(callback.m_closestHitFraction) * r.Length};
}

const char* const kFamilyNames[] = {"forward 1-5 units", "sideways 10 units", "sight 10 units"};

/// Both engines in one run, batch by batch in turn, so the ratio compares like with like.
void BM_RaycastOursVsBullet(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int family = static_cast<int>(state.range(0));
    Track& track = GetTrack();
    const std::vector<BenchRay>& rays = track.Rays(family);

    // Every answer against the exact one; Bullet's only for the record (it counts rays that
    // pass within its margin of a face or an edge as hits).
    int exactAgree = 0;
    int bulletAgree = 0;
    int hits = 0;
    for (const BenchRay& r : rays) {
        const Outcome a = OursOutcome(track, r);
        const ExactOutcome e = ExactNearest(track, r);
        const Outcome b = BulletOutcome(track, r);
        hits += a.Collider >= 0;
        bulletAgree += a.Collider == b.Collider && std::abs(a.Distance - b.Distance) < 0.05f;
        if (AgreesWithExact(track, r, a, e)) {
            ++exactAgree;
            continue;
        }
        std::fprintf(stderr,
                     "ray o(%.9g %.9g %.9g) d(%.9g %.9g %.9g) L%.9g: ours %d at %.9g, exact %d at "
                     "%.12g\n",
                     r.Origin.x, r.Origin.y, r.Origin.z, r.Direction.x, r.Direction.y,
                     r.Direction.z, r.Length, a.Collider, a.Distance, e.Collider, e.Distance);
    }
    if (exactAgree != static_cast<int>(rays.size())) {
        const std::string error =
            std::to_string(rays.size() - static_cast<std::size_t>(exactAgree)) + " of " +
            std::to_string(rays.size()) + " " + kFamilyNames[family] +
            " rays disagree with exact geometry";
        bench::ReportFailure(error);
        state.SkipWithError(error.c_str());
        return;
    }

    Clock::duration oursTime{};
    Clock::duration bulletTime{};
    std::uint64_t oursAllocations = 0;
    std::uint64_t bulletAllocations = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        const std::size_t first = next;
        next = (next + kBatch) % rays.size();
        const std::uint64_t a0 = bench::AllocationCount();
        const auto t0 = Clock::now();
        for (std::size_t i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(CastOurs(track.Physics(), rays[first + i]));
        const auto t1 = Clock::now();
        const std::uint64_t a1 = bench::AllocationCount();
        for (std::size_t i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(
                CastBullet(track.Bullet(), rays[first + i]).m_closestHitFraction);
        const auto t2 = Clock::now();
        const std::uint64_t a2 = bench::AllocationCount();
        oursTime += t1 - t0;
        bulletTime += t2 - t1;
        oursAllocations += a1 - a0;
        bulletAllocations += a2 - a1;
    }
    const double count = static_cast<double>(state.iterations() * kBatch);
    const double oursNs = std::chrono::duration<double, std::nano>(oursTime).count() / count;
    const double bulletNs = std::chrono::duration<double, std::nano>(bulletTime).count() / count;
    state.counters["ours_ns"] = oursNs;
    state.counters["bullet_ns"] = bulletNs;
    state.counters["bullet/ours"] = bulletNs / oursNs;
    state.counters["ours_allocs"] = static_cast<double>(oursAllocations) / count;
    state.counters["bullet_allocs"] = static_cast<double>(bulletAllocations) / count;
    char line[300];
    std::snprintf(line, sizeof line,
                  "raycast %-17s: ours %6.1f ns/ray, Bullet %6.1f ns/ray, Bullet/ours %.1fx "
                  "(aim >= 3); allocations/ray ours %.3f, Bullet %.3f; %d%% of rays hit; "
                  "%d of %zu answers exact, Bullet's agree on %d",
                  kFamilyNames[family], oursNs, bulletNs, bulletNs / oursNs,
                  static_cast<double>(oursAllocations) / count,
                  static_cast<double>(bulletAllocations) / count,
                  static_cast<int>(100.0 * hits / static_cast<double>(rays.size())), exactAgree,
                  rays.size(), bulletAgree);
    bench::AddSummaryLine(line);
}
// A fixed count runs each family once, so the summary gets exactly one line per family.
BENCHMARK(BM_RaycastOursVsBullet)
    ->ArgName("family")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);

/// The vision cones of patrollers standing on the track: each casts kConeRays rays over
/// kConeDegrees ahead of it, kConeLength long, from one unit above its feet (inside its own body,
/// which the engine's rays do not hit), as its gaze swings from side to side over kConeFrames
/// frames. All the rays of a frame are timed together, ours against Bullet's.
constexpr int kConeRays = 20;
constexpr float kConeDegrees = 80.0f;
constexpr float kConeLength = 3.0f;
constexpr int kConeFrames = 64;

/// Bullet's closest hit, less the casting patroller's own body (Bullet has no rule for a volume
/// holding the origin).
struct ClosestNotSelf : btCollisionWorld::ClosestRayResultCallback {
    ClosestNotSelf(const btVector3& from, const btVector3& to, int self)
        : ClosestRayResultCallback(from, to), Self(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object->getUserIndex() != Self && ClosestRayResultCallback::needsCollision(proxy);
    }
    int Self;
};

void BM_VisionConesOursVsBullet(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto patrollers = static_cast<std::size_t>(state.range(0));
    Track& track = GetTrack();
    // frames x patrollers x rays, each with the index of its patroller's body.
    std::vector<BenchRay> rays;
    std::vector<int> self;
    for (int f = 0; f < kConeFrames; ++f) {
        for (std::size_t p = 0; p < patrollers; ++p) {
            const engine::GameObject& enemy = *track.Enemies()[p];
            const glm::vec3 eye = enemy.GetTransform().Position() + glm::vec3(0, 1, 0);
            const float facing =
                enemy.GetTransform().EulerAngles().y +
                40.0f * std::sin(0.1f * static_cast<float>(f) + static_cast<float>(p));
            for (int i = 0; i < kConeRays; ++i) {
                const float angle = -kConeDegrees / 2 + kConeDegrees / (kConeRays - 1) * i;
                const float yaw = glm::radians(facing + angle);
                rays.push_back({eye, {std::sin(yaw), 0, std::cos(yaw)}, kConeLength});
                self.push_back(track.IndexOf(*enemy.GetComponent<engine::BoxCollider>()));
            }
        }
    }
    int exactAgree = 0;
    int bulletAgree = 0;
    int hits = 0;
    auto castBullet = [&](std::size_t i) {
        const BenchRay& r = rays[i];
        const glm::vec3 end = r.Origin + r.Direction * r.Length;
        const btVector3 from(r.Origin.x, r.Origin.y, r.Origin.z);
        const btVector3 to(end.x, end.y, end.z);
        ClosestNotSelf callback(from, to, self[i]);
        callback.m_collisionFilterGroup = 1;  // solids only, as our default rays
        callback.m_collisionFilterMask = 1;
        track.Bullet().rayTest(from, to, callback);
        return callback;
    };
    for (std::size_t i = 0; i < rays.size(); ++i) {
        const Outcome a = OursOutcome(track, rays[i]);
        const ExactOutcome e = ExactNearest(track, rays[i]);
        const auto b = castBullet(i);
        hits += a.Collider >= 0;
        const int bulletIndex = b.hasHit() ? Track::IndexOf(*b.m_collisionObject) : -1;
        const float bulletDistance = static_cast<float>(b.m_closestHitFraction) * kConeLength;
        bulletAgree += a.Collider == bulletIndex &&
                       (a.Collider < 0 || std::abs(a.Distance - bulletDistance) < 0.05f);
        exactAgree += AgreesWithExact(track, rays[i], a, e);
    }
    if (exactAgree != static_cast<int>(rays.size())) {
        const std::string error =
            std::to_string(rays.size() - static_cast<std::size_t>(exactAgree)) +
            " vision cone rays disagree with exact geometry";
        bench::ReportFailure(error);
        state.SkipWithError(error.c_str());
        return;
    }

    const std::size_t perFrame = patrollers * kConeRays;
    Clock::duration oursTime{};
    Clock::duration bulletTime{};
    std::uint64_t oursAllocations = 0;
    std::size_t frame = 0;
    for (auto _ : state) {
        const std::size_t first = (frame++ % kConeFrames) * perFrame;
        const std::uint64_t a0 = bench::AllocationCount();
        const auto t0 = Clock::now();
        for (std::size_t i = first; i < first + perFrame; ++i)
            benchmark::DoNotOptimize(CastOurs(track.Physics(), rays[i]));
        const auto t1 = Clock::now();
        oursAllocations += bench::AllocationCount() - a0;
        for (std::size_t i = first; i < first + perFrame; ++i)
            benchmark::DoNotOptimize(castBullet(i).m_closestHitFraction);
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        bulletTime += t2 - t1;
    }
    const double frames = static_cast<double>(state.iterations());
    const double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / frames;
    const double bulletUs = std::chrono::duration<double, std::micro>(bulletTime).count() / frames;
    state.counters["ours_us"] = oursUs;
    state.counters["bullet_us"] = bulletUs;
    state.counters["bullet/ours"] = bulletUs / oursUs;
    char line[400];
    std::snprintf(line, sizeof line,
                  "vision cones, %zu patrollers x %d rays of %.0f units (synthetic track): ours "
                  "%.2f us/frame, Bullet %.2f us/frame, Bullet/ours %.1fx; allocations/frame ours "
                  "%.3f; %d%% of rays hit; %d of %zu answers exact, Bullet's agree on %d",
                  patrollers, kConeRays, static_cast<double>(kConeLength), oursUs, bulletUs,
                  bulletUs / oursUs, static_cast<double>(oursAllocations) / frames,
                  static_cast<int>(100.0 * hits / static_cast<double>(rays.size())), exactAgree,
                  rays.size(), bulletAgree);
    bench::AddSummaryLine(line);
}
BENCHMARK(BM_VisionConesOursVsBullet)
    ->ArgName("patrollers")
    ->Arg(5)
    ->Arg(25)
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);

/// One physics step of the same track while the 25 enemies patrol (their bodies and kill spheres
/// move every frame), pickups are passed through and ten crates fall and come to rest.
void BM_PhysicsStep(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr float kDt = 1.0f / 60.0f;
    Track track;
    track.AddFallingCrates(10);
    engine::World& world = track.GetWorld();
    float patrol = 0.05f;
    int frame = 0;
    auto patrolStep = [&] {
        if (++frame % 120 == 0)
            patrol = -patrol;  // walk back and forth
        for (engine::GameObject* enemy : track.Enemies())
            enemy->GetTransform().Translate({0, 0, patrol}, engine::Space::World);
    };
    // Warm up over two patrol rounds: the crates land and the contact buffers reach their size.
    for (int i = 0; i < 480; ++i) {
        patrolStep();
        track.Physics().Step(world, kDt);
    }
    Clock::duration stepTime{};
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        patrolStep();
        const std::uint64_t a0 = bench::AllocationCount();
        const auto t0 = Clock::now();
        track.Physics().Step(world, kDt);
        stepTime += Clock::now() - t0;
        allocations += bench::AllocationCount() - a0;
    }
    const double steps = static_cast<double>(state.iterations());
    const double stepUs = std::chrono::duration<double, std::micro>(stepTime).count() / steps;
    state.counters["step_us"] = stepUs;
    state.counters["allocs"] = static_cast<double>(allocations) / steps;
    char line[200];
    std::snprintf(line, sizeof line,
                  "physics step, %d colliders, 25 patrolling enemies, 10 resting crates: "
                  "%.1f us/step, %.3f allocations/step",
                  kColliders + 10, stepUs, static_cast<double>(allocations) / steps);
    bench::AddSummaryLine(line);
}
BENCHMARK(BM_PhysicsStep)->Iterations(3000)->Unit(benchmark::kMillisecond);

}  // namespace
