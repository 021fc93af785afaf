/*
 * Builds the built-in meshes and hands them out by name. Round shapes are outlines of radius
 * against height that Revolve turns about the y axis; the box and plane list their corners
 * directly. Each builder sets vertices before texture coordinates and triangles, because Mesh
 * checks those against the vertex count, and then computes the bounds. The Make functions return a
 * new mesh on each call, while Get builds a name's default shape once and shares it afterwards.
 */
#include "platform/render/PrimitiveMeshes.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include <glm/vec2.hpp>

namespace engine {

namespace {

struct ProfilePoint {
    float Radius;
    float Y;
};

// Turns a profile (top to bottom, radius against y) about the y axis. Zero-length steps of the
// profile start a new band (a cap's edge gets its own vertices), and a ring of radius 0 (a pole
// or a cap's centre) gets no degenerate triangles.
MeshPtr Revolve(const char* name, const std::vector<ProfilePoint>& profile, int segments) {
    if (segments < 3)
        throw std::invalid_argument(std::string(name) + ": at least 3 segments");
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uv;
    std::vector<int> triangles;
    const int columns = segments + 1;  // the seam's vertices twice, for its uv
    // A profile needs at least two points: with one, this is 0 and the v coordinate below becomes
    // 0/0.
    const float last = static_cast<float>(profile.size() - 1);
    for (std::size_t i = 0; i < profile.size(); ++i) {
        for (int j = 0; j < columns; ++j) {
            // Column 0 lies towards +z and the angle turns towards +x: with 4 segments, column 1
            // is on the +x axis.
            const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(j) /
                                static_cast<float>(segments);
            vertices.emplace_back(profile[i].Radius * std::sin(angle), profile[i].Y,
                                  profile[i].Radius * std::cos(angle));
            // v falls evenly by point index, not by height: the cylinder's six points get 1, 0.8,
            // 0.6, 0.4, 0.2 and 0, so its side covers 0.6 to 0.4.
            uv.emplace_back(static_cast<float>(j) / static_cast<float>(segments),
                            1.0f - static_cast<float>(i) / last);
        }
    }
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        const ProfilePoint& top = profile[i];
        const ProfilePoint& bottom = profile[i + 1];
        if (top.Radius == bottom.Radius && top.Y == bottom.Y)
            continue;
        for (int j = 0; j < segments; ++j) {
            // The quad's corners are a top left, b below it, c below right and d top right, seen
            // from outside. With 4 segments there are 5 columns, so i = 1, j = 2 gives a = 7, b =
            // 12, c = 13, d = 8. Both triangles run counter-clockwise from outside; changing the
            // order would turn the surface inside out.
            const int a = static_cast<int>(i) * columns + j;
            const int b = a + columns;
            const int c = b + 1;
            const int d = a + 1;
            // At radius 0 a ring's vertices share one position, so b and c coincide at a bottom
            // pole, and a and d at a top one. Just the triangle that still has an area is added.
            if (bottom.Radius > 0.0f)
                triangles.insert(triangles.end(), {a, b, c});
            if (top.Radius > 0.0f)
                triangles.insert(triangles.end(), {a, c, d});
        }
    }
    auto mesh = std::make_shared<Mesh>(name);
    mesh->SetVertices(vertices);
    mesh->SetUv(uv);
    mesh->SetTriangles(triangles);
    mesh->RecalculateBounds();
    return mesh;
}

// Points of a half-circle arc of radius 0.5 about height `centre`, from angle `from` to `to`
// (0 = straight up, pi = straight down).
void Arc(std::vector<ProfilePoint>& out, float centre, float from, float to, int steps) {
    // Writes steps + 1 points, both ends included; steps must be above 0. The exact zeros at the
    // poles matter because Revolve compares the radius with 0.
    for (int k = 0; k <= steps; ++k) {
        const float t = from + (to - from) * static_cast<float>(k) / static_cast<float>(steps);
        // sin(pi) is not exactly 0 in floats; the poles must be.
        const float radius = k == 0 && from == 0.0f                          ? 0.0f
                             : k == steps && to == std::numbers::pi_v<float> ? 0.0f
                                                                             : 0.5f * std::sin(t);
        out.push_back({radius, centre + 0.5f * std::cos(t)});
    }
}

}  // namespace

MeshPtr PrimitiveMeshes::MakeBox() {
    auto mesh = std::make_shared<Mesh>("Cube");
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uv;
    std::vector<int> triangles;
    // Per face: the outward axis and two axes spanning it, so each face has its own uv.
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    const glm::vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto& face : faces) {
        // Faces share no vertices: each adds 4 vertices and 6 indices, so the third face starts at
        // 8 and the box ends with 24 and 36.
        const int base = static_cast<int>(vertices.size());
        for (const glm::vec2& c : corners) {
            // Corners run 0 to 1 and are centred by the 0.5: on the +x face, corner (0, 1) lands
            // at (0.5, 0.5, -0.5).
            vertices.push_back(face[0] * 0.5f + face[1] * (c.x - 0.5f) + face[2] * (c.y - 0.5f));
            uv.push_back(c);
        }
        for (int i : {0, 1, 2, 0, 2, 3})
            triangles.push_back(base + i);
    }
    mesh->SetVertices(vertices);
    mesh->SetUv(uv);
    mesh->SetTriangles(triangles);
    mesh->RecalculateBounds();
    return mesh;
}

MeshPtr PrimitiveMeshes::MakePlane() {
    auto mesh = std::make_shared<Mesh>("Plane");
    const std::vector<glm::vec3> vertices = {
        {-0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, -0.5f}};
    const std::vector<glm::vec2> uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // The winding faces +y only; there is no second side for a view from below.
    const std::vector<int> triangles = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(vertices);
    mesh->SetUv(uv);
    mesh->SetTriangles(triangles);
    mesh->RecalculateBounds();
    return mesh;
}

MeshPtr PrimitiveMeshes::MakeSphere(int segments, int rings) {
    // One ring would give just the two poles, and so no triangles at all; two give pole, equator,
    // pole.
    if (rings < 2)
        throw std::invalid_argument("Sphere: at least 2 rings");
    std::vector<ProfilePoint> profile;
    Arc(profile, 0.0f, 0.0f, std::numbers::pi_v<float>, rings);
    return Revolve("Sphere", profile, segments);
}

MeshPtr PrimitiveMeshes::MakeCylinder(int segments) {
    // The repeated points at y = 1 and y = -1 are the zero-length steps that separate the caps
    // from the side. The shape is 2 high with radius 0.5.
    return Revolve(
        "Cylinder",
        {{0.0f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, -1.0f}, {0.5f, -1.0f}, {0.0f, -1.0f}},
        segments);
}

MeshPtr PrimitiveMeshes::MakeCapsule(int segments, int rings) {
    if (rings < 1)
        throw std::invalid_argument("Capsule: at least 1 ring per half sphere");
    const float half = std::numbers::pi_v<float> * 0.5f;
    std::vector<ProfilePoint> profile;
    // The arcs end and begin at radius 0.5 but at heights 0.5 and -0.5, so the band between them
    // becomes the straight side. With the poles at 1 and -1 the capsule is 2 high.
    Arc(profile, 0.5f, 0.0f, half, rings);
    Arc(profile, -0.5f, half, std::numbers::pi_v<float>, rings);
    return Revolve("Capsule", profile, segments);
}

MeshPtr PrimitiveMeshes::MakeBlade(int sides) {
    // A tip over an open base: nothing sees a blade from below.
    return Revolve("Blade", {{0.0f, 1.0f}, {0.5f, 0.0f}}, sides);
}

namespace {

// The one list of built-in meshes by name, each with its default shape.
struct NamedPrimitive {
    const char* Name;
    MeshPtr (*Make)();
};
// The lambdas are needed because a plain function pointer loses default arguments; calling through
// them applies each shape's defaults. Names, NameList and Get all read this table, so a new shape
// needs only a row here.
constexpr NamedPrimitive kPrimitives[] = {
    {"Cube", [] { return PrimitiveMeshes::MakeBox(); }},
    {"Plane", [] { return PrimitiveMeshes::MakePlane(); }},
    {"Sphere", [] { return PrimitiveMeshes::MakeSphere(); }},
    {"Cylinder", [] { return PrimitiveMeshes::MakeCylinder(); }},
    {"Capsule", [] { return PrimitiveMeshes::MakeCapsule(); }},
    {"Blade", [] { return PrimitiveMeshes::MakeBlade(); }},
};

}  // namespace

const std::vector<std::string>& PrimitiveMeshes::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const NamedPrimitive& p : kPrimitives)
            list.emplace_back(p.Name);
        return list;
    }();
    return names;
}

std::string PrimitiveMeshes::NameList() {
    std::string text;
    const auto& names = Names();
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

// Callers asking for the same name get the same mesh, so a change made through one pointer shows
// for all of them. An unknown name gives nullptr and is not remembered.
MeshPtr PrimitiveMeshes::Get(const std::string& name) {
    if (const auto it = _made.find(name); it != _made.end())
        return it->second;
    for (const NamedPrimitive& p : kPrimitives) {
        if (name == p.Name) {
            MeshPtr mesh = p.Make();
            _made.emplace(name, mesh);
            return mesh;
        }
    }
    return nullptr;
}

}  // namespace engine
