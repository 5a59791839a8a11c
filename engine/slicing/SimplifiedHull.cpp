// A convex hull of few of a mesh's vertices that stays close to the whole mesh: the hull is grown
// one vertex at a time, always by the vertex that stands farthest outside it, so that whatever
// the budget leaves out sticks out as little as that many corners allow.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "engine/slicing/MeshSlicer.h"

namespace engine {

namespace {

struct Face {
    int V[3];
    glm::vec3 N;  // outward, unit length
    float D;      // N . p = D on the plane
    bool Alive = true;
};

// The positions that triangles use, once each.
std::vector<glm::vec3> UsedPositions(const Mesh& mesh) {
    const auto& P = mesh.Positions;
    std::vector<uint8_t> mark(P.size(), 0);
    for (auto& sub : mesh.SubMeshes)
        for (uint32_t i : sub)
            if (i < P.size()) mark[i] = 1;
    std::vector<glm::vec3> out;
    for (size_t i = 0; i < P.size(); ++i)
        if (mark[i]) out.push_back(P[i]);
    auto key = [](glm::vec3 p) { return std::tuple(p.x, p.y, p.z); };
    std::sort(out.begin(), out.end(), [&](glm::vec3 a, glm::vec3 b) { return key(a) < key(b); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

class Grower {
public:
    Grower(const std::vector<glm::vec3>& points, float eps) : m_P(points), m_Eps(eps), m_Face(points.size(), -1) {}

    // A first tetrahedron of far-apart points; false when the points are (nearly) flat.
    bool Start() {
        int ext[6] = {0, 0, 0, 0, 0, 0};
        for (int i = 0; i < static_cast<int>(m_P.size()); ++i)
            for (int a = 0; a < 3; ++a) {
                if (m_P[i][a] < m_P[ext[2 * a]][a]) ext[2 * a] = i;
                if (m_P[i][a] > m_P[ext[2 * a + 1]][a]) ext[2 * a + 1] = i;
            }
        int i0 = ext[0], i1 = ext[1];
        for (int a = 0; a < 6; ++a)
            for (int b = a + 1; b < 6; ++b)
                if (glm::distance(m_P[ext[a]], m_P[ext[b]]) > glm::distance(m_P[i0], m_P[i1])) { i0 = ext[a]; i1 = ext[b]; }
        const glm::vec3 axis = m_P[i1] - m_P[i0];
        int i2 = Farthest([&](glm::vec3 p) { return glm::length(glm::cross(p - m_P[i0], axis)); });
        const glm::vec3 n = glm::cross(axis, m_P[i2] - m_P[i0]);
        if (glm::length(n) <= m_Eps * glm::length(axis)) return false;
        int i3 = Farthest([&](glm::vec3 p) { return std::abs(glm::dot(p - m_P[i0], n)); });
        if (std::abs(glm::dot(m_P[i3] - m_P[i0], n)) <= m_Eps * glm::length(n)) return false;
        if (glm::dot(m_P[i3] - m_P[i0], n) > 0) std::swap(i1, i2);  // i0 i1 i2 turn away from i3
        for (int v : {i0, i1, i2, i3}) Take(v);
        const int tris[4][3] = {{i0, i1, i2}, {i0, i3, i1}, {i1, i3, i2}, {i2, i3, i0}};
        for (auto& t : tris) AddFace(t[0], t[1], t[2]);
        for (int i = 0; i < static_cast<int>(m_P.size()); ++i)
            if (!IsCorner(i)) Assign(i, 0);
        return true;
    }

    // Adds the point farthest outside; false when none is outside (or the hull cannot take it).
    bool Grow() {
        int best = -1;
        float far = m_Eps;
        for (int i = 0; i < static_cast<int>(m_P.size()); ++i)
            if (m_Face[i] >= 0 && m_Dist[i] > far) { far = m_Dist[i]; best = i; }
        if (best < 0) return false;
        const glm::vec3 p = m_P[best];
        // The faces the point sees, and the rim around them: the edges of seen faces whose other
        // side is not seen.
        std::vector<std::pair<int, int>> edges;
        for (auto& f : m_Faces)
            if (f.Alive && glm::dot(f.N, p) - f.D > m_Eps)
                for (int k = 0; k < 3; ++k) edges.emplace_back(f.V[k], f.V[(k + 1) % 3]);
        std::vector<std::pair<int, int>> rim;
        for (auto e : edges)
            if (std::find(edges.begin(), edges.end(), std::pair(e.second, e.first)) == edges.end()) rim.push_back(e);
        if (edges.empty() || rim.size() < 3) { m_Face[best] = -1; return true; }  // rounding: count it as inside
        const size_t firstNew = m_Faces.size();
        for (auto& f : m_Faces)
            if (f.Alive && glm::dot(f.N, p) - f.D > m_Eps) f.Alive = false;
        Take(best);
        for (auto e : rim) AddFace(e.first, e.second, best);
        for (int i = 0; i < static_cast<int>(m_P.size()); ++i)
            if (m_Face[i] >= 0 && !m_Faces[m_Face[i]].Alive) Assign(i, firstNew);
        return true;
    }

    const std::vector<int>& Corners() const { return m_Corners; }

private:
    template <class F> int Farthest(F measure) const {
        int best = 0;
        for (int i = 1; i < static_cast<int>(m_P.size()); ++i)
            if (measure(m_P[i]) > measure(m_P[best])) best = i;
        return best;
    }
    bool IsCorner(int i) const { return std::find(m_Corners.begin(), m_Corners.end(), i) != m_Corners.end(); }
    void Take(int i) {
        m_Corners.push_back(i);
        m_Face[i] = -1;
    }
    void AddFace(int a, int b, int c) {
        Face f{{a, b, c}, glm::cross(m_P[b] - m_P[a], m_P[c] - m_P[a]), 0};
        const float len = glm::length(f.N);
        f.N = len > 0 ? f.N / len : glm::vec3(0);
        f.D = glm::dot(f.N, m_P[a]);
        m_Faces.push_back(f);
    }
    // Files point i under the face (from `from` on) it stands farthest outside of, or as inside.
    void Assign(int i, size_t from) {
        if (m_Dist.size() != m_P.size()) m_Dist.assign(m_P.size(), 0);
        m_Face[i] = -1;
        float far = m_Eps;
        for (size_t k = from; k < m_Faces.size(); ++k) {
            if (!m_Faces[k].Alive) continue;
            const float d = glm::dot(m_Faces[k].N, m_P[i]) - m_Faces[k].D;
            if (d > far) { far = d; m_Face[i] = static_cast<int>(k); }
        }
        m_Dist[i] = far;
    }

    const std::vector<glm::vec3>& m_P;
    float m_Eps;
    std::vector<int> m_Face;     // per point: the face it is outside of, -1 when inside or a corner
    std::vector<float> m_Dist;   // per point: how far outside that face
    std::vector<Face> m_Faces;
    std::vector<int> m_Corners;
};

}  // namespace

std::vector<glm::vec3> SimplifiedHullPoints(const Mesh& mesh, size_t maxPoints) {
    if (maxPoints < 4) return ConvexHullPoints(mesh, maxPoints);
    std::vector<glm::vec3> used = UsedPositions(mesh);
    if (used.size() <= maxPoints) return used;
    glm::vec3 lo = used[0], hi = used[0];
    for (glm::vec3 p : used) { lo = glm::min(lo, p); hi = glm::max(hi, p); }
    // Closer than this to a face counts as on it: far below anything a body could show, far
    // above what rounding makes of a plane through points this far apart.
    const float eps = 1e-5f * (glm::length(hi - lo) + glm::length(lo + hi));
    Grower g(used, eps);
    if (!g.Start()) return ConvexHullPoints(mesh, maxPoints);  // flat: nothing to grow
    while (g.Corners().size() < maxPoints && g.Grow()) {}
    std::vector<glm::vec3> out;
    out.reserve(g.Corners().size());
    for (int i : g.Corners()) out.push_back(used[static_cast<size_t>(i)]);
    return out;
}

}  // namespace engine
