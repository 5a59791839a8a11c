// The few-cornered hulls cut halves collide with: they keep to the budget, take their corners
// from the mesh, and leave as little of the mesh sticking out as the budget allows.
#include "engine/slicing/MeshSlicer.h"
#include "tests/support/TestMeshes.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <set>
#include <tuple>
#include <utility>

using namespace engine;

namespace {

using Key = std::tuple<float, float, float>;
Key KeyOf(glm::vec3 p) { return {p.x, p.y, p.z}; }

std::vector<glm::vec3> UsedPositions(const Mesh& m) {
    std::vector<glm::vec3> out;
    for (auto& sub : m.SubMeshes)
        for (uint32_t i : sub) out.push_back(m.Positions[i]);
    return out;
}

// How far the farthest of `mesh`'s vertices stands outside the hull of `corners`: its height
// over the hull's face planes (found by brute force: every plane through three corners with all
// corners on one side), which is what a body resting on that face would sink by.
float Outside(const std::vector<glm::vec3>& corners, const std::vector<glm::vec3>& mesh) {
    std::vector<std::pair<glm::vec3, float>> planes;
    const size_t n = corners.size();
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b)
            for (size_t c = b + 1; c < n; ++c) {
                glm::vec3 nrm = glm::cross(corners[b] - corners[a], corners[c] - corners[a]);
                const float len = glm::length(nrm);
                if (len < 1e-6f) continue;
                nrm /= len;
                float d = glm::dot(nrm, corners[a]);
                int above = 0, below = 0;
                for (glm::vec3 p : corners) {
                    const float s = glm::dot(nrm, p) - d;
                    above += s > 1e-5f;
                    below += s < -1e-5f;
                }
                if (above && below) continue;
                if (above) { nrm = -nrm; d = -d; }
                planes.emplace_back(nrm, d);
            }
    float worst = 0;
    for (glm::vec3 p : mesh) {
        float over = -1e30f;
        for (auto& [nrm, d] : planes) over = std::max(over, glm::dot(nrm, p) - d);
        worst = std::max(worst, over);
    }
    return worst;
}

struct SimplifyCase {
    const char* Name;
    std::function<Mesh()> Make;
    size_t MaxPoints;
    float Tolerance;   // the farthest any vertex may stand outside, in mesh units
    size_t Expected;   // corners expected, 0 for the whole budget
};

Mesh CutSphere() { return *Slice(MakeSphereWithTriangles(2000), glm::mat4(1), {{0, 0.3f, 0}, {0.2f, 1, 0}})->Upper; }
Mesh CutTorus() { return *Slice(MakeTorus(2, 0.5f, 24, 12), glm::mat4(1), {{0.5f, 0, 0}, {1, 0.4f, 0.3f}})->Lower; }

const SimplifyCase kSimplify[] = {
    {"Sphere24", [] { return MakeSphereWithTriangles(2000); }, 24, 0.2f, 0},
    {"Sphere16", [] { return MakeSphereWithTriangles(2000); }, 16, 0.25f, 0},
    {"SphereCapAfterACut", CutSphere, 24, 0.1f, 0},
    {"TorusPieceAfterACut", CutTorus, 24, 0.22f, 0},
    // Every vertex of a subdivided box lies on the hull of its eight corners: the growth stops
    // there with the budget unspent.
    {"BoxStopsAtItsCorners", [] { return MakeBox({1, 2, 3}, 4); }, 24, 1e-5f, 8},
    {"LPrismFewerPositionsThanBudget", [] { return MakeLPrism(); }, 24, 1e-5f, 12},
};

class Simplified : public testing::TestWithParam<SimplifyCase> {};

TEST_P(Simplified, KeepsToTheBudgetTakesMeshCornersAndStaysCloseToTheMesh) {
    const SimplifyCase& c = GetParam();
    const Mesh mesh = c.Make();
    const auto pts = SimplifiedHullPoints(mesh, c.MaxPoints);
    std::set<Key> input, output;
    for (auto p : mesh.Positions) input.insert(KeyOf(p));
    for (auto p : pts) {
        EXPECT_TRUE(input.count(KeyOf(p))) << "point not from the mesh";
        EXPECT_TRUE(output.insert(KeyOf(p)).second) << "point repeated";
    }
    EXPECT_EQ(pts.size(), c.Expected ? c.Expected : c.MaxPoints);
    const float outside = Outside(pts, UsedPositions(mesh));
    EXPECT_LE(outside, c.Tolerance);
    // The point of growing farthest-out first: no worse than sampling the same number of
    // corners along fixed directions, and on round shapes clearly better.
    if (c.Expected == 0) {
        const float sampled = Outside(ConvexHullPoints(mesh, c.MaxPoints), UsedPositions(mesh));
        EXPECT_LT(outside, sampled) << "sampled along directions: " << sampled;
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, Simplified, testing::ValuesIn(kSimplify), [](const auto& i) { return std::string(i.param.Name); });

// Flat point sets have no tetrahedron to grow from, and budgets below four none to hold: both
// take the directional sample, which still keeps to the budget and to the mesh's positions.
TEST(SimplifiedEdges, FlatMeshesAndTinyBudgetsFallBackToTheSample) {
    const Mesh flat = MakeBox({1, 1, 0}, 8);  // 81 positions, all in one plane
    for (size_t budget : {size_t(3), size_t(24)}) {
        SCOPED_TRACE(budget);
        const Mesh box = MakeBox({1, 2, 3}, 2);
        const Mesh& mesh = budget < 4 ? box : flat;
        EXPECT_EQ(SimplifiedHullPoints(mesh, budget), ConvexHullPoints(mesh, budget));
    }
    EXPECT_TRUE(SimplifiedHullPoints(Mesh{}, 24).empty());
}

// Vertices no triangle uses take no part: one far off would stretch the collider.
TEST(SimplifiedEdges, UnusedVerticesAreIgnored) {
    Mesh mesh = MakeSphereWithTriangles(500);
    mesh.Positions.push_back({50, 0, 0});
    mesh.Normals.push_back({1, 0, 0});
    mesh.UVs.push_back({0, 0});
    mesh.Colors.push_back({1, 1, 1, 1});
    for (auto p : SimplifiedHullPoints(mesh, 24)) EXPECT_LE(p.x, 1.0001f);
}

}  // namespace
