/*
 * Checks a mesh in two independent ways. ValidateMesh goes from array sizes to values, indices,
 * triangle areas and bone weights, returning early where a later step would index out of bounds.
 * CheckClosure welds vertices by position, counts how often and in which direction each edge is
 * used, and sums a signed volume. It does no bounds checks of its own, so its indices must already
 * be valid.
 */
#include "content/art/MeshChecks.h"

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <unordered_map>

namespace content {

namespace {
bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

template <class... A> std::string Say(A&&... a) {
    std::ostringstream o;
    (o << ... << a);
    return o.str();
}

// Holds the raw bits of a position, so only exactly equal coordinates match; a difference in the
// last bit keeps two vertices apart.
struct PosKey {
    uint32_t x, y, z;
    bool operator==(const PosKey&) const = default;
};
struct PosHash {
    size_t operator()(const PosKey& k) const { return (size_t(k.x) * 73856093u) ^ (size_t(k.y) * 19349663u) ^ (size_t(k.z) * 83492791u); }
};
PosKey KeyOf(glm::vec3 p) {
    PosKey k;
    // +0.0 and -0.0 are the same place.
    for (int i = 0; i < 3; ++i) if (p[i] == 0) p[i] = 0;
    std::memcpy(&k.x, &p.x, 4);
    std::memcpy(&k.y, &p.y, 4);
    std::memcpy(&k.z, &p.z, 4);
    return k;
}
}  // namespace

std::vector<std::string> ValidateMesh(const engine::Mesh& m, size_t boneCount) {
    std::vector<std::string> out;
    const size_t n = m.Positions.size();
    if (n == 0) out.push_back("no vertices");
    auto sized = [&](size_t s, const char* what) {
        // An empty array passes as an absent attribute; normals are the exception and are required
        // below.
        if (s != 0 && s != n) out.push_back(Say(what, " has ", s, " entries for ", n, " vertices"));
    };
    sized(m.Normals.size(), "Normals");
    sized(m.UVs.size(), "UVs");
    sized(m.Colors.size(), "Colors");
    sized(m.Bones.size(), "Bones");
    if (m.Normals.empty()) out.push_back("no normals");
    if (!out.empty()) return out;  // the checks below index the arrays

    for (size_t i = 0; i < n; ++i) {
        // Stops at the first hit, so one fault spread over many vertices yields a single line.
        if (!Finite(m.Positions[i])) { out.push_back(Say("position ", i, " is not finite")); break; }
    }
    for (size_t i = 0; i < n; ++i) {
        glm::vec3 nn = m.Normals[i];
        if (!Finite(nn) || std::abs(glm::length(nn) - 1.f) > 1e-3f) {
            out.push_back(Say("normal ", i, " is not unit length"));
            break;
        }
    }
    for (size_t s = 0; s < m.SubMeshes.size(); ++s) {
        auto& idx = m.SubMeshes[s];
        if (idx.size() % 3) out.push_back(Say("sub-mesh ", s, " holds a partial triangle"));
        for (uint32_t i : idx)
            if (i >= n) { out.push_back(Say("sub-mesh ", s, " index ", i, " out of range")); break; }
        // Any problem found so far ends the run, so the area test never reads through a bad index.
        if (!out.empty()) return out;
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            glm::vec3 a = m.Positions[idx[t]], b = m.Positions[idx[t + 1]], c = m.Positions[idx[t + 2]];
            // The cross product's length is twice the area, so the limit corresponds to an area of
            // 5e-13.
            if (glm::length(glm::cross(b - a, c - a)) < 1e-12f) {
                out.push_back(Say("sub-mesh ", s, " triangle ", t / 3, " has no area"));
                break;
            }
        }
    }
    if (m.TriangleCount() == 0) out.push_back("no triangles");
    for (size_t i = 0; i < m.Bones.size(); ++i) {
        auto& b = m.Bones[i];
        float sum = 0;
        bool bad = false;
        for (int k = 0; k < 4; ++k) {
            if (!std::isfinite(b.Weight[k]) || b.Weight[k] < 0) bad = true;
            // An index matters only where its weight is positive. With the default boneCount of 0,
            // any weighted slot fails, so skinned meshes need the real count.
            if (b.Weight[k] > 0 && b.Index[k] >= boneCount) bad = true;
            sum += b.Weight[k];
        }
        if (bad || std::abs(sum - 1.f) > 1e-4f) {
            out.push_back(Say("bone weights of vertex ", i, " are invalid"));
            break;
        }
    }
    return out;
}

Closure CheckClosure(const engine::Mesh& m) {
    Closure c;
    std::unordered_map<PosKey, uint32_t, PosHash> weld;
    std::vector<uint32_t> id(m.Positions.size());
    for (size_t i = 0; i < m.Positions.size(); ++i)
        id[i] = weld.emplace(KeyOf(m.Positions[i]), uint32_t(weld.size())).first->second;
    // Per undirected edge: uses in the low->high direction and in the high->low direction.
    std::map<std::pair<uint32_t, uint32_t>, std::pair<int, int>> edges;
    for (auto& idx : m.SubMeshes)
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            glm::vec3 a = m.Positions[idx[t]], b = m.Positions[idx[t + 1]], cc = m.Positions[idx[t + 2]];
            // Signed volume of the tetrahedron between the origin and the triangle. Over a closed
            // surface the parts outside it cancel: corners (1,0,0), (0,1,0), (0,0,1) contribute
            // 1/6.
            c.Volume += double(glm::dot(a, glm::cross(b, cc))) / 6.0;
            for (int k = 0; k < 3; ++k) {
                uint32_t u = id[idx[t + k]], v = id[idx[t + (k + 1) % 3]];
                // Both ends welded to one point, so there is no edge to count.
                if (u == v) continue;
                // Edge 5 to 2 is filed under (2, 5) and raises the second counter. Two properly
                // joined triangles cross it in opposite directions and leave (1, 1); (2, 0) or (0,
                // 2) is misoriented.
                auto& e = edges[{std::min(u, v), std::max(u, v)}];
                (u < v ? e.first : e.second)++;
            }
        }
    c.Edges = edges.size();
    for (auto& [k, e] : edges) {
        int uses = e.first + e.second;
        if (uses == 1) ++c.OpenEdges;
        else if (uses > 2) ++c.Overused;
        else if (e.first != 1) ++c.Misoriented;
    }
    return c;
}

}  // namespace content
