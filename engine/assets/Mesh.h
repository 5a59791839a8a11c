#pragma once
// Mesh: plain vertex arrays plus one index list per sub-mesh (one sub-mesh per material).
// Invariants: every non-empty attribute array has Positions.size() entries; every index is
// < Positions.size(); each sub-mesh index list is a multiple of three (triangles).
// Bone data, when present, is the rest shape of a skinned mesh: up to four influences a vertex.
#include <glm/glm.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct BoneWeights {
    glm::uvec4 Index{0};
    glm::vec4 Weight{1, 0, 0, 0};
};

struct Mesh {
    std::string Name;
    std::vector<glm::vec3> Positions;
    std::vector<glm::vec3> Normals;
    std::vector<glm::vec2> UVs;
    std::vector<glm::vec4> Colors;
    std::vector<BoneWeights> Bones;            // empty unless skinned
    std::vector<std::vector<uint32_t>> SubMeshes;

    size_t VertexCount() const { return Positions.size(); }
    size_t TriangleCount() const {
        size_t n = 0;
        for (auto& s : SubMeshes) n += s.size() / 3;
        return n;
    }
    bool IsSkinned() const { return !Bones.empty(); }
    // Recomputes flat-ish normals from triangle areas when a generator did not supply them.
    void RecalculateNormals();
    // Axis-aligned bounds of the positions; both zero for an empty mesh.
    void Bounds(glm::vec3& min, glm::vec3& max) const;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine
