// Sections: checked reading; object descriptions (components, enemies); building a copy from a
// description; parsing objects, components and prefab placements; prefab files; level entries;
// the loader's operations.
#include "level/LevelContentLoader.h"

#include "platform/render/PrimitiveMeshes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <variant>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

#include "enemies/Bomb.h"
#include "enemies/Bullet.h"
#include "enemies/EnemyKillRange.h"
#include "enemies/EnemyPatroller.h"
#include "enemies/EnemyShield.h"
#include "enemies/EnemyShooter.h"
#include "enemies/EnemySniper.h"
#include "enemies/Shield.h"
#include "enemies/Wall.h"
#include "level/Grass.h"
#include "level/LevelChunk.h"
#include "level/LevelGround.h"
#include "level/LevelTile.h"
#include "level/LookAtCam.h"
#include "level/PropsRotator.h"
#include "level/RotatingBehavior.h"
#include "platform/animation/Animator.h"
#include "platform/animation/FeedbackSequence.h"
#include "platform/animation/Feedbacks.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/json/Content.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MaterialTable.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "template/PropsMover.h"
#include "ui/HealthBar.h"

using engine::content::ContentError;
using engine::content::Json;
using engine::content::Node;
using KOZ::PrototypeTemplate::LevelChunk;
using KOZ::PrototypeTemplate::LevelChunkCount;
using KOZ::PrototypeTemplate::LevelChunkSet;
using KOZ::PrototypeTemplate::LevelChunkTemplate;
using KOZ::PrototypeTemplate::LevelChunkTemplatePtr;
using KOZ::PrototypeTemplate::LevelData;
using KOZ::PrototypeTemplate::LevelDataPtr;
using KOZ::PrototypeTemplate::LevelDataSet;
using KOZ::PrototypeTemplate::LevelDifficulty;
using KOZ::PrototypeTemplate::LevelEndTile;
using KOZ::PrototypeTemplate::LevelStartTile;
using KOZ::PrototypeTemplate::LevelType;

namespace level_content {

constexpr const char* RuntimeMesh = LevelContentLoader::RuntimeMesh;

// ---------------------------------------------------------------------------------------------
// Checked reading: the shared field checks, and a few of the content format's own.

using engine::content::AllowOnly;
using engine::content::Name;

std::string Text(const Node& object, const std::string& key,
                 std::optional<std::string> fallback = std::nullopt) {
    return engine::content::String(object, key, std::move(fallback));
}

glm::vec3 Vec3(const Node& object, const std::string& key, glm::vec3 fallback) {
    return engine::content::Vec3(object, key, fallback);
}

// Reads a vector whose three lengths must be above zero. The test is a negated conjunction, so a
// NaN fails it too. The fallback goes through the same test, yet the error names the key, so
// callers pass fallbacks that already satisfy it.
glm::vec3 PositiveVec3(const Node& object, const std::string& key, glm::vec3 fallback) {
    const glm::vec3 v = Vec3(object, key, fallback);
    if (!(v.x > 0.0f && v.y > 0.0f && v.z > 0.0f))
        object[key].Fail("every length must be positive");
    return v;
}

bool Flag(const Node& object, const std::string& key, bool fallback) {
    return engine::content::Bool(object, key, fallback);
}

// The fallback is returned untested when the key is absent, so a default has to respect the
// minimum by itself. With nullopt the lookup goes ahead in any case, which is how levelCount and
// weight are read. With a minimum of 2, a given 1 fails and a given 2 passes.
int AtLeast(const Node& object, const std::string& key, std::optional<int> fallback, int min) {
    if (!object.Has(key) && fallback)
        return *fallback;
    const Node node = object[key];
    const int value = node.AsInt();
    if (value < min)
        node.Fail("must be " + std::to_string(min) + " or more");
    return value;
}

float AnyNumber(const Node& object, const std::string& key, float fallback) {
    return object.Has(key) ? object[key].AsFloat() : fallback;
}

// Zero is refused here, unlike in NonNegative, because some of the values read this way are
// divisors. A NaN fails the negated comparison as well. The fallback is not tested.
float Positive(const Node& object, const std::string& key, float fallback) {
    if (!object.Has(key))
        return fallback;
    const float value = object[key].AsFloat();
    if (!(value > 0.0f))
        object[key].Fail("must be positive");
    return value;
}

float NonNegative(const Node& object, const std::string& key, float fallback) {
    if (!object.Has(key))
        return fallback;
    const float value = object[key].AsFloat();
    if (value < 0.0f)
        object[key].Fail("must not be negative");
    return value;
}

// Takes exactly two numbers. [1, 0.2] gives width 1 and height 0.2, [1] fails on the length of the
// list, and [1, 0] fails on the positive test.
glm::vec2 Size2(const Node& object, const std::string& key, glm::vec2 fallback) {
    if (!object.Has(key))
        return fallback;
    const Node node = object[key].RequireArray();
    if (node.Size() != 2)
        node.Fail("expected [width, height]");
    const glm::vec2 v{node[0].AsFloat(), node[1].AsFloat()};
    if (!(v.x > 0.0f && v.y > 0.0f))
        node.Fail("every length must be positive");
    return v;
}

// The place where a member is, or the object that lacks it.
Node PlaceOf(const Node& object, const std::string& key) {
    // Checks that combine several values need this: when the member to blame was left to its
    // default or to its prefab, there is no node of its own to report, so the error lands on the
    // whole object.
    return object.Has(key) ? object[key] : object;
}

// A file or folder a content file names, relative to the folder it stands in, as the format
// has it: an absolute name would silently stand in for that folder. (What keeps a name from
// reading a device is the regular-file check where the file is read.)
std::filesystem::path Beside(const Node& member, const std::filesystem::path& folder) {
    const std::filesystem::path relative = member.AsString();
    // An empty name joined to the folder would give the folder itself, so it is refused before the
    // join.
    if (relative.empty())
        member.Fail("must not be empty");
    if (relative.has_root_path())
        member.Fail("must be relative to the folder of this file");
    return folder / relative;
}

// ---------------------------------------------------------------------------------------------
// Object descriptions: an object tree whose references are paths to descendants.

struct ObjectDesc;
using ObjectDescPtr = std::shared_ptr<const ObjectDesc>;
using FeedbackPtr = std::shared_ptr<const engine::FeedbackSequence>;

// These structs hold plain parsed values, one struct for each kind of component.
// Parser::ParseComponent fills them after its checks and AddComponent turns them into live
// components, so a new kind needs a struct, an entry in the ComponentDesc variant and a branch in
// both functions.
struct BoxColliderDesc {
    glm::vec3 Center;
    glm::vec3 Size;
    bool Trigger;
};
struct SphereColliderDesc {
    glm::vec3 Center;
    float Radius;
    bool Trigger;
};
// One description stands for two components: AddComponent gives the object a MeshFilter and a
// MeshRenderer together.
struct MeshRendererDesc {
    engine::MaterialPtr Material;
    engine::MeshPtr Mesh;  ///< nullptr: the owner builds one at run time
};
struct LevelGroundDesc {
    std::string Arrows;  ///< path of the arrow strip's renderer ("" = this object)
    float TilingFactor;
};
struct StartTileDesc {
    std::string Point;  ///< path of the start point ("" = this object)
};
struct EndTileDesc {
    std::string Point;
};
struct RigidbodyDesc {
    bool Kinematic;
    float Mass;
    bool UseGravity;
};
struct AnimatorDesc {};
// Points at a sequence that Parser::Sequence caches, so descriptions that name the same file
// through one parser share it. It is not null after a parse, because a missing file stops the
// load.
struct FeedbacksDesc {
    FeedbackPtr Sequence;
};
struct ParticleSystemDesc {
    float Duration;
    bool Loop;
    int BurstCount;
    float StartLifetime;
    float StartSpeed;
    float StartSize;
    glm::vec4 StartColor;
};
struct TrailRendererDesc {
    engine::MaterialPtr Material;  ///< may be null
    float Time;
    float StartWidth;
    float EndWidth;
    glm::vec4 StartColor;
    glm::vec4 EndColor;
};
struct CanvasDesc {
    glm::vec2 Size;
    int SortingOrder;
};
struct ImageDesc {
    glm::vec2 Size;
    glm::vec4 Color;
    float Fill;
};
struct HealthBarDesc {
    std::string Fill;    ///< path of the fill that jumps
    std::string Follow;  ///< path of the fill that follows
};
struct KillRangeDesc {};
struct WallDesc {};
struct ShieldDesc {};
struct BombDesc {
    std::optional<std::string> Explosion;  ///< path of its Feedbacks
};
struct BulletDesc {
    bool OneShot;
    std::optional<std::string> Trail;  ///< path of its TrailRenderer
};

struct GrassDesc {
    float XRatio, ZRatio, OffsetX, OffsetZ;
};
struct PropsMoverDesc {
    std::string Props;  ///< path of the object that moves ("" = this object)
    std::string Path;   ///< path of the waypoints' container
    float Speed;
    bool Looping;
    KOZ::PrototypeTemplate::GizmosDisplay Gizmos;
    glm::vec4 GizmosColor;
};
struct PropsRotatorDesc {
    glm::vec3 Speed;
};
struct RotatingDesc {
    glm::vec3 Axis;
    float Speed;
};
struct LookAtCamDesc {};

/// The references every enemy kind shares: paths below the enemy ("" is the enemy itself);
/// nullopt leaves the reference unset.
struct EnemyLinks {
    std::optional<std::string> Animator, Renderer, Collider, Rigidbody, HealthBar, KillRange;
    std::optional<std::string> Alert, Hurt, Die;
};
// Base and Patrol start with the defaults of their own types, and ReadPatroller overwrites just
// the members the content names. The descriptions of the other enemy kinds work the same way.
struct PatrollerDesc {
    EnemyLinks Links;
    EnemyBehavior::Settings Base;
    EnemyPatroller::PatrolSettings Patrol;
    std::optional<std::string> Cone;
};
struct ShieldBearerDesc {
    EnemyLinks Links;
    EnemyBehavior::Settings Base;
    EnemyShield::ChargeSettings Charge;
    std::string Shield;
    std::optional<std::string> Punch;
};
// DeadMaterial stays null when the content names none, and is handed to the enemy as it is.
struct ShooterDesc {
    EnemyLinks Links;
    EnemyBehavior::Settings Base;
    EnemyShooter::BurstSettings Burst;
    std::optional<std::string> Muzzle, Particles;
    engine::MaterialPtr DeadMaterial;
};
struct SniperDesc {
    EnemyLinks Links;
    EnemyBehavior::Settings Base;
    EnemySniper::SnipeSettings Snipe;
    std::optional<std::string> VisionFan, AimFan, CentreFan, Muzzle, ShootFeedback, SnipeFeedback;
};

using ComponentDesc =
    std::variant<BoxColliderDesc, SphereColliderDesc, MeshRendererDesc, LevelGroundDesc,
                 StartTileDesc, EndTileDesc, RigidbodyDesc, AnimatorDesc, FeedbacksDesc,
                 ParticleSystemDesc, TrailRendererDesc, CanvasDesc, ImageDesc, HealthBarDesc,
                 KillRangeDesc, WallDesc, ShieldDesc, BombDesc, BulletDesc, PatrollerDesc,
                 ShieldBearerDesc, ShooterDesc, SniperDesc, GrassDesc, PropsMoverDesc,
                 PropsRotatorDesc, RotatingDesc, LookAtCamDesc>;

/// An enemy component together with its loot, which is a prefab of the library.
struct EnemyEntry {
    ComponentDesc Enemy;
    ObjectDescPtr Loot;  ///< nullptr: no loot
    std::string LootName;
};

// One node of a parsed tree, read but not changed once it is shared between prefabs. Components,
// Loot and LootNames are parallel lists: ParseObject pushes to all three together and BuildObject
// reads Loot by the component's index, so code that inserts or removes a component must do the
// same in the other two.
struct ObjectDesc {
    std::string Name;
    std::string Tag;
    bool Active = true;
    glm::vec3 Position{0.0f};
    glm::vec3 Rotation{0.0f};  ///< Euler degrees
    glm::vec3 Scale{1.0f};
    std::vector<ComponentDesc> Components;
    /// Loot of the enemy component of the same index in Components (nullptr: none).
    std::vector<ObjectDescPtr> Loot;
    std::vector<std::string> LootNames;
    std::vector<ObjectDesc> Children;
    /// Levels of the tree from this object down (1: no children).
    int Height = 1;

    // During a parse this sees just the components pushed so far. Checks on the object being
    // parsed therefore depend on the order of its components list: a SphereCollider has to stand
    // before the EnemyKillRange that needs it.
    template <typename T>
    bool HasComponent() const {
        return std::any_of(Components.begin(), Components.end(),
                           [](const ComponentDesc& c) { return std::holds_alternative<T>(c); });
    }
};

// Marks the kinds that a placement's settings may change. The visit in ParsePlacement has a branch
// for each of them, so the two must name the same types.
bool IsEnemy(const ComponentDesc& c) {
    return std::holds_alternative<PatrollerDesc>(c) ||
           std::holds_alternative<ShieldBearerDesc>(c) || std::holds_alternative<ShooterDesc>(c) ||
           std::holds_alternative<SniperDesc>(c);
}

// As Transform::Find: names separated by '/', first match among children; "" is the object.
const ObjectDesc* FindPath(const ObjectDesc& from, std::string_view path) {
    // For "Body/Arm" the first pass looks for Body and leaves "Arm"; the second finds no slash,
    // looks for Arm among the children of Body and leaves an empty path, which ends the loop. If
    // the first Body has no Arm the result is nullptr, even when a second Body has one.
    const ObjectDesc* current = &from;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const auto it = std::find_if(current->Children.begin(), current->Children.end(),
                                     [&](const ObjectDesc& c) { return c.Name == name; });
        if (it == current->Children.end())
            return nullptr;
        current = &*it;
    }
    return current;
}

// The counterpart of FindPath for live objects, with the empty path handled here instead of by
// Find. The parser has already tried the same paths on the description, and the callers that
// dereference the result depend on that.
engine::Transform* ResolvePath(engine::GameObject& from, const std::string& path) {
    return path.empty() ? &from.GetTransform() : from.GetTransform().Find(path);
}

// Gives nullptr in three cases: no path, no object at the path, or no T on that object. An empty
// path is not the same as no path, since it names the starting object itself.
template <typename T>
T* ComponentAt(engine::GameObject& from, const std::optional<std::string>& path) {
    if (!path)
        return nullptr;
    engine::Transform* target = ResolvePath(from, *path);
    return target != nullptr ? target->GetGameObject().GetComponent<T>() : nullptr;
}

// Composes translation, rotation and scale so that a point is scaled first, then turned, then
// moved. With position (0, 0, 10), no rotation and a scale of 2, the local point (0, 0, 3) lands
// at z 2 x 3 + 10 = 16.
glm::mat4 LocalMatrix(const ObjectDesc& object) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), object.Position);
    m *= glm::mat4_cast(engine::EulerToQuat(object.Rotation));
    return glm::scale(m, object.Scale);
}

// The world position of the first object holding a T, depth first, own components first (the
// order of GetComponentInChildren), as the template stands at its own placement.
template <typename T>
std::optional<glm::vec3> FirstPositionOf(const ObjectDesc& object, const glm::mat4& parent) {
    // The fourth column of the product is the object's world position. A tile at local z 30 under
    // a root at z 100, with no rotation and unit scale, is found at z 130.
    const glm::mat4 world = parent * LocalMatrix(object);
    if (object.HasComponent<T>())
        return glm::vec3(world[3]);
    for (const ObjectDesc& child : object.Children) {
        if (auto found = FirstPositionOf<T>(child, world))
            return found;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Building a copy: components and children first; references once the whole tree exists (and
// before Awake, which Scene::Instantiate runs after the builder).

engine::Prefab MakePrefab(const ObjectDescPtr& root);

using Links = std::vector<std::function<void()>>;

// Sets what the enemy kinds have in common; the link of each kind adds its own settings
// afterwards. It has to run as a link, because the paths may lead to any descendant. A path left
// out reaches the enemy as a null reference.
void LinkEnemy(EnemyBehavior& enemy, engine::GameObject& object, const EnemyLinks& paths,
               const EnemyBehavior::Settings& settings, const ObjectDescPtr& loot) {
    EnemyBehavior::References refs;
    refs.Animator = ComponentAt<engine::Animator>(object, paths.Animator);
    refs.AlertFeedbacks = ComponentAt<engine::Feedbacks>(object, paths.Alert);
    refs.Renderer = ComponentAt<engine::Renderer>(object, paths.Renderer);
    refs.Collider = ComponentAt<engine::Collider>(object, paths.Collider);
    refs.Rigidbody = ComponentAt<engine::Rigidbody>(object, paths.Rigidbody);
    refs.Bar = ComponentAt<HealthBar>(object, paths.HealthBar);
    refs.HurtFeedbacks = ComponentAt<engine::Feedbacks>(object, paths.Hurt);
    refs.DieFeedbacks = ComponentAt<engine::Feedbacks>(object, paths.Die);
    refs.KillRange = ComponentAt<EnemyKillRange>(object, paths.KillRange);
    enemy.SetReferences(refs);
    enemy.SetSettings(settings);
    // Wraps the description of the loot in a prefab without building anything. The loot's objects
    // come into being when that prefab's builder runs.
    if (loot != nullptr)
        enemy.SetLoot(MakePrefab(loot));
}

// Adds the component at once, but puts whatever refers to other objects into links, because the
// children do not exist yet when this runs. The links hold the object, the component and its
// description by reference, so they must run while all of these are alive, as they do inside
// BuildTree.
void AddComponent(engine::GameObject& object, const ComponentDesc& component,
                  const ObjectDescPtr& loot, Links& links) {
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, BoxColliderDesc>) {
                auto& box = object.AddComponent<engine::BoxCollider>();
                box.SetCenter(c.Center);
                box.SetSize(c.Size);
                box.SetIsTrigger(c.Trigger);
            } else if constexpr (std::is_same_v<C, SphereColliderDesc>) {
                auto& sphere = object.AddComponent<engine::SphereCollider>();
                sphere.SetCenter(c.Center);
                sphere.SetRadius(c.Radius);
                sphere.SetIsTrigger(c.Trigger);
            } else if constexpr (std::is_same_v<C, MeshRendererDesc>) {
                // A run-time mesh is the owner's own: a cone or fan rebuilt while it plays.
                object.AddComponent<engine::MeshFilter>().SetMesh(
                    c.Mesh != nullptr ? c.Mesh : std::make_shared<engine::Mesh>());
                object.AddComponent<engine::MeshRenderer>().SetSharedMaterial(c.Material);
            } else if constexpr (std::is_same_v<C, LevelGroundDesc>) {
                auto& ground = object.AddComponent<LevelGround>();
                ground.SetTilingFactor(c.TilingFactor);
                // The target is dereferenced without a test, because ParseComponent refuses a path
                // that leads nowhere or to an object with no MeshRenderer.
                links.push_back([&object, &ground, &c] {
                    engine::Transform* target = ResolvePath(object, c.Arrows);
                    ground.SetArrowsRenderer(
                        target->GetGameObject().GetComponent<engine::Renderer>());
                });
            } else if constexpr (std::is_same_v<C, StartTileDesc>) {
                auto& tile = object.AddComponent<LevelStartTile>();
                links.push_back(
                    [&object, &tile, &c] { tile.SetStartPoint(ResolvePath(object, c.Point)); });
            } else if constexpr (std::is_same_v<C, EndTileDesc>) {
                auto& tile = object.AddComponent<LevelEndTile>();
                links.push_back(
                    [&object, &tile, &c] { tile.SetEndPoint(ResolvePath(object, c.Point)); });
            } else if constexpr (std::is_same_v<C, RigidbodyDesc>) {
                auto& body = object.AddComponent<engine::Rigidbody>();
                body.SetIsKinematic(c.Kinematic);
                body.SetMass(c.Mass);
                body.SetUseGravity(c.UseGravity);
            } else if constexpr (std::is_same_v<C, AnimatorDesc>) {
                object.AddComponent<engine::Animator>();
            } else if constexpr (std::is_same_v<C, FeedbacksDesc>) {
                object.AddComponent<engine::Feedbacks>(*c.Sequence);
            } else if constexpr (std::is_same_v<C, ParticleSystemDesc>) {
                auto& particles = object.AddComponent<engine::ParticleSystem>();
                particles.SetDuration(c.Duration);
                particles.SetLoop(c.Loop);
                particles.SetBurstCount(c.BurstCount);
                particles.SetStartLifetime(c.StartLifetime);
                particles.SetStartSpeed(c.StartSpeed);
                particles.SetStartSize(c.StartSize);
                particles.SetStartColor(c.StartColor);
            } else if constexpr (std::is_same_v<C, TrailRendererDesc>) {
                auto& trail = object.AddComponent<engine::TrailRenderer>();
                // Without a material in the content the trail keeps whatever its component starts
                // with.
                if (c.Material != nullptr)
                    trail.SetSharedMaterial(c.Material);
                trail.SetTime(c.Time);
                trail.SetWidths(c.StartWidth, c.EndWidth);
                trail.SetColors(c.StartColor, c.EndColor);
            } else if constexpr (std::is_same_v<C, CanvasDesc>) {
                // A Canvas and an Image on one object share a RectTransform. Its size comes from
                // whichever of the two is listed first, and the size of the later one is not
                // applied.
                if (object.GetComponent<engine::RectTransform>() == nullptr)
                    object.AddComponent<engine::RectTransform>().SetSizeDelta(c.Size);
                auto& canvas = object.AddComponent<engine::Canvas>();
                canvas.SetRenderMode(engine::Canvas::Mode::WorldSpace);
                canvas.SetSortingOrder(c.SortingOrder);
            } else if constexpr (std::is_same_v<C, ImageDesc>) {
                if (object.GetComponent<engine::RectTransform>() == nullptr)
                    object.AddComponent<engine::RectTransform>().SetSizeDelta(c.Size);
                auto& image = object.AddComponent<engine::Image>();
                image.SetType(engine::Image::ImageType::Filled);
                image.SetFillMethod(engine::Image::FillMethod::Horizontal);
                image.SetColor(c.Color);
                image.SetFillAmount(c.Fill);
            } else if constexpr (std::is_same_v<C, HealthBarDesc>) {
                auto& bar = object.AddComponent<HealthBar>();
                // Both images are dereferenced without a test: RequiredLink lets through only
                // paths to objects that hold an Image.
                links.push_back([&object, &bar, &c] {
                    bar.SetBarFill(*ComponentAt<engine::Image>(object, c.Fill));
                    bar.SetBarFillProgress(*ComponentAt<engine::Image>(object, c.Follow));
                });
            } else if constexpr (std::is_same_v<C, KillRangeDesc>) {
                // The collider is fetched at once and not in a link, so it must already be on the
                // object. That holds because the parser accepts an EnemyKillRange only after a
                // SphereCollider in the same list, and components are added in list order.
                object.AddComponent<EnemyKillRange>().SetSphereCollider(
                    object.GetComponent<engine::SphereCollider>());
            } else if constexpr (std::is_same_v<C, WallDesc>) {
                object.AddComponent<Wall>();
            } else if constexpr (std::is_same_v<C, ShieldDesc>) {
                object.AddComponent<Shield>();
            } else if constexpr (std::is_same_v<C, BombDesc>) {
                auto& bomb = object.AddComponent<Bomb>();
                links.push_back([&object, &bomb, &c] {
                    bomb.SetExplosionFeedbacks(ComponentAt<engine::Feedbacks>(object, c.Explosion));
                });
            } else if constexpr (std::is_same_v<C, BulletDesc>) {
                auto& bullet = object.AddComponent<Bullet>();
                bullet.SetOneShotBullet(c.OneShot);
                links.push_back([&object, &bullet, &c] {
                    bullet.SetTrail(ComponentAt<engine::TrailRenderer>(object, c.Trail));
                });
            } else if constexpr (std::is_same_v<C, PatrollerDesc>) {
                auto& enemy = object.AddComponent<EnemyPatroller>();
                links.push_back([&object, &enemy, &c, loot] {
                    LinkEnemy(enemy, object, c.Links, c.Base, loot);
                    enemy.SetPatrolSettings(c.Patrol);
                    // The parser checked this path for a MeshRenderer, while the enemy wants the
                    // MeshFilter. Both are there, since the mesh branch above adds them as a pair.
                    enemy.SetMeshFilter(ComponentAt<engine::MeshFilter>(object, c.Cone));
                });
            } else if constexpr (std::is_same_v<C, ShieldBearerDesc>) {
                auto& enemy = object.AddComponent<EnemyShield>();
                links.push_back([&object, &enemy, &c, loot] {
                    LinkEnemy(enemy, object, c.Links, c.Base, loot);
                    enemy.SetChargeSettings(c.Charge);
                    enemy.SetShield(ComponentAt<Shield>(object, c.Shield));
                    enemy.SetPunchFeedbacks(ComponentAt<engine::Feedbacks>(object, c.Punch));
                });
            } else if constexpr (std::is_same_v<C, ShooterDesc>) {
                auto& enemy = object.AddComponent<EnemyShooter>();
                links.push_back([&object, &enemy, &c, loot] {
                    LinkEnemy(enemy, object, c.Links, c.Base, loot);
                    enemy.SetBurstSettings(c.Burst);
                    enemy.SetBulletStartPos(c.Muzzle ? ResolvePath(object, *c.Muzzle) : nullptr);
                    enemy.SetShootParticles(
                        ComponentAt<engine::ParticleSystem>(object, c.Particles));
                    enemy.SetDeadMaterial(c.DeadMaterial);
                });
            } else if constexpr (std::is_same_v<C, GrassDesc>) {
                auto& grass = object.AddComponent<Grass>();
                grass.SetRatios(c.XRatio, c.ZRatio);
                grass.SetOffsets(c.OffsetX, c.OffsetZ);
            } else if constexpr (std::is_same_v<C, PropsMoverDesc>) {
                auto& mover = object.AddComponent<KOZ::PrototypeTemplate::PropsMover>();
                mover.SetSpeed(c.Speed);
                mover.SetIsLooping(c.Looping);
                mover.SetGizmosDisplay(c.Gizmos);
                mover.SetGizmosColor(c.GizmosColor);
                // Create needs the live transforms of the prop and of its path, so it waits until
                // the children exist. ParsePropsMover has made sure that both paths lead to an
                // object.
                links.push_back([&object, &mover, &c] {
                    mover.Create(*ResolvePath(object, c.Props), *ResolvePath(object, c.Path));
                });
            } else if constexpr (std::is_same_v<C, PropsRotatorDesc>) {
                object.AddComponent<PropsRotator>().SetSpeed(c.Speed);
            } else if constexpr (std::is_same_v<C, RotatingDesc>) {
                auto& rotating = object.AddComponent<RotatingBehavior>();
                rotating.SetRotationAxis(c.Axis);
                rotating.SetRotationSpeed(c.Speed);
            } else if constexpr (std::is_same_v<C, LookAtCamDesc>) {
                object.AddComponent<LookAtCam>();
            } else {
                // An alternative of the variant that has no branch of its own ends up here and
                // stops the build, so a new kind of description cannot be forgotten in this
                // function.
                static_assert(std::is_same_v<C, SniperDesc>);
                auto& enemy = object.AddComponent<EnemySniper>();
                links.push_back([&object, &enemy, &c, loot] {
                    LinkEnemy(enemy, object, c.Links, c.Base, loot);
                    enemy.SetSnipeSettings(c.Snipe);
                    // The three fans are filled in by position, so this order has to match the
                    // type that takes them.
                    enemy.SetFans({ComponentAt<engine::MeshFilter>(object, c.VisionFan),
                                   ComponentAt<engine::MeshFilter>(object, c.AimFan),
                                   ComponentAt<engine::MeshFilter>(object, c.CentreFan)});
                    enemy.SetBulletStartPos(c.Muzzle ? ResolvePath(object, *c.Muzzle) : nullptr);
                    enemy.SetShootFeedbacks(
                        ComponentAt<engine::Feedbacks>(object, c.ShootFeedback));
                    enemy.SetSnipeFeedbacks(
                        ComponentAt<engine::Feedbacks>(object, c.SnipeFeedback));
                });
            }
        },
        component);
}

// Fills in an object that exists already. A child gets its name and placement from the loop below,
// the root gets them from its prefab. The walk goes depth first and gathers the links of the whole
// tree in one list.
void BuildObject(engine::GameObject& object, const ObjectDesc& desc, Links& links) {
    object.SetTag(desc.Tag);
    for (std::size_t i = 0; i < desc.Components.size(); ++i)
        AddComponent(object, desc.Components[i], desc.Loot[i], links);
    for (const ObjectDesc& childDesc : desc.Children) {
        engine::GameObject& child =
            object.GetScene().CreateGameObject(childDesc.Name, &object.GetTransform());
        engine::Transform& t = child.GetTransform();
        t.SetLocalPosition(childDesc.Position);
        t.SetLocalEulerAngles(childDesc.Rotation);
        t.SetLocalScale(childDesc.Scale);
        BuildObject(child, childDesc, links);
        // The child is switched off once its subtree is built, so components are added while it is
        // still active. The root is left to the builder of the prefab, which switches it off after
        // the links have run.
        if (!childDesc.Active)
            child.SetActive(false);
    }
}

// The list of links is fresh for each copy, because links point at the objects of that copy. They
// run once, in the order in which they were added, and are dropped on return.
void BuildTree(engine::GameObject& object, const ObjectDesc& root) {
    Links links;
    BuildObject(object, root, links);
    for (const auto& link : links)
        link();
}

// Turns the Euler degrees into a quaternion by the same function as LocalMatrix, so the positions
// worked out during the parse agree with where a copy stands.
engine::Placement PlacementOf(const ObjectDesc& root) {
    engine::Placement placement;
    placement.Position = root.Position;
    placement.Rotation = engine::EulerToQuat(root.Rotation);
    placement.Scale = root.Scale;
    return placement;
}

engine::Prefab MakePrefab(const ObjectDescPtr& root) {
    // The builder holds the description through a shared pointer of its own, so the prefab stays
    // usable after the library has changed or the loader is gone. Nothing is built here: each run
    // of the builder walks the description again and makes new objects.
    return engine::Prefab(
        root->Name,
        [root](engine::GameObject& object) {
            BuildTree(object, *root);
            if (!root->Active)
                object.SetActive(false);
        },
        PlacementOf(*root));
}

LevelChunkTemplatePtr MakeTemplate(ObjectDescPtr root, int difficulty, glm::vec3 endTilePosition) {
    // Does the same as MakePrefab and also puts a LevelChunk on the root, so the content does not
    // list that component itself. The difficulty goes both to the component and to the template,
    // which keeps the two equal.
    engine::Prefab prefab(
        root->Name,
        [root, difficulty](engine::GameObject& object) {
            BuildTree(object, *root);
            auto& chunk = object.AddComponent<LevelChunk>();
            chunk.SetDifficulty(difficulty);
            // Reset searches the tree for the first start and end tile, so it has to follow
            // BuildTree. FirstPositionOf uses the same depth-first order, which makes
            // endTilePosition the position of the very tile found here.
            chunk.Reset();
            if (!root->Active)
                object.SetActive(false);
        },
        PlacementOf(*root));
    return std::make_shared<const LevelChunkTemplate>(std::move(prefab), difficulty,
                                                      endTilePosition);
}

// ---------------------------------------------------------------------------------------------
// Parsing objects and components.

/// Finds a prefab by name for a placement at `at`; fails there when there is none.
using PrefabLookup = std::function<ObjectDescPtr(const Node& at, const std::string& name)>;

/// Members of each enemy kind that a placement may override (the rest are references).
constexpr std::string_view kBaseValues[] = {"hasLife", "life", "detectionDistance"};
// ReadPatroller reads each of these names. A member added to the reader has to be added here as
// well, or AllowOnly will not let the content use it; the same goes for the lists of the other
// kinds.
constexpr std::string_view kPatrollerValues[] = {"fieldOfView",    "visualizationMeshResolution",
                                                 "visionDistance", "alertTime",
                                                 "stayStill",      "patrolDistance",
                                                 "patrolSpeed",    "movementDirection",
                                                 "idleTime",       "turnAroundDuration",
                                                 "rotationAngle"};
constexpr std::string_view kShieldValues[] = {"initialTimeToAttack", "chargeSpeed"};
constexpr std::string_view kShooterValues[] = {"initialTimeToAttack", "shootFrequency",
                                               "nbBulletsInPattern",  "timeBetweenPatterns",
                                               "bulletSpeed",         "bulletStopDistance"};
constexpr std::string_view kSniperValues[] = {
    "bulletSpeed",        "fieldOfView", "isRotating", "rotationAngle", "rotationSpeed",
    "timeBeforeShooting", "resetTime",   "nbRays",     "minShootAngle"};
// The names that ReadLinks reads. They are allowed on the component in a prefab but not in the
// settings of a placement, so a placed copy keeps the references and the loot of its prefab.
constexpr std::string_view kEnemyLinks[] = {"animator",  "renderer",  "collider", "rigidbody",
                                            "healthBar", "killRange", "alert",    "hurt",
                                            "die",       "loot"};

// Joins the names given directly with any number of lists, in argument order. For an
// EnemyPatroller component that is 2 own names, 10 links, 3 base values and 11 patroller values,
// 26 in all. The views point at string literals, so they stay valid after the call.
template <std::size_t... N>
std::vector<std::string_view> Keys(std::initializer_list<std::string_view> own,
                                   const std::string_view (&... lists)[N]) {
    std::vector<std::string_view> keys(own);
    (keys.insert(keys.end(), std::begin(lists), std::end(lists)), ...);
    return keys;
}

// The present value of each setting serves as its fallback. That lets one reader do two jobs: on a
// new description it writes over the defaults, and on the copy of a prefab it changes only what
// the placement names. The other readers of enemy values follow the same pattern. A life of 0 is
// refused.
void ReadBase(const Node& n, EnemyBehavior::Settings& s) {
    s.HasLife = Flag(n, "hasLife", s.HasLife);
    s.EnemyLife = AtLeast(n, "life", s.EnemyLife, 1);
    s.PlayerDetectionDistance = Positive(n, "detectionDistance", s.PlayerDetectionDistance);
}

// Accepts angles above 0 and up to 360 degrees, with 360 itself included.
void ReadFieldOfView(const Node& n, float& fov) {
    fov = Positive(n, "fieldOfView", fov);
    if (fov > 360.0f)
        n["fieldOfView"].Fail("must be 360 degrees or less");
}

void ReadPatroller(const Node& n, PatrollerDesc& d) {
    ReadBase(n, d.Base);
    auto& p = d.Patrol;
    ReadFieldOfView(n, p.FieldOfView);
    p.VisualizationMeshResolution =
        Positive(n, "visualizationMeshResolution", p.VisualizationMeshResolution);
    // The content's visionDistance goes into Patrol.DetectionDistance, while its
    // detectionDistance, read by ReadBase, goes into Base.PlayerDetectionDistance. The names cross
    // over, so take care when changing either.
    p.DetectionDistance = Positive(n, "visionDistance", p.DetectionDistance);
    p.AlertTime = NonNegative(n, "alertTime", p.AlertTime);
    p.StayStill = Flag(n, "stayStill", p.StayStill);
    p.PatrolDistance = NonNegative(n, "patrolDistance", p.PatrolDistance);
    p.PatrolSpeed = Positive(n, "patrolSpeed", p.PatrolSpeed);
    p.MovementDirection = Vec3(n, "movementDirection", p.MovementDirection);
    p.IdleTime = NonNegative(n, "idleTime", p.IdleTime);
    p.TurnAroundDuration = NonNegative(n, "turnAroundDuration", p.TurnAroundDuration);
    p.RotationAngle = AnyNumber(n, "rotationAngle", p.RotationAngle);
    // The ray spacing divides by the ray count minus one.
    const float rays = std::nearbyint(p.FieldOfView * p.VisualizationMeshResolution);
    // The product uses the combined values, so a placement that changes one factor is checked
    // against the prefab's other one. A field of 90 at a resolution of 0.02 gives 1.8, rounded to
    // 2 and accepted; at 0.01 it gives 0.9, rounded to 1 and refused.
    if (rays < 2.0f) {
        PlaceOf(n, "visualizationMeshResolution")
            .Fail("fieldOfView x visualizationMeshResolution gives " +
                  engine::content::ShowNumber(rays) + " vision rays; at least 2 are needed");
    }
    // A walk leg moves by the direction times the distance.
    if (!p.StayStill && std::abs(glm::length(p.MovementDirection) - 1.0f) > 1e-3f)
        PlaceOf(n, "movementDirection").Fail("must be a unit vector for a walking patroller");
}

void ReadShieldBearer(const Node& n, ShieldBearerDesc& d) {
    ReadBase(n, d.Base);
    // Zero is accepted for both members of the charge, whereas the speeds of the other enemy kinds
    // must be above zero.
    d.Charge.InitialTimeToAttack =
        NonNegative(n, "initialTimeToAttack", d.Charge.InitialTimeToAttack);
    d.Charge.ChargeSpeed = NonNegative(n, "chargeSpeed", d.Charge.ChargeSpeed);
}

void ReadShooter(const Node& n, ShooterDesc& d) {
    ReadBase(n, d.Base);
    auto& b = d.Burst;
    b.InitialTimeToAttack = NonNegative(n, "initialTimeToAttack", b.InitialTimeToAttack);
    // The wait before each shot is its reciprocal.
    b.ShootFrequency = Positive(n, "shootFrequency", b.ShootFrequency);
    // One bullet is the least, so a pattern is not empty.
    b.NbBulletsInPattern = AtLeast(n, "nbBulletsInPattern", b.NbBulletsInPattern, 1);
    b.TimeBetweenPatterns = NonNegative(n, "timeBetweenPatterns", b.TimeBetweenPatterns);
    b.BulletSpeed = Positive(n, "bulletSpeed", b.BulletSpeed);
    b.BulletStopDistance = Positive(n, "bulletStopDistance", b.BulletStopDistance);
}

void ReadSniper(const Node& n, SniperDesc& d) {
    ReadBase(n, d.Base);
    auto& s = d.Snipe;
    s.BulletSpeed = Positive(n, "bulletSpeed", s.BulletSpeed);
    ReadFieldOfView(n, s.FieldOfView);
    s.IsRotating = Flag(n, "isRotating", s.IsRotating);
    s.RotationAngle = AnyNumber(n, "rotationAngle", s.RotationAngle);
    // Each swing lasts the angle over the speed; the aim narrows over the aiming time.
    s.RotationSpeed = Positive(n, "rotationSpeed", s.RotationSpeed);
    s.TimeBeforeShooting = Positive(n, "timeBeforeShooting", s.TimeBeforeShooting);
    s.ResetTime = NonNegative(n, "resetTime", s.ResetTime);
    s.NbRays = AtLeast(n, "nbRays", s.NbRays, 2);
    s.MinShootAngle = NonNegative(n, "minShootAngle", s.MinShootAngle);
    // Compares the combined values too. If the prefab has a minShootAngle of 10, a placement that
    // sets fieldOfView to 5 is refused and one that sets it to 10 passes. The error then lands on
    // the settings object, because no minShootAngle stands there.
    if (s.MinShootAngle > s.FieldOfView)
        PlaceOf(n, "minShootAngle").Fail("must not exceed fieldOfView");
}

// One number bounds two things: how many objects are being parsed at once, counted by
// NestingGuard, and how high a finished tree is, tested in ParseObject. The first stops the
// recursion of the parse itself, the second catches depth that arrives with prefabs parsed
// earlier.
constexpr int kMaxNesting = 64;
const std::string kTooDeep = "objects nest more than " + std::to_string(kMaxNesting) +
                             " levels deep (children and placed prefabs)";

// Counts the objects being parsed on this thread.
class NestingGuard {
public:
    explicit NestingGuard(const Node& node) {
        // The 64th nested object still passes, as 64 is not above the limit; the 65th is refused.
        if (++_depth > kMaxNesting) {
            // The count is lowered by hand because a destructor does not run for an object whose
            // constructor throws. If it stayed raised, later loads on this thread would reach the
            // limit too early.
            --_depth;
            node.Fail(kTooDeep);
        }
    }
    ~NestingGuard() { --_depth; }
    // A copy would lower the count a second time on its destruction.
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    // One count per thread, common to all parsers on it: a prefab met in the middle of a parse is
    // read by another Parser while the outer one waits, and both must add to the same depth.
    static thread_local int _depth;
};
thread_local int NestingGuard::_depth = 0;

// Turns content nodes into descriptions and checks the paths and values that a later build depends
// on. One parser works for one source: it resolves sequence files against a single folder, caches
// them, and carries the loot of the current component from ReadLinks to ParseObject.
class Parser {
public:
    Parser(LevelContentLoader& loader, const LevelContentLoader::MaterialResolver& materials,
           PrefabLookup prefabs, std::filesystem::path folder)
        : _loader(loader),
          _materials(materials),
          _prefabs(std::move(prefabs)),
          _folder(std::move(folder)) {}

    ObjectDesc ParseObject(const Node& node, std::initializer_list<std::string_view> extraKeys) {
        if (node.Has("prefab"))
            return ParsePlacement(node, extraKeys);
        // Parsing, building and placing a copy each walk the tree recursively: a tree nested
        // without bound would overflow the stack. The depth counts the objects being parsed on
        // this thread, across the prefabs and loot they name (a placement is the prefab's root).
        const NestingGuard nesting(node);
        std::vector<std::string_view> keys = {"name",     "tag",   "active",     "position",
                                              "rotation", "scale", "components", "children"};
        // The extra names let the root of a chunk carry its difficulty. Children are parsed with
        // no extras, so they cannot have one.
        keys.insert(keys.end(), extraKeys.begin(), extraKeys.end());
        AllowOnly(node, keys);

        ObjectDesc object;
        object.Name = Name(node, "name");
        object.Tag = Text(node, "tag", std::string("Untagged"));
        if (object.Tag.empty())
            node["tag"].Fail("must not be empty");
        object.Active = Flag(node, "active", true);
        object.Position = Vec3(node, "position", glm::vec3(0.0f));
        object.Rotation = Vec3(node, "rotation", glm::vec3(0.0f));
        object.Scale = PositiveVec3(node, "scale", glm::vec3(1.0f));
        // Children first: the components' paths are checked against them.
        if (node.Has("children")) {
            const Node children = node["children"].RequireArray();
            for (std::size_t i = 0; i < children.Size(); ++i) {
                object.Children.push_back(ParseObject(children[i], {}));
                // A leaf keeps a height of 1. An object whose children have heights 1 and 3 ends
                // up with 4.
                object.Height = std::max(object.Height, object.Children.back().Height + 1);
            }
            // The guard does not count the levels of a prefab that was parsed earlier, but the
            // height does. Around a placed prefab of height 40, the 25th enclosing object reaches
            // 65 and fails here.
            if (object.Height > kMaxNesting)
                node.Fail(kTooDeep);
        }
        if (node.Has("components")) {
            const Node components = node["components"].RequireArray();
            for (std::size_t i = 0; i < components.Size(); ++i) {
                // Cleared for each component, because ReadLinks sets the two members only when
                // loot is named. Otherwise a component would take over the loot of the one before
                // it, or of an enemy among the children.
                _loot = nullptr;
                _lootName.clear();
                // The object is passed on half built, with all its children but only the
                // components that come before this one.
                object.Components.push_back(ParseComponent(components[i], object));
                object.Loot.push_back(_loot);
                object.LootNames.push_back(_lootName);
            }
        }
        return object;
    }

    LevelChunkTemplatePtr ParseChunk(const Node& node) {
        auto root = std::make_shared<ObjectDesc>(ParseObject(node, {"difficulty"}));
        const int difficulty = node.Has("difficulty") ? node["difficulty"].AsInt() : 0;
        const glm::mat4 identity(1.0f);
        // With the identity as parent, both positions come out in the space in which the template
        // itself is placed.
        const auto start = FirstPositionOf<StartTileDesc>(*root, identity);
        if (!start)
            node.Fail("the chunk has no LevelStartTile");
        const auto end = FirstPositionOf<EndTileDesc>(*root, identity);
        if (!end)
            node.Fail("the chunk has no LevelEndTile");
        // The length runs along the chunk's own z, whatever the template's placement.
        const glm::mat4 toRoot = glm::inverse(LocalMatrix(*root));
        // Takes the root's placement off again. With a root at z 100 and tiles at local z 0 and
        // 30, the positions found are 100 and 130, and these lines turn them back into 0 and 30.
        // The inverse exists because PositiveVec3 keeps zero out of every scale.
        const float startZ = (toRoot * glm::vec4(*start, 1.0f)).z;
        const float endZ = (toRoot * glm::vec4(*end, 1.0f)).z;
        // Tiles at the same z are refused as well, since a length of zero is not positive.
        if (!(endZ > startZ)) {
            node.Fail("the chunk's length must be positive: its end tile (z " +
                      engine::content::ShowNumber(endZ) + ") must lie beyond its start tile (z " +
                      engine::content::ShowNumber(startZ) + ")");
        }
        // The template gets the end position with the root's placement included, which is z 130 in
        // the example above and not the local 30.
        return MakeTemplate(std::move(root), difficulty, *end);
    }

    /// Every chunk of a file's "chunks" array, added to `byName` (names are unique over all
    /// the files of one level list).
    std::vector<LevelChunkTemplatePtr> ParseChunkList(
        const Node& list, std::map<std::string, LevelChunkTemplatePtr>& byName) {
        list.RequireArray();
        std::vector<LevelChunkTemplatePtr> chunks;
        for (std::size_t i = 0; i < list.Size(); ++i) {
            LevelChunkTemplatePtr chunk = ParseChunk(list[i]);
            // The name is that of the finished root, so a placed prefab without a name of its own
            // brings the prefab's name, and two such placements of one prefab clash. When the name
            // is taken, emplace changes nothing and reports false.
            if (!byName.emplace(chunk->Name(), chunk).second)
                list[i]["name"].Fail("the chunk name is used twice");
            chunks.push_back(std::move(chunk));
        }
        return chunks;
    }

private:
    // A copy of a prefab with its own placement and, for an enemy, its own values.
    ObjectDesc ParsePlacement(const Node& node, std::initializer_list<std::string_view> extraKeys) {
        // Components, children and a tag are not among the names: the tree stays the prefab's own,
        // and a placement can only rename, move, turn, scale or switch its root and set the values
        // of its enemy.
        std::vector<std::string_view> keys = {"prefab",   "name",  "active",  "position",
                                              "rotation", "scale", "settings"};
        keys.insert(keys.end(), extraKeys.begin(), extraKeys.end());
        AllowOnly(node, keys);
        const std::string prefabName = Name(node, "prefab");
        // The lookup reports an unknown name by itself, so the pointer is used without a test.
        // While prefab files are being read, this call may parse the wanted prefab on the spot.
        const ObjectDescPtr prefab = _prefabs(node["prefab"], prefabName);
        // The library's description is shared and const, so the placement changes a full copy.
        // Loot, meshes and materials are still shared by pointer.
        ObjectDesc object = *prefab;
        object.Name = node.Has("name") ? Name(node, "name") : prefab->Name;
        object.Active = Flag(node, "active", prefab->Active);
        object.Position = Vec3(node, "position", prefab->Position);
        object.Rotation = Vec3(node, "rotation", prefab->Rotation);
        object.Scale = PositiveVec3(node, "scale", prefab->Scale);
        if (node.Has("settings")) {
            const Node settings = node["settings"].RequireObject();
            // Takes the first enemy among the components of the prefab's root. Enemies on its
            // children are not looked at.
            const auto it =
                std::find_if(object.Components.begin(), object.Components.end(), IsEnemy);
            if (it == object.Components.end())
                settings.Fail("the prefab has no enemy whose settings could be set");
            std::visit(
                [&](auto& c) {
                    using C = std::decay_t<decltype(c)>;
                    if constexpr (std::is_same_v<C, PatrollerDesc>) {
                        AllowOnly(settings, Keys({}, kBaseValues, kPatrollerValues));
                        ReadPatroller(settings, c);
                    } else if constexpr (std::is_same_v<C, ShieldBearerDesc>) {
                        AllowOnly(settings, Keys({}, kBaseValues, kShieldValues));
                        ReadShieldBearer(settings, c);
                    } else if constexpr (std::is_same_v<C, ShooterDesc>) {
                        AllowOnly(settings, Keys({}, kBaseValues, kShooterValues));
                        ReadShooter(settings, c);
                    } else if constexpr (std::is_same_v<C, SniperDesc>) {
                        AllowOnly(settings, Keys({}, kBaseValues, kSniperValues));
                        ReadSniper(settings, c);
                    }
                },
                *it);
        }
        return object;
    }

    // A path member naming a descendant that holds one of the wanted components. Absent: the
    // object itself when `self` and it holds one, else no reference.
    template <typename... T>
    std::optional<std::string> Link(const Node& node, const std::string& key,
                                    const ObjectDesc& owner, const char* what, bool self = false) {
        // True when the object holds at least one of the T, which is how a collider link accepts
        // either a box or a sphere.
        const auto holds = [](const ObjectDesc& o) { return (o.HasComponent<T>() || ...); };
        if (!node.Has(key)) {
            // The empty string and nullopt mean different things to ComponentAt: the object
            // itself, or no reference. The object counts only for components listed before the one
            // being parsed, so an Animator that follows its enemy in the list leaves the reference
            // unset.
            if (self && holds(owner))
                return std::string();
            return std::nullopt;
        }
        std::string path = Text(node, key);
        // A path that is given but empty leads to the owner and has to pass the same component
        // test.
        const ObjectDesc* target = FindPath(owner, path);
        if (target == nullptr)
            node[key].Fail("no such object below this one");
        if (!holds(*target))
            node[key].Fail(std::string("the object has no ") + what);
        return path;
    }

    // For references a component cannot do without. The caller works out whether the target holds
    // the right component and passes false when there is no target, so the missing object is
    // tested first to give the more exact error.
    std::string RequiredLink(const Node& node, const std::string& key, const ObjectDesc& owner,
                             const char* what, bool holds) {
        std::string path = Text(node, key);
        const ObjectDesc* target = FindPath(owner, path);
        if (target == nullptr)
            node[key].Fail("no such object below this one");
        if (!holds)
            node[key].Fail(std::string("the object has no ") + what);
        return path;
    }

    // Animator, renderer, collider and rigidbody default to the enemy's own object when it holds
    // one, through the last argument. The other links stay unset unless the content names them.
    EnemyLinks ReadLinks(const Node& n, const ObjectDesc& owner) {
        EnemyLinks l;
        l.Animator = Link<AnimatorDesc>(n, "animator", owner, "Animator", true);
        l.Renderer = Link<MeshRendererDesc>(n, "renderer", owner, "MeshRenderer", true);
        l.Collider =
            Link<BoxColliderDesc, SphereColliderDesc>(n, "collider", owner, "collider", true);
        l.Rigidbody = Link<RigidbodyDesc>(n, "rigidbody", owner, "Rigidbody", true);
        l.HealthBar = Link<HealthBarDesc>(n, "healthBar", owner, "HealthBar");
        l.KillRange = Link<KillRangeDesc>(n, "killRange", owner, "EnemyKillRange");
        l.Alert = Link<FeedbacksDesc>(n, "alert", owner, "Feedbacks");
        l.Hurt = Link<FeedbacksDesc>(n, "hurt", owner, "Feedbacks");
        l.Die = Link<FeedbacksDesc>(n, "die", owner, "Feedbacks");
        // The loot leaves through two members instead of the returned links, because ParseObject
        // stores it beside the component and not inside it.
        if (n.Has("loot")) {
            _lootName = Name(n, "loot");
            _loot = _prefabs(n["loot"], _lootName);
        }
        return l;
    }

    template <typename D>
    D Enemy(const Node& n, const ObjectDesc& owner) {
        D d;
        d.Links = ReadLinks(n, owner);
        // Follows from the loot just read, so ReadLinks has to come first. There is no key that
        // sets HasLoot directly.
        d.Base.HasLoot = _loot != nullptr;
        return d;
    }

    FeedbackPtr Sequence(const Node& node) {
        const Node member = node["sequence"];
        // Normalised so that different spellings share one cache entry: fx/../hit.json and
        // hit.json both become hit.json in the folder.
        const std::filesystem::path file = Beside(member, _folder).lexically_normal();
        // The reference stays good while the file is loaded, because std::map does not move its
        // entries. The entry is filled last, after the check, so a refused sequence is not kept
        // for later use.
        auto& cached = _sequences[file.string()];
        if (cached == nullptr) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec))
                member.Fail("no such feedback sequence file");
            auto sequence = std::make_shared<const engine::FeedbackSequence>(
                engine::FeedbackSequence::LoadFile(file));
            // The check is optional. It runs when this parser first loads the file, and not when
            // the sequence comes from the cache.
            if (const auto& check = _loader.GetSequenceCheck())
                check(*sequence, file);
            cached = std::move(sequence);
        }
        return cached;
    }

    engine::MaterialPtr Material(const Node& node, const std::string& key) {
        engine::MaterialPtr material = _materials(Name(node, key));
        if (material == nullptr)
            node[key].Fail("unknown material");
        return material;
    }

    // The mover's path is checked here, so that a path the mover would refuse at its start
    // stops the load instead.
    PropsMoverDesc ParsePropsMover(const Node& node, const ObjectDesc& owner) {
        AllowOnly(node, {"type", "props", "path", "speed", "looping", "gizmos", "gizmosColor"});
        PropsMoverDesc d;
        d.Props = Text(node, "props", std::string());
        d.Path = Text(node, "path");
        d.Speed = Positive(node, "speed", 5.0f);
        d.Looping = Flag(node, "looping", true);
        const std::string gizmos = Text(node, "gizmos", std::string("Always"));
        if (gizmos == "Never")
            d.Gizmos = KOZ::PrototypeTemplate::GizmosDisplay::Never;
        else if (gizmos == "Selected")
            d.Gizmos = KOZ::PrototypeTemplate::GizmosDisplay::Selected;
        else if (gizmos == "Always")
            d.Gizmos = KOZ::PrototypeTemplate::GizmosDisplay::Always;
        else
            node["gizmos"].Fail("expected \"Never\", \"Selected\" or \"Always\"");
        d.GizmosColor =
            engine::content::Colour(node, "gizmosColor", glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
        if (FindPath(owner, d.Props) == nullptr)
            PlaceOf(node, "props").Fail("no such object below this one");
        const ObjectDesc* path = FindPath(owner, d.Path);
        if (path == nullptr)
            node["path"].Fail("no such object below this one");
        // A path below the prop would travel with it and never be reached.
        const bool below =
            d.Props.empty() || d.Path == d.Props || d.Path.starts_with(d.Props + "/");
        // The slash in the test keeps a prop called Cart from claiming a path called CartPath,
        // while Cart/Path is caught. Empty props names the mover's own object, which holds every
        // path, so that counts as below as well.
        if (below)
            node["path"].Fail("the path must not move with the prop (\"props\" holds it)");
        // A prop among its own waypoints would count as one it always stands on.
        const std::size_t slash = d.Props.rfind('/');
        // Cuts the last name off props to get the path of its parent. Rail/Cart gives Rail, so a
        // path of Rail is refused. Cart has no slash and gives the empty string, which equals a
        // path that names the mover itself.
        if (d.Props.substr(0, slash == std::string::npos ? 0 : slash) == d.Path) {
            PlaceOf(node, "props")
                .Fail("the prop must not be one of its own waypoints (a child of \"path\")");
        }
        if (path->Children.empty())
            node["path"].Fail("the path has no waypoint (its children are the waypoints)");
        // A looping path gets by with a single waypoint.
        if (!d.Looping && path->Children.size() < 2)
            node["path"].Fail("a back-and-forth path needs at least two waypoints");
        return d;
    }

    // Picks a branch by the type's name. Each branch refuses members it does not know, then reads
    // and checks the others, with the owner's children and earlier components at hand for the path
    // checks. A new type also belongs in the message at the end.
    ComponentDesc ParseComponent(const Node& node, const ObjectDesc& owner) {
        const std::string type = Name(node, "type");
        if (type == "BoxCollider") {
            AllowOnly(node, {"type", "center", "size", "trigger"});
            return BoxColliderDesc{Vec3(node, "center", glm::vec3(0.0f)),
                                   PositiveVec3(node, "size", glm::vec3(1.0f)),
                                   Flag(node, "trigger", false)};
        }
        if (type == "SphereCollider") {
            AllowOnly(node, {"type", "center", "radius", "trigger"});
            const float radius = node.Has("radius") ? node["radius"].AsFloat() : 0.5f;
            // The default radius passes this test, so when it fails there is a radius member for
            // the error to point at.
            if (!(radius > 0.0f))
                node["radius"].Fail("must be positive");
            return SphereColliderDesc{Vec3(node, "center", glm::vec3(0.0f)), radius,
                                      Flag(node, "trigger", false)};
        }
        if (type == "MeshRenderer") {
            AllowOnly(node, {"type", "material", "mesh"});
            engine::MaterialPtr material = Material(node, "material");
            const std::string meshName = Text(node, "mesh", std::string("Cube"));
            // Tested before BuiltInMesh, which would not know the name. The null mesh tells
            // AddComponent to create an empty mesh for each copy instead of sharing one.
            if (meshName == RuntimeMesh)
                return MeshRendererDesc{std::move(material), nullptr};
            engine::MeshPtr mesh = _loader.BuiltInMesh(meshName);
            if (mesh == nullptr) {
                node["mesh"].Fail("unknown mesh (" + engine::PrimitiveMeshes::NameList() +
                                  "), or " + RuntimeMesh + " for a mesh its owner builds");
            }
            return MeshRendererDesc{std::move(material), std::move(mesh)};
        }
        if (type == "LevelGround") {
            AllowOnly(node, {"type", "arrows", "tilingFactor"});
            LevelGroundDesc ground{Text(node, "arrows", std::string()),
                                   node.Has("tilingFactor") ? node["tilingFactor"].AsFloat()
                                                            : LevelGround::DefaultTilingFactor};
            // Without arrows the path is empty and the target is the ground's own object. Its
            // MeshRenderer must then be listed before the LevelGround.
            const ObjectDesc* target = FindPath(owner, ground.Arrows);
            const Node place = PlaceOf(node, "arrows");
            if (target == nullptr)
                place.Fail("no such object below this one");
            if (!target->HasComponent<MeshRendererDesc>())
                place.Fail("the arrow strip has no MeshRenderer");
            return ground;
        }
        if (type == "LevelStartTile" || type == "LevelEndTile") {
            AllowOnly(node, {"type", "point"});
            std::string point = Text(node, "point", std::string());
            // An empty path always leads to the tile's own object, so this can fail only when a
            // point was given.
            if (FindPath(owner, point) == nullptr)
                node["point"].Fail("no such object below this one");
            if (type == "LevelStartTile")
                return StartTileDesc{std::move(point)};
            return EndTileDesc{std::move(point)};
        }
        if (type == "Rigidbody") {
            AllowOnly(node, {"type", "kinematic", "mass", "useGravity"});
            return RigidbodyDesc{Flag(node, "kinematic", true), Positive(node, "mass", 1.0f),
                                 Flag(node, "useGravity", true)};
        }
        if (type == "Animator") {
            AllowOnly(node, {"type"});
            return AnimatorDesc{};
        }
        if (type == "Feedbacks") {
            AllowOnly(node, {"type", "sequence"});
            return FeedbacksDesc{Sequence(node)};
        }
        if (type == "ParticleSystem") {
            AllowOnly(node, {"type", "duration", "loop", "burstCount", "startLifetime",
                             "startSpeed", "startSize", "startColor"});
            return ParticleSystemDesc{Positive(node, "duration", 1.0f),
                                      Flag(node, "loop", false),
                                      AtLeast(node, "burstCount", 10, 0),
                                      Positive(node, "startLifetime", 1.0f),
                                      NonNegative(node, "startSpeed", 5.0f),
                                      Positive(node, "startSize", 0.2f),
                                      engine::content::Colour(node, "startColor", glm::vec4(1.0f))};
        }
        if (type == "TrailRenderer") {
            AllowOnly(node, {"type", "material", "time", "startWidth", "endWidth", "startColor",
                             "endColor"});
            // The material may be left out here, unlike that of a MeshRenderer; AddComponent skips
            // the null.
            return TrailRendererDesc{
                node.Has("material") ? Material(node, "material") : nullptr,
                Positive(node, "time", 0.5f),
                NonNegative(node, "startWidth", 0.2f),
                NonNegative(node, "endWidth", 0.0f),
                engine::content::Colour(node, "startColor", glm::vec4(1.0f)),
                engine::content::Colour(node, "endColor", glm::vec4(1.0f, 1.0f, 1.0f, 0.0f))};
        }
        if (type == "Canvas") {
            AllowOnly(node, {"type", "size", "sortingOrder"});
            return CanvasDesc{Size2(node, "size", {1.0f, 0.2f}),
                              node.Has("sortingOrder") ? node["sortingOrder"].AsInt() : 0};
        }
        if (type == "Image") {
            AllowOnly(node, {"type", "size", "color", "fill"});
            return ImageDesc{Size2(node, "size", {1.0f, 0.2f}),
                             engine::content::Colour(node, "color", glm::vec4(1.0f)),
                             engine::content::Number(node, "fill", 1.0f, 0.0f, 1.0f)};
        }
        if (type == "HealthBar") {
            AllowOnly(node, {"type", "fill", "follow"});
            // Gives false both for a path that leads nowhere and for an object without an Image.
            // RequiredLink follows the path again to tell the two apart.
            const auto image = [&](const std::string& key) {
                const ObjectDesc* target = FindPath(owner, Text(node, key));
                return target != nullptr && target->HasComponent<ImageDesc>();
            };
            return HealthBarDesc{RequiredLink(node, "fill", owner, "Image", image("fill")),
                                 RequiredLink(node, "follow", owner, "Image", image("follow"))};
        }
        if (type == "EnemyKillRange") {
            AllowOnly(node, {"type"});
            if (!owner.HasComponent<SphereColliderDesc>())
                node.Fail("an EnemyKillRange needs a SphereCollider on its object");
            return KillRangeDesc{};
        }
        if (type == "Wall") {
            AllowOnly(node, {"type"});
            return WallDesc{};
        }
        if (type == "Shield") {
            AllowOnly(node, {"type"});
            return ShieldDesc{};
        }
        if (type == "Bomb") {
            AllowOnly(node, {"type", "explosion"});
            // When explosion is left out the path is empty, not unset. The built bomb then uses
            // the Feedbacks on its own object, wherever they stand in the list, or nullptr if it
            // has none.
            return BombDesc{
                Link<FeedbacksDesc>(node, "explosion", owner, "Feedbacks").value_or(std::string())};
        }
        if (type == "Bullet") {
            AllowOnly(node, {"type", "oneShot", "trail"});
            // A trail that is left out stays nullopt, so the bullet gets nullptr and its own
            // object is not searched, unlike with the bomb above.
            return BulletDesc{Flag(node, "oneShot", false),
                              Link<TrailRendererDesc>(node, "trail", owner, "TrailRenderer")};
        }
        if (type == "EnemyPatroller") {
            AllowOnly(node, Keys({"type", "cone"}, kEnemyLinks, kBaseValues, kPatrollerValues));
            // Links are read before values in the enemy branches, so when both are bad the link is
            // the one reported.
            auto d = Enemy<PatrollerDesc>(node, owner);
            d.Cone = Link<MeshRendererDesc>(node, "cone", owner, "MeshRenderer");
            ReadPatroller(node, d);
            return d;
        }
        if (type == "EnemyShield") {
            AllowOnly(node,
                      Keys({"type", "shield", "punch"}, kEnemyLinks, kBaseValues, kShieldValues));
            auto d = Enemy<ShieldBearerDesc>(node, owner);
            const ObjectDesc* target = FindPath(owner, Text(node, "shield"));
            // The only enemy reference read through RequiredLink: the enemy must name an object
            // that holds a Shield, while its other links may be left out.
            d.Shield = RequiredLink(node, "shield", owner, "Shield",
                                    target != nullptr && target->HasComponent<ShieldDesc>());
            d.Punch = Link<FeedbacksDesc>(node, "punch", owner, "Feedbacks");
            ReadShieldBearer(node, d);
            return d;
        }
        if (type == "EnemyShooter") {
            AllowOnly(node, Keys({"type", "muzzle", "shootParticles", "deadMaterial"}, kEnemyLinks,
                                 kBaseValues, kShooterValues));
            auto d = Enemy<ShooterDesc>(node, owner);
            d.Muzzle = MuzzleLink(node, owner);
            d.Particles = Link<ParticleSystemDesc>(node, "shootParticles", owner, "ParticleSystem");
            if (node.Has("deadMaterial"))
                d.DeadMaterial = Material(node, "deadMaterial");
            ReadShooter(node, d);
            return d;
        }
        if (type == "EnemySniper") {
            AllowOnly(node,
                      Keys({"type", "visionFan", "aimFan", "centreFan", "muzzle", "shoot", "snipe"},
                           kEnemyLinks, kBaseValues, kSniperValues));
            auto d = Enemy<SniperDesc>(node, owner);
            d.VisionFan = Link<MeshRendererDesc>(node, "visionFan", owner, "MeshRenderer");
            d.AimFan = Link<MeshRendererDesc>(node, "aimFan", owner, "MeshRenderer");
            d.CentreFan = Link<MeshRendererDesc>(node, "centreFan", owner, "MeshRenderer");
            d.Muzzle = MuzzleLink(node, owner);
            d.ShootFeedback = Link<FeedbacksDesc>(node, "shoot", owner, "Feedbacks");
            d.SnipeFeedback = Link<FeedbacksDesc>(node, "snipe", owner, "Feedbacks");
            ReadSniper(node, d);
            return d;
        }
        if (type == "Grass") {
            AllowOnly(node, {"type", "xRatio", "zRatio", "offsetX", "offsetZ"});
            // Both ratios must be above zero, while the offsets may have either sign.
            return GrassDesc{Positive(node, "xRatio", 0.5f), Positive(node, "zRatio", 0.5f),
                             AnyNumber(node, "offsetX", 0.0f), AnyNumber(node, "offsetZ", 0.0f)};
        }
        if (type == "PropsMover")
            return ParsePropsMover(node, owner);
        if (type == "PropsRotator") {
            AllowOnly(node, {"type", "speed"});
            return PropsRotatorDesc{Vec3(node, "speed", glm::vec3(0.0f))};
        }
        if (type == "RotatingBehavior") {
            AllowOnly(node, {"type", "axis", "speed"});
            return RotatingDesc{Vec3(node, "axis", glm::vec3(0.0f, 1.0f, 0.0f)),
                                AnyNumber(node, "speed", 0.0f)};
        }
        if (type == "LookAtCam") {
            AllowOnly(node, {"type"});
            return LookAtCamDesc{};
        }
        // Reached by a type that matched no branch. The function has nothing to return after this,
        // so it depends on Fail not coming back.
        node["type"].Fail(
            "unknown component type (BoxCollider, SphereCollider, MeshRenderer, LevelGround, "
            "LevelStartTile, LevelEndTile, Rigidbody, Animator, Feedbacks, ParticleSystem, "
            "TrailRenderer, Canvas, Image, HealthBar, EnemyKillRange, Wall, Shield, Bomb, Bullet, "
            "EnemyPatroller, EnemyShield, EnemyShooter, EnemySniper, Grass, PropsMover, "
            "PropsRotator, RotatingBehavior, LookAtCam)");
    }

    // A muzzle is any object below the enemy (a point, no component needed).
    std::optional<std::string> MuzzleLink(const Node& node, const ObjectDesc& owner) {
        if (!node.Has("muzzle"))
            return std::nullopt;
        std::string path = Text(node, "muzzle");
        if (FindPath(owner, path) == nullptr)
            node["muzzle"].Fail("no such object below this one");
        return path;
    }

    // The loader and its material resolver are held by reference and must outlive the parser. The
    // functions that use a Parser keep it as a local for that reason.
    LevelContentLoader& _loader;
    const LevelContentLoader::MaterialResolver& _materials;
    PrefabLookup _prefabs;
    std::filesystem::path _folder;
    // Keyed by normalised path and private to this parser. Resolve makes a new Parser for each
    // prefab, so two prefabs that name the same file each load it.
    std::map<std::string, FeedbackPtr> _sequences;
    // The loot named by the component being parsed.
    ObjectDescPtr _loot;
    std::string _lootName;
};

// ---------------------------------------------------------------------------------------------
// Prefab files: every file of a folder is read before any prefab is parsed, so a prefab may name
// one defined later (as loot, or placed in its tree); each is parsed once, on first use.

struct PrefabSource {
    std::filesystem::path File;
    // Nodes of this file are made over both the text and the document, so the two are kept
    // together for as long as the reader lives.
    std::string Text;
    Json Doc;
};

// Reads one folder in three steps: it loads the files, lists their prefabs by name, then resolves
// the names in order. Resolving goes through a Parser whose lookup calls Resolve again for each
// prefab it meets. A reader is made for one call of Read, and its state is not reset after a
// failure.
class PrefabReader {
public:
    PrefabReader(LevelContentLoader& loader, const LevelContentLoader::MaterialResolver& materials,
                 std::map<std::string, ObjectDescPtr>& library)
        : _loader(loader), _materials(materials), _library(library) {}

    void Read(const std::filesystem::path& folder) {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        // If the folder cannot be opened, the iterator starts at its end, the body does not run,
        // and the test of ec after the loop reports it.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            // A pipe or device named *.json would be read without end.
            std::error_code kind;
            if (entry.path().extension() == ".json" && entry.is_regular_file(kind))
                files.push_back(entry.path());
        }
        if (ec)
            throw ContentError(folder.string(), "", "cannot list the prefab folder");
        // A directory is listed in no particular order. Sorting makes a load repeatable: it
        // settles which of two equal names is reported, and which colour a material ends with when
        // two files set it, namely that of the later path.
        std::sort(files.begin(), files.end());

        for (const auto& file : files) {
            auto source = std::make_unique<PrefabSource>();
            source->File = file;
            source->Text = engine::content::ReadFile(file);
            source->Doc = engine::content::ParseText(source->Text, file.string());
            _sources.push_back(std::move(source));
        }
        std::vector<std::string> order;
        for (const auto& source : _sources) {
            const Node root(source->Doc, source->File.string(), "", source->Text);
            AllowOnly(root, {"materials", "prefabs"});
            if (root.Has("materials"))
                ReadMaterials(root["materials"].RequireArray());
            if (!root.Has("prefabs"))
                continue;
            const Node list = root["prefabs"].RequireArray();
            for (std::size_t i = 0; i < list.Size(); ++i) {
                const std::string name = Name(list[i].RequireObject(), "name");
                // The library already holds the prefabs of folders read earlier, so a name taken
                // there is refused just like one repeated in this folder. When the name is pending
                // already, emplace adds nothing and its second result is false.
                if (_library.count(name) != 0 ||
                    !_pending.emplace(name, Pending{source.get(), list[i]}).second)
                    list[i]["name"].Fail("the prefab name is used twice");
                // The map of pending prefabs is sorted by name, so this list keeps the order in
                // which the files define them.
                order.push_back(name);
            }
        }
        // A prefab that was parsed early because another one named it comes straight back from the
        // library.
        for (const std::string& name : order)
            Resolve(name);
    }

private:
    // Source is a plain pointer to an object owned by _sources. It stays valid while that vector
    // grows, because the vector holds unique_ptrs and not the sources themselves.
    struct Pending {
        const PrefabSource* Source;
        Node At;
    };

    void ReadMaterials(const Node& list) {
        for (std::size_t i = 0; i < list.Size(); ++i) {
            const Node m = list[i];
            AllowOnly(m, {"name", "color"});
            engine::MaterialPtr material = _materials(Name(m, "name"));
            if (material == nullptr)
                m["name"].Fail("unknown material");
            // Works through the pointer that the resolver gave, so whoever shares this material
            // gets the colour too. An entry without a color sets white; it does not leave the
            // material as it was.
            material->SetColor(engine::content::Colour(m, "color", glm::vec4(1.0f)));
        }
    }

    // Returns a finished prefab, or first parses it along with the prefabs it names. The place
    // that asked is null when Read calls: its names are all listed by then and nothing is in
    // progress, so neither of the failures below can be reached without a place to report.
    ObjectDescPtr Resolve(const std::string& name, const Node* at = nullptr) {
        if (auto done = _library.find(name); done != _library.end())
            return done->second;
        const auto it = _pending.find(name);
        if (it == _pending.end())
            at->Fail("unknown prefab");
        // If A places B and B places A, resolving A marks A and then B, and the request for A
        // inside B finds the mark and fails there. Loot uses the same lookup, so a prefab that
        // names itself as its loot is refused too.
        if (!_inProgress.insert(name).second)
            at->Fail("the prefab contains itself");
        const Pending pending = it->second;
        // The lambda makes the lookup recursive and passes on the place that asked. Sequence files
        // are relative to the folder of the file that defines the prefab, whichever prefab asked
        // for it.
        Parser parser(
            _loader, _materials,
            [this](const Node& where, const std::string& other) { return Resolve(other, &where); },
            pending.Source->File.parent_path());
        auto desc = std::make_shared<const ObjectDesc>(parser.ParseObject(pending.At, {}));
        _inProgress.erase(name);
        // Stored only when the whole parse has succeeded, so what the library holds is complete.
        _library.emplace(name, desc);
        return desc;
    }

    LevelContentLoader& _loader;
    const LevelContentLoader::MaterialResolver& _materials;
    std::map<std::string, ObjectDescPtr>& _library;
    std::vector<std::unique_ptr<PrefabSource>> _sources;
    std::map<std::string, Pending> _pending;
    std::set<std::string> _inProgress;
};

// ---------------------------------------------------------------------------------------------
// Level entries.

LevelDataPtr ParseEntry(const Node& node,
                        const std::map<std::string, LevelChunkTemplatePtr>& byName,
                        const LevelChunkSet* chunkSet) {
    node.RequireObject();
    const std::string type = Text(node, "type", std::string("Fixed"));
    auto entry = std::make_shared<LevelData>();
    if (type == "Fixed") {
        AllowOnly(node, {"type", "chunks"});
        const Node list = node["chunks"].RequireArray();
        if (list.Size() == 0)
            list.Fail("a Fixed entry needs at least one chunk");
        std::vector<LevelChunkTemplatePtr> chunks;
        for (std::size_t i = 0; i < list.Size(); ++i) {
            const std::string name = list[i].AsString();
            // The map holds the chunks of the level list and those of the chunk set, so a Fixed
            // entry may use either. Naming a chunk twice is allowed and repeats the same shared
            // template.
            const auto it = byName.find(name);
            if (it == byName.end())
                list[i].Fail("unknown chunk");
            chunks.push_back(it->second);
        }
        // Progress is measured against the first chunk's end tile.
        const float endZ = chunks.front()->EndTilePosition().z;
        // This z includes the template's own placement. A first chunk placed at z -50 with its end
        // tile 30 further on ends at -20 and is refused, although its length of 30 is valid. An
        // end at exactly 0 fails as well.
        if (!(endZ > 0.0f)) {
            list[0].Fail("the end tile of the first chunk must lie at a positive z (it lies at " +
                         engine::content::ShowNumber(endZ) + ")");
        }
        entry->SetLevelType(LevelType::Fixed);
        entry->Init(std::move(chunks));
        return entry;
    }
    if (type != "Random")
        node["type"].Fail("expected \"Fixed\" or \"Random\"");

    AllowOnly(node, {"type", "levelCount", "chunkCount", "difficulties"});
    // A chunk set that is there has at least one chunk, because ParseChunkSet refuses an empty
    // one. Whether it has chunks of the wanted difficulties is checked further down.
    if (chunkSet == nullptr)
        node.Fail("a Random entry needs a chunk set, and the level list names none (\"chunkSet\")");
    entry->SetLevelType(LevelType::Random);
    entry->SetLevelCount(AtLeast(node, "levelCount", std::nullopt, 1));

    // When this is left out the entry keeps the count it was created with. [3, 3] is a valid
    // range, [0, 3] is refused at its first number and [3, 2] at its second.
    if (node.Has("chunkCount")) {
        const Node range = node["chunkCount"].RequireArray();
        if (range.Size() != 2)
            range.Fail("expected [min, max]");
        const LevelChunkCount count{range[0].AsInt(), range[1].AsInt()};
        if (count.Min < 1)
            range[0].Fail("must be 1 or more");
        if (count.Max < count.Min)
            range[1].Fail("must be at least the minimum " + std::to_string(count.Min));
        entry->SetChunkCount(count);
    }

    // Uses the entry's own search for chunks, so this check cannot drift apart from the way the
    // entry matches them.
    const auto hasDifficulty = [&](int difficulty) {
        return !entry->GetAllChunksForDifficulty(*chunkSet, difficulty).empty();
    };
    if (node.Has("difficulties")) {
        const Node list = node["difficulties"].RequireArray();
        if (list.Size() == 0)
            list.Fail("a Random entry needs at least one difficulty");
        std::vector<LevelDifficulty> difficulties;
        for (std::size_t i = 0; i < list.Size(); ++i) {
            const Node d = list[i];
            AllowOnly(d, {"difficulty", "weight"});
            const LevelDifficulty value{d["difficulty"].AsInt(),
                                        AtLeast(d, "weight", std::nullopt, 0)};
            // A difficulty must have a matching chunk even when its weight is 0, a value that the
            // line above accepts.
            if (!hasDifficulty(value.Difficulty)) {
                d["difficulty"].Fail("the chunk set has no chunk of difficulty " +
                                     std::to_string(value.Difficulty));
            }
            difficulties.push_back(value);
        }
        entry->SetLevelDifficulties(std::move(difficulties));
    } else if (!hasDifficulty(0)) {
        node.Fail("the chunk set has no chunk of difficulty 0 (the default difficulty)");
    }
    return entry;
}

// Reads the chunk set with the parser and the name map of the level list. The tests on the file
// each report their own cause, at the member that names it and before anything is read. The folder
// test comes first, since a folder would otherwise be reported as no regular file.
std::shared_ptr<LevelChunkSet> ParseChunkSet(Parser& parser, const Node& root,
                                             const std::filesystem::path& levelsFile,
                                             std::map<std::string, LevelChunkTemplatePtr>& byName) {
    const Node member = root["chunkSet"];
    const std::filesystem::path file = Beside(member, levelsFile.parent_path());
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        member.Fail("names a folder, not a chunk set file");
    if (!std::filesystem::exists(file, ec))
        member.Fail("no such chunk set file");
    // A device or a pipe would be read without end.
    if (!std::filesystem::is_regular_file(file, ec))
        member.Fail("names no regular file");
    const std::string text = engine::content::ReadFile(file);
    const nlohmann::ordered_json doc = engine::content::ParseText(text, file.string());
    // The node works on the text and the document above it, which live until this function
    // returns. The templates keep values of their own and do not need them afterwards.
    const Node setRoot(doc, file.string(), "", text);
    AllowOnly(setRoot, {"chunks"});
    const Node list = setRoot["chunks"].RequireArray();
    if (list.Size() == 0)
        list.Fail("a chunk set needs at least one chunk");
    return std::make_shared<LevelChunkSet>(parser.ParseChunkList(list, byName));
}

// Makes a new table on each call, so loaders created without a resolver do not share their
// materials.
LevelContentLoader::MaterialResolver PlainMaterials() {
    return engine::MaterialTable::Resolver(std::make_shared<engine::MaterialTable>());
}

}  // namespace level_content

using namespace level_content;

// The prefabs by name, with the folders they came from. Both change together: LoadPrefabs adds to
// the two and LoadLevelDataSet puts the two back, so a folder does not count as read when its
// prefabs have been taken out.
struct LevelContentLoader::PrefabStore {
    std::map<std::string, ObjectDescPtr> Descs;
    /// Folders read, so that naming one again adds nothing twice.
    std::set<std::filesystem::path> Folders;
};

LevelContentLoader::LevelContentLoader() : LevelContentLoader(PlainMaterials()) {}

// An empty resolver is replaced here, so the parsers can call it without testing it.
LevelContentLoader::LevelContentLoader(MaterialResolver materials)
    : _materials(materials ? std::move(materials) : PlainMaterials()),
      _prefabStore(std::make_shared<PrefabStore>()) {}

LevelContentLoader::~LevelContentLoader() = default;

engine::MeshPtr LevelContentLoader::BuiltInMesh(const std::string& name) {
    return _meshes.Get(name);
}

// The returned lookup holds the store and not the loader, and searches it anew on each call, so it
// also finds prefabs loaded after it was made. Unlike the lookup in PrefabReader it does not parse
// anything.
PrefabLookup LevelContentLoader::Library() const {
    return [store = _prefabStore](const Node& at, const std::string& name) {
        const auto it = store->Descs.find(name);
        if (it == store->Descs.end())
            at.Fail("unknown prefab");
        return it->second;
    };
}

void LevelContentLoader::LoadPrefabs(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        throw ContentError(folder.string(), "", "no such prefab folder");
    // Brings different spellings of a folder to one form. Without this, naming prefabs and then
    // prefabs/../prefabs would read the folder twice, and the second read would fail because its
    // names are already taken.
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, ec);
    if (_prefabStore->Folders.count(canonical) != 0)
        return;
    // A bad file leaves the library as it was.
    std::map<std::string, ObjectDescPtr> library = _prefabStore->Descs;
    // The reader fills the copy, which starts with the prefabs of earlier folders so that the new
    // ones can refer to them.
    PrefabReader(*this, _materials, library).Read(folder);
    _prefabStore->Descs = std::move(library);
    _prefabStore->Folders.insert(canonical);
}

// Wraps the stored description anew on each call and shares it, so the result stays usable if the
// library changes later. An unknown name gives nullopt here, whereas the lookup above fails.
std::optional<engine::Prefab> LevelContentLoader::FindPrefab(const std::string& name) const {
    const auto it = _prefabStore->Descs.find(name);
    if (it == _prefabStore->Descs.end())
        return std::nullopt;
    return MakePrefab(it->second);
}

// The names come out sorted, in the order of the map, and not in the order of loading.
std::vector<std::string> LevelContentLoader::PrefabNames() const {
    std::vector<std::string> names;
    for (const auto& [name, desc] : _prefabStore->Descs)
        names.push_back(name);
    return names;
}

std::shared_ptr<const LevelDataSet> LevelContentLoader::LoadLevelDataSet(
    const std::filesystem::path& levelsFile) {
    // A refused level list takes back the prefabs it brought.
    const PrefabStore before = *_prefabStore;
    // LoadPrefabs undoes its own failures; this covers what comes after it, such as a bad chunk or
    // entry once the prefabs are already in the store. The folders go back too, so another attempt
    // reads them again.
    try {
        return ReadLevelDataSet(levelsFile);
    } catch (...) {
        *_prefabStore = before;
        throw;
    }
}

// The order follows what each part needs: prefabs first, then the chunks that place them and the
// chunk set, and last the entries, which name chunks. The first three members may be left out,
// while a list of levels with at least one entry is required.
std::shared_ptr<const LevelDataSet> LevelContentLoader::ReadLevelDataSet(
    const std::filesystem::path& levelsFile) {
    const std::string text = engine::content::ReadFile(levelsFile);
    const nlohmann::ordered_json doc = engine::content::ParseText(text, levelsFile.string());
    const Node root(doc, levelsFile.string(), "", text);
    AllowOnly(root, {"prefabs", "chunks", "chunkSet", "levels"});

    if (root.Has("prefabs")) {
        const Node member = root["prefabs"];
        const std::filesystem::path folder = Beside(member, levelsFile.parent_path());
        std::error_code ec;
        // LoadPrefabs makes the same test, but here the error can point at the member of the level
        // list that names the folder.
        if (!std::filesystem::is_directory(folder, ec))
            member.Fail("no such prefab folder");
        LoadPrefabs(folder);
    }

    Parser parser(*this, _materials, Library(), levelsFile.parent_path());
    // Filled by both calls below, so a chunk of the level list and one of the chunk set cannot
    // have the same name.
    std::map<std::string, LevelChunkTemplatePtr> byName;
    if (root.Has("chunks"))
        parser.ParseChunkList(root["chunks"], byName);
    std::shared_ptr<LevelChunkSet> chunkSet;
    if (root.Has("chunkSet"))
        chunkSet = ParseChunkSet(parser, root, levelsFile, byName);

    const Node list = root["levels"].RequireArray();
    if (list.Size() == 0)
        list.Fail("the level list has no entries");
    std::vector<LevelDataPtr> entries;
    for (std::size_t i = 0; i < list.Size(); ++i)
        entries.push_back(ParseEntry(list[i], byName, chunkSet.get()));
    // The chunk set was only lent to the entries for their checks; the finished set of levels
    // takes it over. It is null when the level list names none.
    return std::make_shared<const LevelDataSet>(std::move(entries), std::move(chunkSet));
}

// Reads a file of chunks on its own. The file cannot name a prefab folder, so prefabs that it
// places must have been loaded before. Names have to be unique within this one file, because the
// map lives for this call only. An empty list is accepted, unlike in a chunk set.
std::vector<LevelChunkTemplatePtr> LevelContentLoader::LoadChunkFile(
    const std::filesystem::path& chunkFile) {
    const std::string text = engine::content::ReadFile(chunkFile);
    const nlohmann::ordered_json doc = engine::content::ParseText(text, chunkFile.string());
    const Node root(doc, chunkFile.string(), "", text);
    AllowOnly(root, {"chunks"});
    Parser parser(*this, _materials, Library(), chunkFile.parent_path());
    std::map<std::string, LevelChunkTemplatePtr> byName;
    return parser.ParseChunkList(root["chunks"], byName);
}
