/*
 * Derives smooth vertex normals and bounds from the mesh arrays, trusting the indices to lie
 * within Positions.
 */
#include "engine/assets/Mesh.h"

namespace engine {

void Mesh::RecalculateNormals() {
    Normals.assign(Positions.size(), glm::vec3(0));
    for (auto& sub : SubMeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            glm::vec3 a = Positions[sub[i]], b = Positions[sub[i + 1]], c = Positions[sub[i + 2]];
            // The cross product's length is twice the triangle's area, so leaving it unnormalised
            // lets larger faces weigh more at shared vertices.
            glm::vec3 n = glm::cross(b - a, c - a);  // area-weighted
            Normals[sub[i]] += n;
            Normals[sub[i + 1]] += n;
            Normals[sub[i + 2]] += n;
        }
    for (auto& n : Normals) {
        float l = glm::length(n);
        // Vertices in no triangle, or whose face normals cancel out, get an up vector instead of a
        // division by nearly zero.
        n = l > 1e-12f ? n / l : glm::vec3(0, 1, 0);
    }
}

void Mesh::Bounds(glm::vec3& min, glm::vec3& max) const {
    if (Positions.empty()) { min = max = glm::vec3(0); return; }
    min = max = Positions[0];
    for (auto& p : Positions) { min = glm::min(min, p); max = glm::max(max, p); }
}

}  // namespace engine
