// Point budgets for convex colliders of the halves.
#include "engine/slicing/MeshSlicer.h"
#include "tests/support/TestMeshes.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <set>

using namespace engine;

namespace {

struct HullCase {
    const char* Name;
    std::function<Mesh()> Make;
    size_t MaxPoints;
};

const HullCase kCases[] = {
    {"Sphere32", [] { return MakeSphereWithTriangles(2000); }, 32},
    {"SphereDefaultBudgetAfterACut",
     [] { return *Slice(MakeSphereWithTriangles(2000), glm::mat4(1), {{0, 0.3f, 0}, {0.2f, 1, 0}})->Upper; }, 32},
    {"Box8", [] { return MakeBox({1, 2, 3}, 3); }, 8},
    {"Torus16", [] { return MakeTorus(2, 0.5f, 24, 12); }, 16},
    {"TorusTight6", [] { return MakeTorus(2, 0.5f, 24, 12); }, 6},
    {"FewerPositionsThanBudget", [] { return MakeLPrism(); }, 64},
    {"BudgetBelowSix", [] { return MakeBox({1, 1, 1}, 2); }, 4},
    {"ZeroBudget", [] { return MakeBox({1, 1, 1}); }, 0},
};

class HullPoints : public testing::TestWithParam<HullCase> {};

TEST_P(HullPoints, StayInBudgetComeFromTheMeshAndKeepTheBoundingBox) {
    const HullCase& c = GetParam();
    const Mesh mesh = c.Make();
    const auto pts = ConvexHullPoints(mesh, c.MaxPoints);
    auto key = [](glm::vec3 p) { return std::tuple(p.x, p.y, p.z); };
    std::set<std::tuple<float, float, float>> input, output;
    for (auto p : mesh.Positions) input.insert(key(p));
    for (auto p : pts) {
        EXPECT_TRUE(input.count(key(p))) << "point not from the mesh";
        EXPECT_TRUE(output.insert(key(p)).second) << "point repeated";
    }
    EXPECT_LE(pts.size(), c.MaxPoints);
    // The budget is used in full unless the mesh has fewer distinct positions.
    EXPECT_EQ(pts.size(), std::min(c.MaxPoints, input.size()));
    if (c.MaxPoints >= 6) {
        glm::vec3 lo, hi;
        mesh.Bounds(lo, hi);
        glm::vec3 plo(std::numeric_limits<float>::max()), phi(-std::numeric_limits<float>::max());
        for (auto p : pts) {
            plo = glm::min(plo, p);
            phi = glm::max(phi, p);
        }
        EXPECT_EQ(plo, lo);
        EXPECT_EQ(phi, hi);
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, HullPoints, testing::ValuesIn(kCases), [](const auto& i) { return std::string(i.param.Name); });

// Every chosen point is a corner of the mesh's convex hull: no point strictly inside the box
// of a box-shaped mesh may be picked while corners remain.
TEST(HullPointsCorners, BoxGivesItsEightCorners) {
    const Mesh mesh = MakeBox({1, 2, 3}, 4);
    const auto pts = ConvexHullPoints(mesh, 8);
    ASSERT_EQ(pts.size(), 8u);
    for (auto p : pts) { EXPECT_EQ(glm::abs(p), glm::vec3(1, 2, 3)); }
}

}  // namespace

namespace {

// A hull may keep an unused vertex lying in the plane; an unused vertex must not stretch the
// collider.
TEST(HullPointsCorners, UnusedVerticesAreIgnored) {
    Mesh mesh = MakeBox({1, 1, 1});
    mesh.Positions.push_back({50, 0, 0});
    mesh.Normals.push_back({1, 0, 0});
    mesh.UVs.push_back({0, 0});
    mesh.Colors.push_back({1, 1, 1, 1});
    for (size_t budget : {size_t(4), size_t(32)}) {
        for (auto p : ConvexHullPoints(mesh, budget)) { EXPECT_LE(p.x, 1.0f); }
    }
}

}  // namespace
