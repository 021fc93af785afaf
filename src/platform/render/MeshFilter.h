// Holds the mesh that the MeshRenderer on the same object draws.
#pragma once

#include <utility>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
public:
    /// The mesh shown (nullptr: nothing).
    const MeshPtr& GetMesh() const { return _mesh; }
    void SetMesh(MeshPtr mesh) { _mesh = std::move(mesh); }

private:
    MeshPtr _mesh;
};

}  // namespace engine
