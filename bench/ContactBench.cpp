// Trigger contacts of a combat frame: 500 bullets (small trigger spheres) flying along z among the
// enemies, walls and ground of a 300-unit track, the contacts that begin in each frame found by our
// Physics::Step and by Bullet's btDbvtBroadphase pair cache followed by an exact overlap test of
// each cached pair, frame by frame in turn on the same scene. Before timing, both answers are
// compared frame by frame against each other: a pair that begins in one and not in the other fails
// the benchmark, unless the two volumes are within rounding of touching.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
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

constexpr float kTrackLength = 300.0f;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kBullets = 500;
constexpr int kEnemies = 100;
constexpr float kBulletRadius = 0.15f;
constexpr int kCheckedFrames = 1200;  // compared before timing: each bullet laps at least once
constexpr int kTimedFrames = 3000;

/// A contact by the volumes' indices, lowest first.
using Pair = std::pair<int, int>;

/// Writes the pairs that begin to touch (once per pair: from the side with the lower index).
class ContactRecorder final : public engine::Component {
public:
    ContactRecorder(int index, std::vector<Pair>& out) : _index(index), _out(&out) {}
    int Index() const { return _index; }

    void OnTriggerEnter(engine::Collider& other) override {
        const auto* o = other.GetGameObject().GetComponent<ContactRecorder>();
        if (o != nullptr && _index < o->_index)
            _out->emplace_back(_index, o->_index);
    }

private:
    int _index;
    std::vector<Pair>* _out;
};

struct Volume {
    engine::Shape Shape;
    bool Trigger = false;
};

// --- exact overlap (double precision), the test Bullet's cached pairs go through ---

using DVec = glm::dvec3;

/// Distance between the two closed volumes, negative when they overlap (zero: they touch).
double Gap(const engine::Shape& a, const engine::Shape& b) {
    if (a.Kind == engine::ShapeKind::Box && b.Kind == engine::ShapeKind::Box)
        return 1.0;  // box pairs never touch in this scene (solids, or placed apart)
    if (a.Kind == engine::ShapeKind::Box)
        return Gap(b, a);
    const DVec c(a.Center);
    if (b.Kind == engine::ShapeKind::Sphere)
        return glm::length(c - DVec(b.Center)) - (double(a.Radius) + double(b.Radius));
    // The sphere's centre in the box's frame, clamped into the box.
    const glm::dmat3 axes(b.Axes);
    const DVec local = glm::transpose(axes) * (c - DVec(b.Center));
    const DVec h(b.HalfExtents);
    const DVec nearest = glm::clamp(local, -h, h);
    return glm::length(local - nearest) - double(a.Radius);
}

class Arena {
public:
    Arena() : _world(MakePlatform()), _physics(_world) {
        Build();
        _physics.SyncTransforms();
        BuildBullet();
    }

    ~Arena() {
        for (auto& object : _btObjects)
            _btWorld->removeCollisionObject(object.get());
    }

    engine::World& GetWorld() { return _world; }
    engine::Physics& Physics() { return _physics; }
    int StaticCount() const { return _firstBullet; }
    int VolumeCount() const { return static_cast<int>(_colliders.size()); }

    /// Moves every bullet by one frame along z (wrapping at the track's ends), in both worlds.
    void MoveBullets() {
        for (int i = 0; i < kBullets; ++i) {
            glm::vec3& p = _bulletAt[i];
            p.z += _bulletSpeed[i] * kDt;
            if (p.z > kTrackLength)
                p.z -= kTrackLength;
            else if (p.z < 0.0f)
                p.z += kTrackLength;
            _bullets[i]->GetTransform().SetPosition(p);
            btCollisionObject& o = *_btObjects[_firstBullet + i];
            o.getWorldTransform().setOrigin(btVector3(p.x, p.y, p.z));
        }
    }

    /// Our step; the pairs that began are in OursBegun(), lowest index first, sorted.
    void StepOurs() {
        _oursBegun.clear();
        _physics.Step(_world, kDt);
    }
    std::vector<Pair>& OursBegun() { return _oursBegun; }

    /// Bullet's broad phase over the moved bullets, then each cached pair's exact test; the pairs
    /// that overlap now and did not in the last frame are in BulletBegun().
    void StepBullet() {
        for (int i = 0; i < kBullets; ++i)
            _btWorld->updateSingleAabb(_btObjects[_firstBullet + i].get());
        _btBroadphase->calculateOverlappingPairs(_btDispatcher.get());
        _btPrevious.swap(_btCurrent);
        _btCurrent.clear();
        btBroadphasePairArray& pairs =
            _btBroadphase->getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            const auto* a =
                static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
            const auto* b =
                static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
            int x = a->getUserIndex();
            int y = b->getUserIndex();
            if (x > y)
                std::swap(x, y);
            if (Gap(CurrentShape(x), CurrentShape(y)) <= 0.0)
                _btCurrent.emplace_back(x, y);
        }
        std::sort(_btCurrent.begin(), _btCurrent.end());
        _btBegun.clear();
        std::set_difference(_btCurrent.begin(), _btCurrent.end(), _btPrevious.begin(),
                            _btPrevious.end(), std::back_inserter(_btBegun));
    }
    const std::vector<Pair>& BulletBegun() const { return _btBegun; }

    /// The world volume of an index as it stands now.
    engine::Shape CurrentShape(int index) const {
        if (index < _firstBullet)
            return _static[index].Shape;
        return engine::Shape::MakeSphere(_bulletAt[index - _firstBullet], kBulletRadius);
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
        o.AddComponent<ContactRecorder>(static_cast<int>(_colliders.size()), _oursBegun);
        return o;
    }

    void AddBox(engine::GameObject& o, const glm::vec3& size, const glm::vec3& center = {}) {
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.SetSize(size);
        box.SetCenter(center);
        _colliders.push_back(&box);
    }

    void AddSphere(engine::GameObject& o, float radius, bool trigger) {
        auto& sphere = o.AddComponent<engine::SphereCollider>();
        sphere.SetRadius(radius);
        sphere.SetIsTrigger(trigger);
        _colliders.push_back(&sphere);
    }

    // Ground strips and the cover walls of the right lane (solid); 100 enemies standing along the
    // track, each with a kinematic body: half a solid body box in the right lane, half a trigger
    // kill sphere in the open lane, 6 units apart in their lane so no two of them touch; then the
    // bullets, at both lanes' height with some spread, flying forward (the character's) or
    // backward (the enemies') at 10 to 30 units per second.
    void Build() {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < 6; ++i)
            AddBox(Object("Ground", {0, -0.5f, 25.0f + 50.0f * i}), {12, 1, 50});
        for (float z = 8.0f; z < kTrackLength; z += 6.0f)
            AddBox(Object("Wall", {2, 1, z}), {1.5f, 2, 0.5f});
        for (int i = 0; i < kEnemies; ++i) {
            const float z = 3.0f + 6.0f * static_cast<float>(i / 2) + 2.0f * unit(_rng);
            if (i % 2 == 0) {
                engine::GameObject& enemy = Object("Enemy", {2.0f, 0, z}, 360.0f * unit(_rng));
                enemy.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
                AddBox(enemy, {1, 2, 1}, {0, 1, 0});
            } else {
                engine::GameObject& enemy = Object("KillRange", {-2.0f, 1.6f, z});
                enemy.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
                AddSphere(enemy, 1.5f, true);
            }
        }
        _firstBullet = static_cast<int>(_colliders.size());
        for (const engine::Collider* c : _colliders)
            _static.push_back({c->WorldShape(), c->IsTrigger()});
        for (int i = 0; i < kBullets; ++i) {
            const float lane = unit(_rng) < 0.5f ? -2.0f : 2.0f;
            const glm::vec3 at(lane - 0.4f + 0.8f * unit(_rng), 0.7f + 0.6f * unit(_rng),
                               kTrackLength * unit(_rng));
            engine::GameObject& bullet = Object("Bullet", at);
            AddSphere(bullet, kBulletRadius, true);
            _bullets.push_back(&bullet);
            _bulletAt.push_back(at);
            const float speed = 10.0f + 20.0f * unit(_rng);
            _bulletSpeed.push_back(unit(_rng) < 0.7f ? speed : -speed);
        }
        _oursBegun.reserve(4096);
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
            object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // As ours: a pair counts when at least one of the two is a trigger.
            _btWorld->addCollisionObject(object.get(), trigger ? kTriggerGroup : kSolidGroup,
                                         trigger ? (kSolidGroup | kTriggerGroup) : kTriggerGroup);
            _btObjects.push_back(std::move(object));
        }
        _btWorld->updateAabbs();
        _btBroadphase->calculateOverlappingPairs(_btDispatcher.get());
    }

    static constexpr int kSolidGroup = 1;
    static constexpr int kTriggerGroup = 2;

    engine::NullLog _log;
    engine::World _world;
    engine::Physics _physics;
    std::vector<engine::Collider*> _colliders;
    std::vector<Volume> _static;  // the volumes that never move, by index
    int _firstBullet = 0;
    std::vector<engine::GameObject*> _bullets;
    std::vector<glm::vec3> _bulletAt;
    std::vector<float> _bulletSpeed;
    std::vector<Pair> _oursBegun;
    std::mt19937 _rng{20261224};

    std::unique_ptr<btDefaultCollisionConfiguration> _btConfig;
    std::unique_ptr<btCollisionDispatcher> _btDispatcher;
    std::unique_ptr<btDbvtBroadphase> _btBroadphase;
    std::unique_ptr<btCollisionWorld> _btWorld;
    std::vector<std::unique_ptr<btCollisionShape>> _btShapes;
    std::vector<std::unique_ptr<btCollisionObject>> _btObjects;
    std::vector<Pair> _btCurrent;
    std::vector<Pair> _btPrevious;
    std::vector<Pair> _btBegun;
};

// Float volumes up to 300 units carry about 3e-5 of rounding: a pair this close to touching may be
// told apart differently by the float and the double test.
constexpr double kTouchTolerance = 1e-4;

/// Pairs that begin in one answer and not the other, less those within rounding of touching.
int Disagreements(Arena& arena, std::vector<Pair> ours, const std::vector<Pair>& bullet,
                  int frame) {
    std::sort(ours.begin(), ours.end());
    std::vector<Pair> differ;
    std::set_symmetric_difference(ours.begin(), ours.end(), bullet.begin(), bullet.end(),
                                  std::back_inserter(differ));
    int count = 0;
    for (const Pair& p : differ) {
        const double gap = Gap(arena.CurrentShape(p.first), arena.CurrentShape(p.second));
        if (std::abs(gap) <= kTouchTolerance)
            continue;
        ++count;
        const bool inOurs = std::binary_search(ours.begin(), ours.end(), p);
        std::fprintf(stderr, "frame %d: pair (%d, %d) begins in %s only, gap %.9g\n", frame,
                     p.first, p.second, inOurs ? "ours" : "Bullet's", gap);
    }
    return count;
}

void BM_TriggerContactsOursVsBullet(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Arena arena;
    // The first step finds the pairs that overlap from the start (bullets inside a kill sphere
    // or a wall): both count them as begun in that frame.
    long long begun = 0;
    int frame = 0;
    int disagreements = 0;
    for (; frame < kCheckedFrames; ++frame) {
        arena.MoveBullets();
        arena.StepOurs();
        arena.StepBullet();
        disagreements += Disagreements(arena, arena.OursBegun(), arena.BulletBegun(), frame);
        begun += static_cast<long long>(arena.BulletBegun().size());
    }
    if (disagreements > 0) {
        const std::string error = std::to_string(disagreements) +
                                  " begun trigger contacts differ between ours and Bullet's";
        bench::ReportFailure(error);
        state.SkipWithError(error.c_str());
        return;
    }

    Clock::duration oursTime{};
    Clock::duration bulletTime{};
    std::uint64_t oursAllocations = 0;
    long long timedBegun = 0;
    for (auto _ : state) {
        arena.MoveBullets();
        const std::uint64_t a0 = bench::AllocationCount();
        const auto t0 = Clock::now();
        arena.StepOurs();
        const auto t1 = Clock::now();
        oursAllocations += bench::AllocationCount() - a0;
        arena.StepBullet();
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        bulletTime += t2 - t1;
        timedBegun += static_cast<long long>(arena.OursBegun().size());
        ++frame;
    }
    const double frames = static_cast<double>(state.iterations());
    const double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / frames;
    const double bulletUs = std::chrono::duration<double, std::micro>(bulletTime).count() / frames;
    state.counters["ours_us"] = oursUs;
    state.counters["bullet_us"] = bulletUs;
    state.counters["bullet/ours"] = bulletUs / oursUs;
    state.counters["ours_allocs"] = static_cast<double>(oursAllocations) / frames;
    char line[400];
    std::snprintf(line, sizeof line,
                  "trigger contacts, %d bullets among %d standing volumes (%d enemies): ours %.1f "
                  "us/frame, Bullet %.1f us/frame, Bullet/ours %.1fx (aim >= 3); allocations/frame "
                  "ours %.3f; %.1f contacts begin per frame; %lld begun in %d checked frames, the "
                  "same in both",
                  kBullets, arena.StaticCount(), kEnemies, oursUs, bulletUs, bulletUs / oursUs,
                  static_cast<double>(oursAllocations) / frames,
                  static_cast<double>(timedBegun) / frames, begun, kCheckedFrames);
    bench::AddSummaryLine(line);
}
BENCHMARK(BM_TriggerContactsOursVsBullet)->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);

}  // namespace
