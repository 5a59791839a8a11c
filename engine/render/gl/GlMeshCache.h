#pragma once
// GlMeshCache: the GL buffers of every mesh the renderer has drawn, keyed by the Mesh's address
// and checked through a weak pointer, so a freed mesh (a sliced half that went away) releases its
// buffers and a new mesh at the same address is uploaded afresh. Meshes are treated as immutable
// once drawn; code that changes one in place makes a new Mesh instead.
//
// A vertex carries its sub-mesh slot (so one call draws every sub-mesh of a renderer, each with
// its own material from the shader's table) and up to four bones. Each mesh's vertex array also
// reads a per-instance model matrix (locations 6 to 9) from the buffer given at upload; the
// caller points those attributes at the instances of each call.
#include "engine/render/gl/GlApi.h"

#include <memory>
#include <unordered_map>

#include "engine/assets/Mesh.h"

namespace engine::gl {

struct MeshGpu {
    std::weak_ptr<Mesh> Source;
    GLuint Vao = 0, Vbo = 0, Ibo = 0;
    GLsizei Indices = 0;
    bool Skinned = false;
    // Every part of the mesh is a closed surface wound counter-clockwise seen from outside, so
    // its back faces are always hidden behind its front ones and need not be drawn.
    bool Closed = false;
};

// Whether every connected part of the mesh (vertices matched by exact position, all sub-meshes
// together) is closed, each edge used once in each direction, and encloses a positive volume.
bool ClosedOutward(const Mesh& m);

class MeshCache {
public:
    static constexpr int MaxSlots = 8;   // sub-meshes a vertex can name; the rest are not drawn
    static constexpr int MaxBones = 48;  // bones a vertex can name

    MeshCache() = default;
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;
    ~MeshCache();

    // The mesh's buffers, uploaded on first use; `instances` feeds the model matrices.
    MeshGpu* Upload(const MeshPtr& mesh, GLuint instances);
    // Drops the buffers of meshes nobody holds any more.
    void Sweep();

private:
    static void Release(MeshGpu& g);
    std::unordered_map<const Mesh*, MeshGpu> m_Meshes;
};

}  // namespace engine::gl
