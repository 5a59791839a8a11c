// The cut face on shapes whose cross-section is known exactly: several loops, loops inside
// loops, concave outlines. Planes pass through vertex rings so the polygonal cross-section is
// a regular polygon whose area has a closed form.
#include "SliceChecks.h"
#include "engine/slicing/MeshSlicer.h"
#include "tests/support/TestMeshes.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace slicetest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Area of a regular n-gon with circumradius r.
double RegularPolygonArea(int n, double r) { return 0.5 * n * r * r * std::sin(2 * kPi / n); }

// Whether any cut-face triangle of `hull` covers the point (in the plane y = 0 or x = 0,
// selected by the two coordinates given).
bool CapCovers(const Mesh& hull, int ax, int ay, glm::dvec2 p) {
    const auto& cap = hull.SubMeshes.back();
    for (size_t k = 0; k < cap.size(); k += 3) {
        glm::dvec2 v[3];
        for (int j = 0; j < 3; ++j) v[j] = {hull.Positions[cap[k + j]][ax], hull.Positions[cap[k + j]][ay]};
        auto side = [&](int a, int b) { return (v[b].x - v[a].x) * (p.y - v[a].y) - (v[b].y - v[a].y) * (p.x - v[a].x); };
        double s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 0);
        if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
    }
    return false;
}

TEST(SliceCap, TorusCutAlongEquatorGivesARingWithAHole) {
    const int M = 32, N = 16;
    const double R = 2, r = 0.5;
    auto cut = Slice(MakeTorus(float(R), float(r), M, N), glm::mat4(1), {{0, 0, 0}, {0, 1, 0}});
    ASSERT_TRUE(cut);
    const double ring = RegularPolygonArea(M, R + r) - RegularPolygonArea(M, R - r);
    for (const Mesh* h : {cut->Upper.get(), cut->Lower.get()}) {
        SCOPED_TRACE(h == cut->Upper.get() ? "upper" : "lower");
        EXPECT_NEAR(CapArea(*h), ring, 1e-4 * ring);
        EXPECT_EQ(CapComponents(*h), 1u);
        EXPECT_EQ(CapBoundaryLoops(*h), 2u) << "outer rim and the rim of the hole";
        EXPECT_FALSE(CapCovers(*h, 0, 2, {0, 0})) << "the hole of the ring is filled";
        EXPECT_TRUE(CapCovers(*h, 0, 2, {R, 0}));
        EXPECT_TRUE(CapCovers(*h, 0, 2, {0, -R}));
    }
}

TEST(SliceCap, TorusCutThroughItsAxisGivesTwoSeparateDiscs) {
    const int M = 32, N = 16;
    const double r = 0.5;
    auto cut = Slice(MakeTorus(2, float(r), M, N), glm::mat4(1), {{0, 0, 0}, {1, 0, 0}});
    ASSERT_TRUE(cut);
    const double discs = 2 * RegularPolygonArea(N, r);
    for (const Mesh* h : {cut->Upper.get(), cut->Lower.get()}) {
        EXPECT_NEAR(CapArea(*h), discs, 1e-4 * discs);
        EXPECT_EQ(CapComponents(*h), 2u);
        EXPECT_EQ(CapBoundaryLoops(*h), 2u);
        EXPECT_FALSE(CapCovers(*h, 2, 1, {0, 0})) << "nothing between the two tube sections";
    }
}

// A hollow ball (shell between radii 2 and 3) with a solid ball of radius 1 inside: the cut
// face is a ring with a disc in its hole, three loops nested three deep.
TEST(SliceCap, LoopsNestedThreeDeepFillRingAndIsland) {
    const int S = 24;
    Mesh mesh = MakeUVSphere(3, 12, S);
    Append(mesh, MakeUVSphere(2, 12, S), /*flip=*/true);
    Append(mesh, MakeUVSphere(1, 12, S));
    auto cut = Slice(mesh, glm::mat4(1), {{0, 0, 0}, {0, 1, 0}});
    ASSERT_TRUE(cut);
    const double expected = RegularPolygonArea(S, 3) - RegularPolygonArea(S, 2) + RegularPolygonArea(S, 1);
    for (const Mesh* h : {cut->Upper.get(), cut->Lower.get()}) {
        EXPECT_NEAR(CapArea(*h), expected, 1e-4 * expected);
        EXPECT_EQ(CapComponents(*h), 2u);
        EXPECT_EQ(CapBoundaryLoops(*h), 3u);
        EXPECT_TRUE(CapCovers(*h, 0, 2, {0, 0}));
        EXPECT_FALSE(CapCovers(*h, 0, 2, {1.5, 0}));
        EXPECT_TRUE(CapCovers(*h, 0, 2, {0, 2.5}));
        EXPECT_EQ(UnmatchedEdges(*h), 0u);
    }
}

TEST(SliceCap, ConcaveOutlineIsFilledWithoutSpillingIntoItsNotch) {
    const float scale = 1.5f;
    auto cut = Slice(MakeLPrism(scale, 1), glm::mat4(1), {{0, 0, 0.2f}, {0, 0, 1}});
    ASSERT_TRUE(cut);
    for (const Mesh* h : {cut->Upper.get(), cut->Lower.get()}) {
        EXPECT_NEAR(CapArea(*h), 3.0 * scale * scale, 1e-5);
        const auto& cap = h->SubMeshes.back();
        for (size_t k = 0; k < cap.size(); k += 3) {
            glm::vec3 c = (h->Positions[cap[k]] + h->Positions[cap[k + 1]] + h->Positions[cap[k + 2]]) / 3.0f;
            EXPECT_FALSE(c.x > 1e-4f && c.y > 1e-4f) << "triangle in the notch of the L";
        }
    }
}

// The cut-face texture is a planar projection: distances in UV equal distances in the plane.
TEST(SliceCap, CutFaceTextureIsAPlanarProjection) {
    auto cut = Slice(MakeTorus(2, 0.5f, 24, 12), glm::mat4(1), {{0, 0.1f, 0}, {0.2f, 1, -0.1f}});
    ASSERT_TRUE(cut);
    const Mesh& h = *cut->Upper;
    const auto& cap = h.SubMeshes.back();
    ASSERT_FALSE(cap.empty());
    for (size_t k = 0; k < cap.size(); k += 3)
        for (int e = 0; e < 3; ++e) {
            uint32_t a = cap[k + e], b = cap[k + (e + 1) % 3];
            EXPECT_NEAR(glm::distance(h.UVs[a], h.UVs[b]), glm::distance(h.Positions[a], h.Positions[b]), 1e-4);
        }
}

}  // namespace
