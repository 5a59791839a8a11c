#pragma once
// Geometric measurements of slicer output shared by the slicing tests. Positions are matched by
// exact value: the generated meshes repeat shared positions bit for bit, and the slicer is
// expected to keep it that way for the points it creates.
#include "engine/assets/Mesh.h"
#include "engine/slicing/MeshSlicer.h"

#include <glm/glm.hpp>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

namespace slicetest {

using engine::Mesh;

struct Plane {
    glm::dvec3 N;  // unit
    double D;      // signed distance of x is dot(N, x) + D
    static Plane From(const engine::SlicePlane& p) {
        glm::dvec3 n = glm::normalize(glm::dvec3(p.Normal));
        return {n, -glm::dot(n, glm::dvec3(p.Point))};
    }
    double Distance(glm::vec3 x) const { return glm::dot(N, glm::dvec3(x)) + D; }
};

inline glm::dvec3 P(const Mesh& m, uint32_t i) { return glm::dvec3(m.Positions[i]); }

// Sum of signed tetrahedra against the origin over all sub-meshes.
inline double Volume(const Mesh& m, size_t firstSub = 0, size_t endSub = size_t(-1)) {
    double v = 0;
    for (size_t s = firstSub; s < std::min(endSub, m.SubMeshes.size()); ++s)
        for (size_t k = 0; k + 2 < m.SubMeshes[s].size(); k += 3) {
            auto& t = m.SubMeshes[s];
            v += glm::dot(P(m, t[k]), glm::cross(P(m, t[k + 1]), P(m, t[k + 2]))) / 6.0;
        }
    return v;
}

inline double Area(const Mesh& m, size_t firstSub = 0, size_t endSub = size_t(-1)) {
    double a = 0;
    for (size_t s = firstSub; s < std::min(endSub, m.SubMeshes.size()); ++s)
        for (size_t k = 0; k + 2 < m.SubMeshes[s].size(); k += 3) {
            auto& t = m.SubMeshes[s];
            a += 0.5 * glm::length(glm::cross(P(m, t[k + 1]) - P(m, t[k]), P(m, t[k + 2]) - P(m, t[k])));
        }
    return a;
}

inline size_t CapIndex(const Mesh& hull) { return hull.SubMeshes.size() - 1; }
inline double CapArea(const Mesh& hull) { return Area(hull, CapIndex(hull), CapIndex(hull) + 1); }
inline double SurfaceArea(const Mesh& hull) { return Area(hull, 0, CapIndex(hull)); }

// Ids shared by vertices at exactly the same position (-0 and +0 alike).
inline std::vector<uint32_t> PositionIds(const Mesh& m) {
    std::map<std::array<float, 3>, uint32_t> ids;
    std::vector<uint32_t> out;
    out.reserve(m.Positions.size());
    for (auto p : m.Positions) {
        std::array<float, 3> k{p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};
        out.push_back(ids.emplace(k, uint32_t(ids.size())).first->second);
    }
    return out;
}

// Directed edges whose use count does not match the count of their reverse: 0 for a closed,
// consistently wound surface. A manifold surface must also use each directed edge exactly once;
// without that requirement an edge shared by four faces (two solids touching) is fine.
// Triangles collapsed by position are skipped.
inline size_t UnmatchedEdges(const Mesh& m, bool manifold = true) {
    auto id = PositionIds(m);
    std::map<std::pair<uint32_t, uint32_t>, int> count;
    for (size_t s = 0; s < m.SubMeshes.size(); ++s)
        for (size_t k = 0; k + 2 < m.SubMeshes[s].size(); k += 3) {
            uint32_t v[3] = {id[m.SubMeshes[s][k]], id[m.SubMeshes[s][k + 1]], id[m.SubMeshes[s][k + 2]]};
            if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) continue;
            for (int e = 0; e < 3; ++e) ++count[{v[e], v[(e + 1) % 3]}];
        }
    size_t bad = 0;
    for (auto& [e, c] : count) {
        auto it = count.find({e.second, e.first});
        if (it == count.end() || it->second != c || (manifold && c != 1)) ++bad;
    }
    return bad;
}

// Number of closed boundary loops of the cut face alone (its edges used once), counted as
// connected components of the boundary edge graph.
inline size_t CapBoundaryLoops(const Mesh& hull) {
    auto id = PositionIds(hull);
    std::map<std::pair<uint32_t, uint32_t>, int> undirected;
    const auto& cap = hull.SubMeshes.back();
    for (size_t k = 0; k + 2 < cap.size(); k += 3)
        for (int e = 0; e < 3; ++e) {
            uint32_t a = id[cap[k + e]], b = id[cap[k + (e + 1) % 3]];
            if (a != b) ++undirected[{std::min(a, b), std::max(a, b)}];
        }
    std::vector<uint32_t> parent(hull.Positions.size());
    std::iota(parent.begin(), parent.end(), 0u);
    auto find = [&](uint32_t x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    std::map<uint32_t, int> nodes;
    for (auto& [e, c] : undirected)
        if (c == 1) {
            parent[find(e.first)] = find(e.second);
            nodes[e.first] = nodes[e.second] = 1;
        }
    std::map<uint32_t, int> roots;
    for (auto& [n, one] : nodes) roots[find(n)] = 1;
    return roots.size();
}

// Connected components of the cut face's triangles (sharing a position joins them).
inline size_t CapComponents(const Mesh& hull) {
    auto id = PositionIds(hull);
    std::vector<uint32_t> parent(hull.Positions.size());
    std::iota(parent.begin(), parent.end(), 0u);
    auto find = [&](uint32_t x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    const auto& cap = hull.SubMeshes.back();
    for (size_t k = 0; k + 2 < cap.size(); k += 3) {
        parent[find(id[cap[k]])] = find(id[cap[k + 1]]);
        parent[find(id[cap[k]])] = find(id[cap[k + 2]]);
    }
    std::map<uint32_t, int> roots;
    for (uint32_t v : cap) roots[find(id[v])] = 1;
    return roots.size();
}

inline bool AllFinite(const Mesh& m) {
    auto ok = [](auto v) {
        for (int i = 0; i < v.length(); ++i)
            if (!std::isfinite(v[i])) return false;
        return true;
    };
    for (auto& v : m.Positions) if (!ok(v)) return false;
    for (auto& v : m.Normals) if (!ok(v)) return false;
    for (auto& v : m.UVs) if (!ok(v)) return false;
    for (auto& v : m.Colors) if (!ok(v)) return false;
    for (auto& b : m.Bones) if (!ok(b.Weight)) return false;
    return true;
}

// Mesh invariants: attribute arrays empty or sized like positions, indices in range, whole
// triangles.
inline bool WellFormed(const Mesh& m) {
    size_t n = m.Positions.size();
    auto sized = [&](size_t s) { return s == 0 || s == n; };
    if (!sized(m.Normals.size()) || !sized(m.UVs.size()) || !sized(m.Colors.size()) || !sized(m.Bones.size())) return false;
    for (auto& s : m.SubMeshes) {
        if (s.size() % 3) return false;
        for (uint32_t i : s) if (i >= n) return false;
    }
    return true;
}

// Largest distance of a hull vertex, referenced by any triangle, to the wrong side of the plane.
inline double WorstSide(const Mesh& hull, const Plane& plane, double sign, const glm::mat4& toWorld = glm::mat4(1)) {
    double worst = 0;
    for (auto& s : hull.SubMeshes)
        for (uint32_t i : s) worst = std::max(worst, -sign * plane.Distance(glm::vec3(toWorld * glm::vec4(hull.Positions[i], 1))));
    return worst;
}

inline bool SameMesh(const Mesh& a, const Mesh& b) {
    auto eqB = [](const engine::BoneWeights& x, const engine::BoneWeights& y) { return x.Index == y.Index && x.Weight == y.Weight; };
    return a.Name == b.Name && a.Positions == b.Positions && a.Normals == b.Normals && a.UVs == b.UVs &&
           a.Colors == b.Colors && a.SubMeshes == b.SubMeshes && a.Bones.size() == b.Bones.size() &&
           std::equal(a.Bones.begin(), a.Bones.end(), b.Bones.begin(), eqB);
}

// Appends `b` to `a` (same sub-mesh layout), optionally turned inside out.
inline void Append(Mesh& a, const Mesh& b, bool flip = false) {
    uint32_t base = uint32_t(a.Positions.size());
    a.Positions.insert(a.Positions.end(), b.Positions.begin(), b.Positions.end());
    for (auto n : b.Normals) a.Normals.push_back(flip ? -n : n);
    a.UVs.insert(a.UVs.end(), b.UVs.begin(), b.UVs.end());
    a.Colors.insert(a.Colors.end(), b.Colors.begin(), b.Colors.end());
    a.Bones.insert(a.Bones.end(), b.Bones.begin(), b.Bones.end());
    if (a.SubMeshes.size() < b.SubMeshes.size()) a.SubMeshes.resize(b.SubMeshes.size());
    for (size_t s = 0; s < b.SubMeshes.size(); ++s)
        for (size_t k = 0; k + 2 < b.SubMeshes[s].size(); k += 3) {
            const auto& t = b.SubMeshes[s];
            a.SubMeshes[s].push_back(base + t[k]);
            a.SubMeshes[s].push_back(base + t[flip ? k + 2 : k + 1]);
            a.SubMeshes[s].push_back(base + t[flip ? k + 1 : k + 2]);
        }
}

inline Mesh Translated(Mesh m, glm::vec3 by) {
    for (auto& p : m.Positions) p += by;
    return m;
}

}  // namespace slicetest
