/*
 * Turns the themes file into checked data and then into scene objects. LoadFile validates the
 * whole file, resolves each piece's material to a pointer, and touches the shared material table
 * only after the last check, so a file that fails validation adds nothing to it. CheckAgainst
 * compares the loaded tags with the ambiance preset and changes neither. BuildChildren repeats no
 * checks: it relies on the positive period, known mesh names and bounded object count that
 * LoadFile has established.
 */
#include "ambiance/AmbianceThemes.h"

#include <cmath>
#include <utility>

#include "ambiance/Ambiance.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/json/Content.h"
#include "platform/render/MaterialTable.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/Renderer.h"
#include "template/AmbientPreset.h"

namespace {

using engine::content::AllowOnly;
using engine::content::ContentError;
using engine::content::Json;
using engine::content::Node;

bool KnownMesh(const std::string& name) {
    for (const std::string& known : engine::PrimitiveMeshes::Names()) {
        if (known == name)
            return true;
    }
    return false;
}

glm::vec3 PositiveScale(const Node& object) {
    const glm::vec3 scale = engine::content::Vec3(object, "scale", glm::vec3(1.0f));
    // The test is a negated "all positive", so a NaN fails as well as zero or a negative value. A
    // scale left out becomes 1 on each axis and passes.
    if (!(scale.x > 0.0f && scale.y > 0.0f && scale.z > 0.0f))
        object["scale"].Fail("each value must be positive");
    return scale;
}

}  // namespace

AmbianceThemes AmbianceThemes::LoadFile(const std::filesystem::path& file,
                                        engine::MaterialTable& table) {
    const std::string text = engine::content::ReadFile(file);
    const Json json = engine::content::ParseText(text, file.string());
    const Node root = Node(json, file.string(), "", text).RequireObject();
    AllowOnly(root,
              {"levelsPerAmbiance", "fog", "period", "behind", "ahead", "materials", "themes"});
    AmbianceThemes out;
    out.File = file;
    out.LevelsPerAmbiance = engine::content::Integer(root, "levelsPerAmbiance", 3, 0, 1000000);
    if (root.Has("fog")) {
        const Node fog = root["fog"].RequireObject();
        AllowOnly(fog, {"enabled", "start", "end"});
        out.Fog = engine::content::Bool(fog, "enabled", true);
        out.FogStart = engine::content::Number(fog, "start", 30.0f, 0.0f, 100000.0f);
        out.FogEnd = engine::content::Number(fog, "end", 90.0f, 0.0f, 100000.0f);
        // Equal distances are refused too. A value left out takes its default first, so a start of
        // 95 with no end is compared with 90 and does not pass.
        if (!(out.FogEnd > out.FogStart))
            fog["end"].Fail("must be beyond start");
    }
    // The lower bound of 0.5 keeps the period above zero: it is a divisor both below and in
    // BuildChildren.
    out.Period = engine::content::Number(root, "period", 12.0f, 0.5f, 10000.0f);
    out.Behind = engine::content::Number(root, "behind", 24.0f, 0.0f, 100000.0f);
    out.Ahead = engine::content::Number(root, "ahead", 120.0f, 0.0f, 100000.0f);

    // Build the materials aside and add them only once the whole file is good.
    std::vector<engine::MaterialPtr> made;
    if (root.Has("materials")) {
        const Node list = root["materials"].RequireArray();
        for (std::size_t i = 0; i < list.Size(); ++i) {
            const Node m = list[i].RequireObject();
            AllowOnly(m, {"name", "color"});
            const std::string name = engine::content::Name(m, "name");
            // Both places must be searched, because materials made from this file are not in the
            // table yet. Without the second search, two entries of the same name in one file would
            // go unnoticed until they were added.
            bool twice = table.Find(name) != nullptr;
            for (const auto& earlier : made)
                twice = twice || earlier->Name() == name;
            if (twice)
                m["name"].Fail("a material of this name is already defined");
            auto material =
                std::make_shared<engine::Material>(name, engine::MaterialTable::StandardShader());
            material->SetColor(engine::content::Colour(m, "color", std::nullopt));
            made.push_back(std::move(material));
        }
    }
    // Looks a piece's material up among this file's own materials first, then in the table. The
    // order cannot change the result, since the check above keeps a name from being in both.
    const auto resolve = [&](const Node& piece) {
        const std::string name = engine::content::Name(piece, "material");
        for (const auto& m : made) {
            if (m->Name() == name)
                return m;
        }
        engine::MaterialPtr material = table.Find(name);
        if (material == nullptr)
            piece["material"].Fail("unknown material");
        return material;
    };

    const Node themes = root["themes"].RequireArray();
    // The manager picks a child at every level load: without one the first load would fail.
    if (themes.Size() == 0)
        themes.Fail("needs at least one theme");
    for (std::size_t t = 0; t < themes.Size(); ++t) {
        const Node theme = themes[t].RequireObject();
        AllowOnly(theme, {"tag", "scenery"});
        // This reference stays valid for the rest of the pass because nothing else is appended to
        // the themes until the next one.
        AmbianceTheme& entry = out.Themes.emplace_back();
        entry.Tag = engine::content::Name(theme, "tag");
        // Kept as text because CheckAgainst runs on the finished data, when the parsed nodes are
        // gone.
        entry.TagPosition = theme["tag"].Position();
        const std::size_t count = theme.Has("scenery") ? theme["scenery"].RequireArray().Size() : 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Node piece = theme["scenery"][i].RequireObject();
            AllowOnly(piece, {"name", "mesh", "material", "position", "rotation", "scale"});
            SceneryPiece p;
            p.Name = engine::content::Name(piece, "name");
            p.Mesh = engine::content::String(piece, "mesh", std::string("Cube"));
            if (!KnownMesh(p.Mesh))
                piece["mesh"].Fail("unknown mesh (" + engine::PrimitiveMeshes::NameList() + ")");
            p.Material = resolve(piece);
            p.Position = engine::content::Vec3(piece, "position", glm::vec3(0.0f));
            // The upper end is excluded because copies meet there: with a period of 12, z 12 in
            // one copy is the same place as z 0 in the next.
            if (p.Position.z < 0.0f || p.Position.z >= out.Period)
                piece["position"].Fail("z must lie within one period (0 to below period)");
            p.Rotation = engine::content::Vec3(piece, "rotation", glm::vec3(0.0f));
            p.Scale = PositiveScale(piece);
            entry.Scenery.push_back(std::move(p));
        }
    }
    // Every piece is copied once per period from behind to ahead, all at load.
    const double periods =
        std::ceil(out.Behind / out.Period) + std::ceil(out.Ahead / out.Period) + 1.0;
    // The default distances give 2 + 10 + 1 = 13 copies of each piece, the extra one standing at
    // the holder itself. This count must match the loop in BuildChildren.
    double objects = 0.0;
    for (const AmbianceTheme& theme : out.Themes)
        objects += periods * static_cast<double>(theme.Scenery.size());
    // Exactly the maximum still passes. At 13 copies, 1538 pieces make 19994 objects and fit,
    // while 1539 make 20007 and do not.
    if (objects > MaxSceneryObjects) {
        root.Fail("lays out " + std::to_string(static_cast<long long>(objects)) +
                  " scenery objects, more than " +
                  std::to_string(static_cast<int>(MaxSceneryObjects)) +
                  " (a longer period or a shorter behind and ahead lays fewer)");
    }
    // Pieces hold their own shared pointers to these materials, so moving the list's pointers away
    // leaves them intact.
    for (auto& m : made)
        table.Add(std::move(m));
    return out;
}

void AmbianceThemes::CheckAgainst(const KOZ::PrototypeTemplate::AmbientPreset& preset,
                                  const std::filesystem::path& presetFile) const {
    for (std::size_t t = 0; t < Themes.size(); ++t) {
        if (preset.GetAmbient(Themes[t].Tag) == nullptr) {
            throw ContentError(File.string(), "themes[" + std::to_string(t) + "].tag",
                               "no ambiance of " + presetFile.filename().string() + " has this tag",
                               Themes[t].TagPosition);
        }
    }
    // Spare themes are allowed: 3 ambiances pass against 4 themes, but 4 against 3 do not.
    if (static_cast<std::size_t>(preset.AmbientCount()) > Themes.size()) {
        throw ContentError(presetFile.string(), "ambiances",
                           "holds " + std::to_string(preset.AmbientCount()) +
                               " ambiances, more than the " + std::to_string(Themes.size()) +
                               " themes of " + File.filename().string());
    }
}

void AmbianceThemes::BuildChildren(engine::Scene& scene, engine::Transform& manager) const {
    engine::PrimitiveMeshes meshes;
    // Both ends round outward to whole periods, so the distances asked for are covered at least: a
    // Behind of 25 with a period of 12 starts at copy -3, 36 units back.
    const int first = -static_cast<int>(std::ceil(Behind / Period));
    const int last = static_cast<int>(std::ceil(Ahead / Period));
    for (const AmbianceTheme& theme : Themes) {
        engine::GameObject& child = scene.CreateGameObject(theme.Tag, &manager);
        child.AddComponent<Ambiance>().AmbianceTag = theme.Tag;
        engine::Transform& holder = child.GetTransform();
        // The count includes copy 0, hence the + 1: from -2 to 10 there are 13 copies.
        holder.ReserveChildren(theme.Scenery.size() * static_cast<std::size_t>(last - first + 1));
        for (int k = first; k <= last; ++k) {
            for (const SceneryPiece& piece : theme.Scenery) {
                engine::GameObject& object = scene.CreateGameObject(piece.Name, &holder);
                engine::Transform& t = object.GetTransform();
                // The offset is local, so the whole row moves with the holder. Copies sit exactly
                // one period apart, so when the holder jumps by a period each copy lands where its
                // neighbour stood.
                t.SetLocalPosition(piece.Position + glm::vec3(0.0f, 0.0f, Period * k));
                t.SetLocalEulerAngles(piece.Rotation);
                t.SetLocalScale(piece.Scale);
                object.AddComponent<engine::MeshFilter>().SetMesh(meshes.Get(piece.Mesh));
                // All copies of a piece, and other pieces naming the same material, share one
                // material object, so a change to it shows on all of them.
                object.AddComponent<engine::MeshRenderer>().SetSharedMaterial(piece.Material);
            }
        }
    }
}
