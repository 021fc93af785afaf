/*
 * Converts ambiance presets between JSON text and AmbientPreset objects. On the way in, Load
 * parses the file and a Reader works through it section by section: driven materials first, then
 * skyboxes, ambiances and scene links, since the later sections refer to the earlier ones by
 * position or name. Problems are reported through Fail on the node at fault, so the message can
 * point at its place in the file. On the way out, ToText walks the preset and builds the same
 * sections with the Number, Vector, Records and Serialized helpers, and Save puts that text on
 * disk. The member names the writers use must stay in step with the AllowOnly lists in the Reader.
 */
#include "template/AmbientPresetFile.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/core/Files.h"
#include "platform/json/Content.h"
#include "platform/render/MaterialTable.h"

namespace KOZ::PrototypeTemplate {

namespace {

using engine::content::AllowOnly;
using engine::content::Excerpt;
using engine::content::Json;
using engine::content::Node;

glm::vec4 Vector4(const Node& owner, const std::string& key) {
    const Node value = owner[key];
    // The size is checked before the elements are indexed, so a list of three or five numbers is
    // refused as a whole rather than partly read.
    if (!value.IsArray() || value.Size() != 4)
        value.Fail("must be [x, y, z, w]");
    return {value[0].AsFloat(), value[1].AsFloat(), value[2].AsFloat(), value[3].AsFloat()};
}

/// An optional list member (absent reads as empty).
std::size_t ListSize(const Node& owner, const std::string& key) {
    // Only absence counts as empty: a member that is present but is not an array still fails in
    // RequireArray.
    if (!owner.Has(key))
        return 0;
    return owner[key].RequireArray().Size();
}

// The state of one Load call. Table and Textures are references to the caller's arguments, so a
// Reader must not outlive that call. Preset is the entry point and runs the other methods in the
// order they depend on each other.
struct Reader {
    const engine::MaterialTable& Table;
    const AmbientPresetFile::TextureLookup& Textures;
    // Filled by ReadSkyboxes before Ambient looks anything up. The materials are shared, so two
    // ambiances that name the same skybox get the same object, which is what lets ToText write it
    // once.
    std::map<std::string, engine::MaterialPtr, std::less<>> Skyboxes;

    engine::TexturePtr Texture(const Node& record) {
        const Node value = record["value"];
        // An explicit null is a valid value meaning no texture; it is handled before AsString,
        // which is for names only.
        if (value.Value().is_null())
            return nullptr;
        const std::string name = value.AsString();
        // Calling an empty std::function throws bad_function_call, so a missing lookup is turned
        // into nullptr and every name then fails as an unknown texture.
        engine::TexturePtr texture = Textures ? Textures(name) : nullptr;
        if (texture == nullptr)
            value.Fail("unknown texture");
        return texture;
    }

    // Reads a list of {name, value} records in file order. The callback receives the whole record
    // rather than its value, because the colour and vector readers look the member up by key
    // themselves.
    template <typename Record, typename ReadValue>
    std::vector<Record> Records(const Node& owner, const std::string& key, ReadValue read) {
        std::vector<Record> out;
        const std::size_t count = ListSize(owner, key);
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const Node record = owner[key][i].RequireObject();
            // Rejects members other than these two, so a misspelt key is reported instead of being
            // silently ignored.
            AllowOnly(record, {"name", "value"});
            out.emplace_back(engine::content::Name(record, "name"), read(record));
        }
        return out;
    }

    // Reads the capture of one driven material. The caller pairs captures with materials by
    // position, so the stored shader and asset names serve as a cross-check that the pair really
    // belongs together; index is used only in the messages.
    SerializedMaterial Serialized(const Node& node, const engine::Material& driven,
                                  std::size_t index) {
        AllowOnly(node, {"shader", "asset", "colors", "floats", "textures", "vectors"});
        std::string shader = engine::content::Name(node, "shader");
        std::string asset = engine::content::Name(node, "asset");
        // Property names are checked against the driven material's shader further down, so a
        // capture made for another shader has to stop here with a clearer message.
        if (shader != driven.GetShader().Name()) {
            node["shader"].Fail("is not the shader of materials[" + std::to_string(index) + "] (" +
                                Excerpt(driven.GetShader().Name()) + ")");
        }
        // Catches captures listed in a different order from the preset's materials: two materials
        // may share a shader, and then only the asset name tells them apart.
        if (asset != driven.Name()) {
            node["asset"].Fail("is not the name of materials[" + std::to_string(index) + "] (" +
                               Excerpt(driven.Name()) + ")");
        }
        auto colors = Records<MaterialColor>(node, "colors", [](const Node& r) {
            return engine::content::Colour(r, "value", std::nullopt);
        });
        auto floats = Records<MaterialFloat>(node, "floats",
                                             [](const Node& r) { return r["value"].AsFloat(); });
        auto textures =
            Records<MaterialTexture>(node, "textures", [&](const Node& r) { return Texture(r); });
        auto vectors = Records<MaterialVector>(node, "vectors",
                                               [](const Node& r) { return Vector4(r, "value"); });
        // Runs after the four lists are read, when each record is known to be an object with a
        // name. It works on the node rather than on the lists, so an error can point at the
        // record, and it must come before the lists are handed over as a finished capture.
        CheckProperties(node, driven);
        return SerializedMaterial(std::move(shader), std::move(asset), std::move(colors),
                                  std::move(floats), std::move(textures), std::move(vectors));
    }

    /// A capture holds every colour, float and vector property of its shader and every texture
    /// name of its material, under their own kinds: a misnamed or missing one would be written
    /// back as black, zero or no texture at each activation.
    static void CheckProperties(const Node& node, const engine::Material& driven) {
        const engine::Shader& shader = driven.GetShader();
        const std::vector<std::string>& textureNames = driven.GetTexturePropertyNames();
        // One row per property kind: Key is the list's member name in the file, What is the word
        // used in messages, and Type is the shader property type that names in that list must
        // have.
        struct Kind {
            const char* Key;
            const char* What;
            engine::ShaderPropertyType Type;
        };
        constexpr Kind kinds[] = {
            {"colors", "colour", engine::ShaderPropertyType::Color},
            {"floats", "float", engine::ShaderPropertyType::Float},
            {"vectors", "vector", engine::ShaderPropertyType::Vector},
            {"textures", "texture", engine::ShaderPropertyType::Texture},
        };
        // Each kind is checked in both directions: first that each recorded name is declared, then
        // that each declared name was recorded.
        for (const Kind& kind : kinds) {
            // Textures are compared with the material's own list of texture names; the other three
            // kinds are compared with the shader's properties.
            const bool textures = kind.Type == engine::ShaderPropertyType::Texture;
            const auto declared = [&](const std::string& name) {
                if (textures)
                    return std::find(textureNames.begin(), textureNames.end(), name) !=
                           textureNames.end();
                const engine::ShaderProperty* property = shader.FindProperty(name);
                // The type has to match as well as the name, so a float property listed under
                // "colors" is refused even though the shader does have a property of that name.
                return property != nullptr && property->Type == kind.Type;
            };
            // The names recorded for this kind only; it starts empty for each row, so a name under
            // "floats" cannot stand in for a missing colour.
            std::vector<std::string> seen;
            const std::size_t count = ListSize(node, kind.Key);
            for (std::size_t i = 0; i < count; ++i) {
                const Node record = node[kind.Key][i];
                const std::string name = record["name"].AsString();
                if (!declared(name)) {
                    record["name"].Fail(std::string("is not a ") + kind.What + " property of " +
                                        (textures ? "the material " + Excerpt(driven.Name())
                                                  : "the shader " + Excerpt(shader.Name())));
                }
                seen.push_back(name);
            }
            // Fails on the capture itself, not on a record, because an absent property has no
            // place of its own in the file.
            const auto missing = [&](const std::string& name) {
                if (std::find(seen.begin(), seen.end(), name) == seen.end()) {
                    node.Fail(std::string("lacks the ") + kind.What + " property " + Excerpt(name) +
                              " (a capture holds every one)");
                }
            };
            if (textures) {
                for (const std::string& name : textureNames)
                    missing(name);
            } else {
                for (const engine::ShaderProperty& property : shader.Properties()) {
                    // Properties of other types are passed over here and are dealt with in the row
                    // of their own kind. For a shader with two colours and one float, the "colors"
                    // row requires two names and the "floats" row one.
                    if (property.Type == kind.Type)
                        missing(property.Name);
                }
            }
        }
    }

    // Builds one material per skybox entry, all on the shared skybox shader, and registers it
    // under its name for Ambient to find.
    void ReadSkyboxes(const Node& root) {
        const std::size_t count = ListSize(root, "skyboxes");
        for (std::size_t i = 0; i < count; ++i) {
            const Node sky = root["skyboxes"][i].RequireObject();
            AllowOnly(sky, {"name", "top", "horizon", "bottom"});
            std::string name = engine::content::Name(sky, "name");
            auto material =
                std::make_shared<engine::Material>(name, AmbientPresetFile::SkyboxShader());
            material->SetColor(AmbientPresetFile::TopColor,
                               engine::content::Colour(sky, "top", std::nullopt));
            material->SetColor(AmbientPresetFile::HorizonColor,
                               engine::content::Colour(sky, "horizon", std::nullopt));
            material->SetColor(AmbientPresetFile::BottomColor,
                               engine::content::Colour(sky, "bottom", std::nullopt));
            // emplace leaves an existing entry alone and returns false in second, so a repeated
            // name is reported on the later entry instead of replacing the earlier skybox.
            if (!Skyboxes.emplace(std::move(name), std::move(material)).second)
                sky["name"].Fail("a skybox of this name is defined earlier");
        }
    }

    // Reads one ambiance. The preset must already hold its driven materials and Skyboxes must be
    // filled, because captures are matched to the former by index and the skybox is looked up in
    // the latter by name.
    AmbientMaterial Ambient(const Node& node, const AmbientPreset& preset) {
        AllowOnly(node, {"tag", "useFogColor", "useSkybox", "useBackgroundColor", "fogColor",
                         "cameraColor", "skybox", "customColors", "materials"});
        std::string tag = engine::content::Name(node, "tag");
        const bool useFog = engine::content::Bool(node, "useFogColor", false);
        const bool useSkybox = engine::content::Bool(node, "useSkybox", false);
        const bool useBackground = engine::content::Bool(node, "useBackgroundColor", false);
        const glm::vec4 fog = engine::content::Colour(node, "fogColor", std::nullopt);
        const glm::vec4 camera = engine::content::Colour(node, "cameraColor", std::nullopt);
        engine::MaterialPtr skybox;
        // An absent skybox and a null one mean the same, no skybox. ToText writes the null form.
        if (node.Has("skybox") && !node["skybox"].Value().is_null()) {
            const auto it = Skyboxes.find(node["skybox"].AsString());
            if (it == Skyboxes.end())
                node["skybox"].Fail("unknown skybox (not in skyboxes)");
            skybox = it->second;
        }
        auto custom = Records<MaterialColor>(node, "customColors", [](const Node& r) {
            return engine::content::Colour(r, "value", std::nullopt);
        });

        const Node list = node["materials"].RequireArray();
        // The counts must agree before the loop below uses the same index for both lists. With
        // three driven materials, a list of two captures would leave one material without values,
        // and a list of four would index past the end of preset.Materials.
        if (list.Size() != preset.Materials.size()) {
            list.Fail("holds " + std::to_string(list.Size()) +
                      " serialized materials; the preset drives " +
                      std::to_string(preset.Materials.size()));
        }
        std::vector<SerializedMaterial> materials;
        materials.reserve(list.Size());
        for (std::size_t i = 0; i < list.Size(); ++i)
            materials.push_back(Serialized(list[i].RequireObject(), *preset.Materials[i], i));
        return AmbientMaterial(std::move(tag), useFog, useSkybox, useBackground,
                               std::move(materials), fog, camera, std::move(skybox),
                               std::move(custom));
    }

    // Reads the whole document in dependency order: ambiances need the materials and skyboxes, and
    // scene links need the final number of ambiances.
    std::shared_ptr<AmbientPreset> Preset(const Node& root) {
        AllowOnly(root, {"materials", "skyboxes", "ambiances", "sceneLinks"});
        auto preset = std::make_shared<AmbientPreset>();
        const Node names = root["materials"].RequireArray();
        for (std::size_t i = 0; i < names.Size(); ++i) {
            engine::MaterialPtr material = Table.Find(names[i].AsString());
            // A null pointer is refused here, so later code can dereference each entry of
            // Materials without a check.
            if (material == nullptr)
                names[i].Fail("unknown material");
            // The file's order is kept, since the position in this list is what ties a material to
            // its capture in each ambiance.
            preset->Materials.push_back(std::move(material));
        }
        ReadSkyboxes(root);
        const Node ambiances = root["ambiances"].RequireArray();
        // The preset is passed while it is still being filled; Ambient reads only its Materials,
        // which are complete by now.
        for (std::size_t i = 0; i < ambiances.Size(); ++i)
            preset->AmbientMaterials.push_back(Ambient(ambiances[i].RequireObject(), *preset));
        const std::size_t links = ListSize(root, "sceneLinks");
        for (std::size_t i = 0; i < links; ++i) {
            const Node link = root["sceneLinks"][i].RequireObject();
            AllowOnly(link, {"scene", "ambiance"});
            std::string scene = engine::content::Name(link, "scene");
            const int index = link["ambiance"].AsInt();
            // Links refer to ambiances by zero-based position. With three ambiances, 0 to 2 are
            // accepted while -1 and 3 fail; with none, each index fails.
            if (index < 0 || index >= preset->AmbientCount())
                link["ambiance"].Fail("no such ambiance (0.." +
                                      std::to_string(preset->AmbientCount() - 1) + ")");
            preset->ScenesAmbient.push_back({std::move(scene), index});
        }
        return preset;
    }
};

/// The float as the shortest decimal that reads back to it, so the file stays readable.
Json Number(float value) {
    // The shortest form of a float takes well under 32 characters, -1.17549435e-38 being among the
    // longer ones, so there is room for the terminator that strtod needs.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    *result.ptr = '\0';
    // Going through text gives the double nearest to the short decimal. 0.1f becomes the text 0.1
    // and is written as 0.1, while widening the float directly would write 0.10000000149011612.
    return std::strtod(text, nullptr);
}

// Serves both colours and plain vectors, as the two share the four-number form.
Json Vector(const glm::vec4& v) {
    return Json::array({Number(v.x), Number(v.y), Number(v.z), Number(v.w)});
}

// The writing counterpart of Reader::Records: the same {name, value} shape in list order, with the
// callback converting the value alone.
template <typename Record, typename WriteValue>
Json Records(const std::vector<Record>& list, WriteValue write) {
    Json out = Json::array();
    for (const Record& r : list)
        out.push_back(Json{{"name", r.Name}, {"value", write(r.Value)}});
    return out;
}

// Writes the members that Reader::Serialized accepts. The shader and asset names go in too, since
// reading compares them with the driven material.
Json Serialized(const SerializedMaterial& m) {
    Json out = Json::object();
    out["shader"] = m.ShaderName();
    out["asset"] = m.AssetName();
    out["colors"] = Records(m.Colors(), Vector);
    out["floats"] = Records(m.Floats(), Number);
    out["textures"] = Records(m.Textures(), [](const engine::TexturePtr& t) {
        // A missing texture is written as null, which Reader::Texture turns back into nullptr.
        return t != nullptr ? Json(t->Name()) : Json(nullptr);
    });
    out["vectors"] = Records(m.Vectors(), Vector);
    return out;
}

}  // namespace

engine::ShaderPtr AmbientPresetFile::SkyboxShader() {
    // Built on the first call and then kept, so all skybox materials read from files share one
    // shader object.
    static const engine::ShaderPtr shader = std::make_shared<const engine::Shader>(
        SkyboxShaderName,
        std::vector<engine::ShaderProperty>{engine::ShaderProperty::Color(TopColor),
                                            engine::ShaderProperty::Color(HorizonColor),
                                            engine::ShaderProperty::Color(BottomColor)});
    return shader;
}

std::shared_ptr<AmbientPreset> AmbientPresetFile::Load(const std::filesystem::path& file,
                                                       const engine::MaterialTable& materials,
                                                       const TextureLookup& textures) {
    const std::string text = engine::content::ReadFile(file);
    const Json json = engine::content::ParseText(text, file.string());
    // The root has to be an object; the file path and the text go along with the node for use in
    // error messages.
    const Node root = Node(json, file.string(), "", text).RequireObject();
    Reader reader{materials, textures, {}};
    return reader.Preset(root);
}

// Throws std::invalid_argument for a preset the file format cannot express: a null driven
// material, or two different skyboxes under one name.
std::string AmbientPresetFile::ToText(const AmbientPreset& preset) {
    Json root = Json::object();
    Json names = Json::array();
    for (const engine::MaterialPtr& m : preset.Materials) {
        if (m == nullptr)
            throw std::invalid_argument("Object is null");
        names.push_back(m->Name());
    }
    root["materials"] = std::move(names);

    // Skyboxes by name, once each, in the order the ambiances first use them.
    Json skyboxes = Json::array();
    // Maps each skybox name to the object written under it, so that reuse of one skybox can be
    // told from a clash of names.
    std::map<std::string, const engine::Material*, std::less<>> written;
    for (const AmbientMaterial& a : preset.AmbientMaterials) {
        const engine::MaterialPtr& sky = a.Skybox();
        if (sky == nullptr)
            continue;
        const auto [it, added] = written.emplace(sky->Name(), sky.get());
        // The same object met again needs no second entry. A different object with the same name
        // cannot be written, because ambiances refer to skyboxes by name alone and both would read
        // back as the first.
        if (!added) {
            if (it->second != sky.get())
                throw std::invalid_argument("two different skyboxes are named \"" + sky->Name() +
                                            "\"");
            continue;
        }
        // The name and these three colours are all that is stored of a skybox; reading rebuilds
        // the rest from SkyboxShader.
        skyboxes.push_back(Json{{"name", sky->Name()},
                                {"top", Vector(sky->GetColor(TopColor))},
                                {"horizon", Vector(sky->GetColor(HorizonColor))},
                                {"bottom", Vector(sky->GetColor(BottomColor))}});
    }
    root["skyboxes"] = std::move(skyboxes);

    Json ambiances = Json::array();
    // The order must be kept, as scene links store an ambiance's position.
    for (const AmbientMaterial& a : preset.AmbientMaterials) {
        Json out = Json::object();
        out["tag"] = a.Tag;
        out["useFogColor"] = a.UseFogColor;
        out["useSkybox"] = a.UseSkybox;
        out["useBackgroundColor"] = a.UseBackgroundColor;
        out["fogColor"] = Vector(a.FogColor());
        out["cameraColor"] = Vector(a.CameraColor());
        out["skybox"] = a.Skybox() != nullptr ? Json(a.Skybox()->Name()) : Json(nullptr);
        out["customColors"] = Records(a.CustomColors(), Vector);
        Json materials = Json::array();
        // Captures are written in index order, the order in which reading pairs them with the
        // driven materials.
        for (int i = 0; i < a.MaterialCount(); ++i)
            materials.push_back(Serialized(a.Item(i)));
        out["materials"] = std::move(materials);
        ambiances.push_back(std::move(out));
    }
    root["ambiances"] = std::move(ambiances);

    Json links = Json::array();
    for (const AmbientSceneLink& link : preset.ScenesAmbient)
        links.push_back(Json{{"scene", link.SceneName}, {"ambiance", link.AmbientIndex}});
    root["sceneLinks"] = std::move(links);
    // Indented by two spaces and ended with a newline.
    return root.dump(2) + "\n";
}

void AmbientPresetFile::Save(const std::filesystem::path& file, const AmbientPreset& preset) {
    // The text is built in full before the write starts, so when ToText throws, an existing file
    // is left untouched.
    engine::files::WriteAtomically(file, ToText(preset));
}

}  // namespace KOZ::PrototypeTemplate
