#include "level/LevelContentLoader.h"

#include "platform/render/PrimitiveMeshes.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

#include "level/LevelChunk.h"
#include "level/LevelGround.h"
#include "level/LevelTile.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/json/Content.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"

using engine::content::ContentError;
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

namespace {

// ---------------------------------------------------------------------------------------------
// Checked reading: the shared field checks, and two of the level format's own.

using engine::content::AllowOnly;
using engine::content::Name;

std::string Text(const Node& object, const std::string& key,
                 std::optional<std::string> fallback = std::nullopt) {
    return engine::content::String(object, key, std::move(fallback));
}

glm::vec3 Vec3(const Node& object, const std::string& key, glm::vec3 fallback) {
    return engine::content::Vec3(object, key, fallback);
}

glm::vec3 PositiveVec3(const Node& object, const std::string& key, glm::vec3 fallback) {
    const glm::vec3 v = Vec3(object, key, fallback);
    if (!(v.x > 0.0f && v.y > 0.0f && v.z > 0.0f))
        object[key].Fail("every length must be positive");
    return v;
}

bool Flag(const Node& object, const std::string& key, bool fallback) {
    return engine::content::Bool(object, key, fallback);
}

int AtLeast(const Node& object, const std::string& key, std::optional<int> fallback, int min) {
    if (!object.Has(key) && fallback)
        return *fallback;
    const Node node = object[key];
    const int value = node.AsInt();
    if (value < min)
        node.Fail("must be " + std::to_string(min) + " or more");
    return value;
}

// ---------------------------------------------------------------------------------------------
// Chunk templates as authored: an object tree whose references are paths to descendants.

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
struct MeshRendererDesc {
    engine::MaterialPtr Material;
    engine::MeshPtr Mesh;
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
using ComponentDesc = std::variant<BoxColliderDesc, SphereColliderDesc, MeshRendererDesc,
                                   LevelGroundDesc, StartTileDesc, EndTileDesc>;

struct ObjectDesc {
    std::string Name;
    std::string Tag;
    bool Active = true;
    glm::vec3 Position{0.0f};
    glm::vec3 Rotation{0.0f};  ///< Euler degrees
    glm::vec3 Scale{1.0f};
    std::vector<ComponentDesc> Components;
    std::vector<ObjectDesc> Children;

    template <typename T>
    bool HasComponent() const {
        return std::any_of(Components.begin(), Components.end(),
                           [](const ComponentDesc& c) { return std::holds_alternative<T>(c); });
    }
};

// As Transform::Find: names separated by '/', first match among children; "" is the object.
const ObjectDesc* FindPath(const ObjectDesc& from, std::string_view path) {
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

engine::Transform* ResolvePath(engine::GameObject& from, const std::string& path) {
    return path.empty() ? &from.GetTransform() : from.GetTransform().Find(path);
}

glm::mat4 LocalMatrix(const ObjectDesc& object) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), object.Position);
    m *= glm::mat4_cast(engine::EulerToQuat(object.Rotation));
    return glm::scale(m, object.Scale);
}

// The world position of the first object holding a T, depth first, own components first (the
// order of GetComponentInChildren), as the template stands at its own placement.
template <typename T>
std::optional<glm::vec3> FirstPositionOf(const ObjectDesc& object, const glm::mat4& parent) {
    const glm::mat4 world = parent * LocalMatrix(object);
    if (object.HasComponent<T>())
        return glm::vec3(world[3]);
    for (const ObjectDesc& child : object.Children) {
        if (auto found = FirstPositionOf<T>(child, world))
            return found;
    }
    return std::nullopt;
}

// Builds one object's components and children; references wait until the tree exists.
struct PendingLink {
    engine::GameObject* Owner;
    engine::Component* Component;
    const std::string* Path;
};

void BuildObject(engine::GameObject& object, const ObjectDesc& desc,
                 std::vector<PendingLink>& links) {
    object.SetTag(desc.Tag);
    for (const ComponentDesc& component : desc.Components) {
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
                    object.AddComponent<engine::MeshFilter>().SetMesh(c.Mesh);
                    object.AddComponent<engine::MeshRenderer>().SetSharedMaterial(c.Material);
                } else if constexpr (std::is_same_v<C, LevelGroundDesc>) {
                    auto& ground = object.AddComponent<LevelGround>();
                    ground.SetTilingFactor(c.TilingFactor);
                    links.push_back({&object, &ground, &c.Arrows});
                } else if constexpr (std::is_same_v<C, StartTileDesc>) {
                    links.push_back({&object, &object.AddComponent<LevelStartTile>(), &c.Point});
                } else {
                    links.push_back({&object, &object.AddComponent<LevelEndTile>(), &c.Point});
                }
            },
            component);
    }
    for (const ObjectDesc& childDesc : desc.Children) {
        engine::GameObject& child =
            object.GetScene().CreateGameObject(childDesc.Name, &object.GetTransform());
        engine::Transform& t = child.GetTransform();
        t.SetLocalPosition(childDesc.Position);
        t.SetLocalEulerAngles(childDesc.Rotation);
        t.SetLocalScale(childDesc.Scale);
        BuildObject(child, childDesc, links);
        if (!childDesc.Active)
            child.SetActive(false);
    }
}

void ResolveLinks(const std::vector<PendingLink>& links) {
    for (const PendingLink& link : links) {
        engine::Transform* target = ResolvePath(*link.Owner, *link.Path);
        if (auto* ground = dynamic_cast<LevelGround*>(link.Component)) {
            ground->SetArrowsRenderer(target->GetGameObject().GetComponent<engine::Renderer>());
        } else if (auto* start = dynamic_cast<LevelStartTile*>(link.Component)) {
            start->SetStartPoint(target);
        } else if (auto* end = dynamic_cast<LevelEndTile*>(link.Component)) {
            end->SetEndPoint(target);
        }
    }
}

LevelChunkTemplatePtr MakeTemplate(std::shared_ptr<const ObjectDesc> root, int difficulty,
                                   glm::vec3 endTilePosition) {
    engine::Placement placement;
    placement.Position = root->Position;
    placement.Rotation = engine::EulerToQuat(root->Rotation);
    placement.Scale = root->Scale;
    std::string name = root->Name;
    engine::Prefab prefab(
        std::move(name),
        [root, difficulty](engine::GameObject& object) {
            std::vector<PendingLink> links;
            BuildObject(object, *root, links);
            ResolveLinks(links);
            auto& chunk = object.AddComponent<LevelChunk>();
            chunk.SetDifficulty(difficulty);
            chunk.Reset();
            if (!root->Active)
                object.SetActive(false);
        },
        placement);
    return std::make_shared<const LevelChunkTemplate>(std::move(prefab), difficulty,
                                                      endTilePosition);
}

// ---------------------------------------------------------------------------------------------
// Parsing.

class Parser {
public:
    Parser(LevelContentLoader& loader, const LevelContentLoader::MaterialResolver& materials)
        : _loader(loader), _materials(materials) {}

    ObjectDesc ParseObject(const Node& node, std::initializer_list<std::string_view> extraKeys) {
        std::vector<std::string_view> keys = {"name",     "tag",   "active",     "position",
                                              "rotation", "scale", "components", "children"};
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
            for (std::size_t i = 0; i < children.Size(); ++i)
                object.Children.push_back(ParseObject(children[i], {}));
        }
        if (node.Has("components")) {
            const Node components = node["components"].RequireArray();
            for (std::size_t i = 0; i < components.Size(); ++i)
                object.Components.push_back(ParseComponent(components[i], object));
        }
        return object;
    }

    LevelChunkTemplatePtr ParseChunk(const Node& node) {
        auto root = std::make_shared<ObjectDesc>(ParseObject(node, {"difficulty"}));
        const int difficulty = node.Has("difficulty") ? node["difficulty"].AsInt() : 0;
        const glm::mat4 identity(1.0f);
        const auto start = FirstPositionOf<StartTileDesc>(*root, identity);
        if (!start)
            node.Fail("the chunk has no LevelStartTile");
        const auto end = FirstPositionOf<EndTileDesc>(*root, identity);
        if (!end)
            node.Fail("the chunk has no LevelEndTile");
        // The length runs along the chunk's own z, whatever the template's placement.
        const glm::mat4 toRoot = glm::inverse(LocalMatrix(*root));
        const float startZ = (toRoot * glm::vec4(*start, 1.0f)).z;
        const float endZ = (toRoot * glm::vec4(*end, 1.0f)).z;
        if (!(endZ > startZ)) {
            node.Fail("the chunk's length must be positive: its end tile (z " +
                      engine::content::ShowNumber(endZ) + ") must lie beyond its start tile (z " +
                      engine::content::ShowNumber(startZ) + ")");
        }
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
            if (!byName.emplace(chunk->Name(), chunk).second)
                list[i]["name"].Fail("the chunk name is used twice");
            chunks.push_back(std::move(chunk));
        }
        return chunks;
    }

private:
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
            if (!(radius > 0.0f))
                node["radius"].Fail("must be positive");
            return SphereColliderDesc{Vec3(node, "center", glm::vec3(0.0f)), radius,
                                      Flag(node, "trigger", false)};
        }
        if (type == "MeshRenderer") {
            AllowOnly(node, {"type", "material", "mesh"});
            const std::string materialName = Name(node, "material");
            engine::MaterialPtr material = _materials(materialName);
            if (material == nullptr)
                node["material"].Fail("unknown material");
            const std::string meshName = Text(node, "mesh", std::string("Cube"));
            engine::MeshPtr mesh = _loader.BuiltInMesh(meshName);
            if (mesh == nullptr)
                node["mesh"].Fail("unknown mesh (" + engine::PrimitiveMeshes::NameList() + ")");
            return MeshRendererDesc{std::move(material), std::move(mesh)};
        }
        if (type == "LevelGround") {
            AllowOnly(node, {"type", "arrows", "tilingFactor"});
            LevelGroundDesc ground{Text(node, "arrows", std::string()),
                                   node.Has("tilingFactor") ? node["tilingFactor"].AsFloat()
                                                            : LevelGround::DefaultTilingFactor};
            const ObjectDesc* target = FindPath(owner, ground.Arrows);
            const Node place = node.Has("arrows") ? node["arrows"] : node;
            if (target == nullptr)
                place.Fail("no such object below this one");
            if (!target->HasComponent<MeshRendererDesc>())
                place.Fail("the arrow strip has no MeshRenderer");
            return ground;
        }
        if (type == "LevelStartTile" || type == "LevelEndTile") {
            AllowOnly(node, {"type", "point"});
            std::string point = Text(node, "point", std::string());
            if (FindPath(owner, point) == nullptr)
                node["point"].Fail("no such object below this one");
            if (type == "LevelStartTile")
                return StartTileDesc{std::move(point)};
            return EndTileDesc{std::move(point)};
        }
        node["type"].Fail(
            "unknown component type (BoxCollider, SphereCollider, MeshRenderer, LevelGround, "
            "LevelStartTile, LevelEndTile)");
    }

    LevelContentLoader& _loader;
    const LevelContentLoader::MaterialResolver& _materials;
};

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
            const auto it = byName.find(name);
            if (it == byName.end())
                list[i].Fail("unknown chunk");
            chunks.push_back(it->second);
        }
        // Progress is measured against the first chunk's end tile.
        const float endZ = chunks.front()->EndTilePosition().z;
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
    if (chunkSet == nullptr)
        node.Fail("a Random entry needs a chunk set, and the level list names none (\"chunkSet\")");
    entry->SetLevelType(LevelType::Random);
    entry->SetLevelCount(AtLeast(node, "levelCount", std::nullopt, 1));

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

std::shared_ptr<LevelChunkSet> ParseChunkSet(Parser& parser, const Node& root,
                                             const std::filesystem::path& levelsFile,
                                             std::map<std::string, LevelChunkTemplatePtr>& byName) {
    const Node member = root["chunkSet"];
    const std::string relative = member.AsString();
    if (relative.empty())
        member.Fail("must not be empty");
    const std::filesystem::path file = levelsFile.parent_path() / relative;
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        member.Fail("names a folder, not a chunk set file");
    if (!std::filesystem::exists(file, ec))
        member.Fail("no such chunk set file");
    const std::string text = engine::content::ReadFile(file);
    const nlohmann::ordered_json doc = engine::content::ParseText(text, file.string());
    const Node setRoot(doc, file.string(), "", text);
    AllowOnly(setRoot, {"chunks"});
    const Node list = setRoot["chunks"].RequireArray();
    if (list.Size() == 0)
        list.Fail("a chunk set needs at least one chunk");
    return std::make_shared<LevelChunkSet>(parser.ParseChunkList(list, byName));
}

LevelContentLoader::MaterialResolver PlainMaterials() {
    auto shader = std::make_shared<const engine::Shader>(
        "Standard", std::vector<engine::ShaderProperty>{
                        engine::ShaderProperty::Color(engine::Material::ColorProperty),
                        engine::ShaderProperty::Texture(engine::Material::MainTextureProperty)});
    auto cache = std::make_shared<std::map<std::string, engine::MaterialPtr>>();
    return [shader, cache](const std::string& name) {
        engine::MaterialPtr& material = (*cache)[name];
        if (material == nullptr)
            material = std::make_shared<engine::Material>(name, shader);
        return material;
    };
}

}  // namespace

LevelContentLoader::LevelContentLoader() : LevelContentLoader(PlainMaterials()) {}

LevelContentLoader::LevelContentLoader(MaterialResolver materials)
    : _materials(materials ? std::move(materials) : PlainMaterials()) {}

engine::MeshPtr LevelContentLoader::BuiltInMesh(const std::string& name) {
    return _meshes.Get(name);
}

std::shared_ptr<const LevelDataSet> LevelContentLoader::LoadLevelDataSet(
    const std::filesystem::path& levelsFile) {
    const std::string text = engine::content::ReadFile(levelsFile);
    const nlohmann::ordered_json doc = engine::content::ParseText(text, levelsFile.string());
    const Node root(doc, levelsFile.string(), "", text);
    AllowOnly(root, {"chunks", "chunkSet", "levels"});

    Parser parser(*this, _materials);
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
    return std::make_shared<const LevelDataSet>(std::move(entries), std::move(chunkSet));
}

std::vector<LevelChunkTemplatePtr> LevelContentLoader::LoadChunkFile(
    const std::filesystem::path& chunkFile) {
    const std::string text = engine::content::ReadFile(chunkFile);
    const nlohmann::ordered_json doc = engine::content::ParseText(text, chunkFile.string());
    const Node root(doc, chunkFile.string(), "", text);
    AllowOnly(root, {"chunks"});
    Parser parser(*this, _materials);
    std::map<std::string, LevelChunkTemplatePtr> byName;
    return parser.ParseChunkList(root["chunks"], byName);
}
