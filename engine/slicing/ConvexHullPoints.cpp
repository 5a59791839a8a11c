#include <algorithm>
#include <cmath>

#include "engine/slicing/MeshSlicer.h"
#include "engine/maths/Maths.h"

namespace engine {

std::vector<glm::vec3> ConvexHullPoints(const Mesh& mesh, size_t maxPoints) {
    std::vector<glm::vec3> out;
    const auto& P = mesh.Positions;
    if (maxPoints == 0 || P.empty()) return out;
    // Only vertices that triangles use: a hull can hold an unused vertex in the plane.
    std::vector<glm::vec3> used;
    {
        std::vector<uint8_t> mark(P.size(), 0);
        for (auto& sub : mesh.SubMeshes)
            for (uint32_t i : sub)
                if (i < P.size()) mark[i] = 1;
        used.reserve(P.size());
        for (size_t i = 0; i < P.size(); ++i)
            if (mark[i]) used.push_back(P[i]);
    }
    if (used.empty()) return out;
    out.reserve(std::min(maxPoints, used.size()));
    auto addUnique = [&](glm::vec3 p) {
        if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    };
    if (used.size() <= maxPoints) {
        for (auto& p : used) addUnique(p);
        return out;
    }
    // Support points: the six axes first (the bounding box), then the eight diagonals, then a
    // Fibonacci spiral of directions for the rest of the budget. Each direction's farthest
    // vertex is on the convex hull, so the result is a subset of the hull's corners.
    std::vector<glm::vec3> dirs = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int k = 0; k < 8; ++k) dirs.push_back(glm::vec3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1));
    const size_t spiral = 2 * maxPoints;
    const float golden = 2.39996322972865332f;
    for (size_t k = 0; k < spiral; ++k) {
        float y = 1.0f - 2.0f * (float(k) + 0.5f) / float(spiral);
        float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
        dirs.push_back(glm::vec3(r * engine::maths::Cos(golden * float(k)), y, r * engine::maths::Sin(golden * float(k))));
    }
    for (auto& d : dirs) {
        size_t best = 0;
        float bestDot = glm::dot(used[0], d);
        for (size_t i = 1; i < used.size(); ++i) {
            float v = glm::dot(used[i], d);
            if (v > bestDot) {
                bestDot = v;
                best = i;
            }
        }
        addUnique(used[best]);
        if (out.size() == maxPoints) break;
    }
    return out;
}

}  // namespace engine
