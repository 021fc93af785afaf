// The built-in meshes that authored content and the renderers name: box, plane, sphere,
// cylinder, capsule and grass blade, in the usual sizes of an engine's primitives. Triangles wind
// counter- clockwise seen from outside: cross(b - a, c - a) points out of the surface.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/render/Mesh.h"

namespace engine {

class PrimitiveMeshes {
public:
    /// Unit cube about the origin; each face has its own four vertices and uv 0..1.
    static MeshPtr MakeBox();
    /// Unit square on y = 0 facing up, uv 0..1.
    static MeshPtr MakePlane();
    /// Sphere of diameter 1 about the origin.
    static MeshPtr MakeSphere(int segments = 24, int rings = 12);
    /// Cylinder of diameter 1 from y = -1 to 1, with flat caps.
    static MeshPtr MakeCylinder(int segments = 24);
    /// Capsule of diameter 1 from y = -1 to 1 (half spheres on a cylinder of height 1).
    static MeshPtr MakeCapsule(int segments = 24, int rings = 6);
    /// A grass blade: a narrow pyramid of `sides` faces, base of diameter 1 on y = 0, tip at
    /// y = 1 (the grass program bends vertices by their height, 0 at the root, 1 at the tip).
    static MeshPtr MakeBlade(int sides = 3);

    /// The names Get knows: "Cube", "Plane", "Sphere", "Cylinder", "Capsule", "Blade".
    static const std::vector<std::string>& Names();
    /// The names for a message: "Cube, Plane, Sphere, Cylinder, Capsule or Blade".
    static std::string NameList();
    /// The mesh of that name, made once and shared by every caller of this set; nullptr for
    /// any other name.
    MeshPtr Get(const std::string& name);

private:
    std::map<std::string, MeshPtr, std::less<>> _made;
};

}  // namespace engine
