// What the hulls carry besides positions: sub-meshes kept apart, attributes interpolated along
// cut edges, and the cut face's own attributes. The fixture's UVs, colours and bone weights are
// linear functions of position, which interpolation along an edge must reproduce exactly.
#include "SliceChecks.h"
#include "engine/slicing/MeshSlicer.h"
#include "tests/support/TestMeshes.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace slicetest;

namespace {

// Builds a sphere whose UVs, colours and bone weights are computed from position, cuts it, and
// evaluates the same functions at the hulls' vertices to check what the slicer stored there. The
// three functions below thus supply both the input and the expected values, so they must stay
// linear: a curved one would differ from a blend along a straight edge. Two further tests use a
// box with disjoint bone sets and a torus stripped to its positions.
glm::vec2 UVAt(glm::vec3 p) { return glm::vec2(p.x + 2 * p.y, p.z - p.y) * 0.5f; }
glm::vec4 ColorAt(glm::vec3 p) { return glm::vec4(p * 0.25f + 0.5f, 1); }
float BoneThreeAt(glm::vec3 p) { return 0.5f + 0.25f * p.x; }  // bone 7 takes the rest

// Adds up matching slots instead of reading a fixed one, so the checks don't depend on the order
// in which a blend stores its bones. An absent bone gives 0.
float WeightOf(const BoneWeights& b, uint32_t bone) {
    float w = 0;
    for (int k = 0; k < 4; ++k)
        if (b.Index[k] == bone) w += b.Weight[k];
    return w;
}

// Sphere of radius 1 split into two sub-meshes (x < 0 and the rest), skinned to two bones.
Mesh TwoMaterialSkinnedSphere() {
    Mesh m = MakeUVSphere(1, 10, 20);
    m.UVs.clear();
    m.Colors.clear();
    for (auto p : m.Positions) {
        m.UVs.push_back(UVAt(p));
        m.Colors.push_back(ColorAt(p));
        BoneWeights b;
        b.Index = {3, 7, 0, 0};
        b.Weight = {BoneThreeAt(p), 1 - BoneThreeAt(p), 0, 0};
        m.Bones.push_back(b);
    }
    // Copied first, because the assign below discards the list the triangles are read from.
    std::vector<uint32_t> all = m.SubMeshes[0];
    m.SubMeshes.assign(2, {});
    for (size_t k = 0; k < all.size(); k += 3) {
        // The sum has the same sign as the centroid's x, so there is no need to divide by three. A
        // sum of exactly 0 goes to sub-mesh 1.
        float cx = m.Positions[all[k]].x + m.Positions[all[k + 1]].x + m.Positions[all[k + 2]].x;
        auto& dst = m.SubMeshes[cx < 0 ? 0 : 1];
        dst.insert(dst.end(), {all[k], all[k + 1], all[k + 2]});
    }
    return m;
}

const SlicePlane kPlane{{0.1f, 0.2f, 0}, {0.3f, 1, 0.2f}};

TEST(SliceAttributes, EachSubMeshKeepsItsOwnTrianglesAndTheCutFaceComesLast) {
    const Mesh mesh = TwoMaterialSkinnedSphere();
    auto cut = Slice(mesh, glm::mat4(1), kPlane);
    ASSERT_TRUE(cut);
    for (const Mesh* h : {cut->Upper.get(), cut->Lower.get()}) {
        ASSERT_EQ(h->SubMeshes.size(), 3u);
        EXPECT_FALSE(h->SubMeshes[2].empty());
        // Pieces of sub-mesh 0 all come from the x < 0 side (up to the triangles that straddle x = 0).
        for (uint32_t i : h->SubMeshes[0]) { EXPECT_LT(h->Positions[i].x, 0.32f); }
        // Triangles are sorted by centroid, so one may reach across x = 0, though by less than its
        // own width: 20 segments give equator edges of 2 * sin(9 degrees), about 0.313, just under
        // the 0.32 allowed.
        for (uint32_t i : h->SubMeshes[1]) { EXPECT_GT(h->Positions[i].x, -0.32f); }
    }
    for (size_t s = 0; s < 2; ++s) {
        double a = Area(mesh, s, s + 1);
        EXPECT_NEAR(Area(*cut->Upper, s, s + 1) + Area(*cut->Lower, s, s + 1), a, 1e-5 * a) << "sub-mesh " << s;
    }
}

TEST(SliceAttributes, SurfaceAttributesAreInterpolatedAlongCutEdges) {
    const Mesh mesh = TwoMaterialSkinnedSphere();
    auto cut = Slice(mesh, glm::mat4(1), kPlane);
    ASSERT_TRUE(cut);
    const Plane plane = Plane::From(kPlane);
    for (const Mesh* h : {cut->Upper.get(), cut->Lower.get()}) {
        ASSERT_EQ(h->UVs.size(), h->Positions.size());
        ASSERT_EQ(h->Colors.size(), h->Positions.size());
        ASSERT_EQ(h->Bones.size(), h->Positions.size());
        size_t onCut = 0;
        for (size_t s = 0; s < 2; ++s)
            for (uint32_t i : h->SubMeshes[s]) {
                glm::vec3 p = h->Positions[i];
                // Only the two surface sub-meshes are walked, so a hit here is a surface vertex on
                // the plane, not one of the cut face's. Repeats don't matter, as the count just
                // has to be above zero.
                onCut += std::fabs(plane.Distance(p)) < 1e-5;
                EXPECT_LT(glm::distance(h->UVs[i], UVAt(p)), 1e-5f);
                EXPECT_LT(glm::distance(h->Colors[i], ColorAt(p)), 1e-5f);
                EXPECT_NEAR(WeightOf(h->Bones[i], 3), BoneThreeAt(p), 1e-5f);
                EXPECT_NEAR(WeightOf(h->Bones[i], 3) + WeightOf(h->Bones[i], 7), 1.0f, 1e-5f);
                EXPECT_NEAR(glm::length(h->Normals[i]), 1.0f, 1e-5f);
                // On a unit sphere the normal is the direction of the position. The limit of 0.98
                // is about 11.5 degrees, while a normal copied from the far end of an 18 degree
                // edge could score as low as 0.951.
                EXPECT_GT(glm::dot(h->Normals[i], glm::normalize(p)), 0.98f) << "normal not blended from its edge";
            }
        EXPECT_GT(onCut, 0u) << "fixture must produce cut points";
    }
}

TEST(SliceAttributes, CutFaceVerticesFaceOutWhiteAndSkinnedLikeTheSurfaceBeneath) {
    const Mesh mesh = TwoMaterialSkinnedSphere();
    auto cut = Slice(mesh, glm::mat4(1), kPlane);
    ASSERT_TRUE(cut);
    const glm::vec3 n = glm::normalize(kPlane.Normal);
    for (const Mesh* h : {cut->Upper.get(), cut->Lower.get()}) {
        const glm::vec3 out = h == cut->Upper.get() ? -n : n;
        for (uint32_t i : h->SubMeshes[2]) {
            EXPECT_LT(glm::distance(h->Normals[i], out), 1e-5f);
            // Exact white can't come from blending the fixture's colours, whose channels stay
            // between 0.25 and 0.75 on this sphere.
            EXPECT_EQ(h->Colors[i], glm::vec4(1));
            EXPECT_NEAR(WeightOf(h->Bones[i], 3), BoneThreeAt(h->Positions[i]), 1e-5f);
        }
    }
}

// Bone blending keeps the four strongest influences of the two ends, renormalised.
TEST(SliceAttributes, BlendOfDisjointBoneSetsKeepsTheStrongestFour) {
    Mesh m = MakeBox({1, 1, 1});
    for (auto p : m.Positions) {
        BoneWeights b;
        if (p.y > 0) b.Index = {1, 2, 3, 4}, b.Weight = {0.4f, 0.3f, 0.2f, 0.1f};
        else b.Index = {5, 6, 7, 8}, b.Weight = {0.4f, 0.3f, 0.2f, 0.1f};
        m.Bones.push_back(b);
    }
    auto cut = Slice(m, glm::mat4(1), {{0, -0.5f, 0}, {0, 1, 0}});  // a quarter of the way up
    ASSERT_TRUE(cut);
    const Mesh& h = *cut->Upper;
    size_t checked = 0;
    for (size_t i = 0; i < h.Positions.size(); ++i) {
        if (std::fabs(h.Positions[i].y + 0.5f) > 1e-6f) continue;
        const BoneWeights& b = h.Bones[i];
        // 0.75 of the lower end's set, 0.25 of the upper's: 0.3, 0.225, 0.15 beat 0.1 (bone 1).
        EXPECT_NEAR(WeightOf(b, 5), 0.3f / 0.775f, 1e-5f);
        // The divisor is the sum of the four kept weights: 0.3 + 0.225 + 0.15 + 0.1 = 0.775. Bones
        // 8 and 2, at 0.075 each, are among those dropped.
        EXPECT_NEAR(WeightOf(b, 6), 0.225f / 0.775f, 1e-5f);
        EXPECT_NEAR(WeightOf(b, 7), 0.15f / 0.775f, 1e-5f);
        EXPECT_NEAR(WeightOf(b, 1), 0.1f / 0.775f, 1e-5f);
        ++checked;
    }
    EXPECT_GT(checked, 0u);
}

TEST(SliceAttributes, PositionOnlyMeshGivesPositionOnlyHulls) {
    Mesh m = MakeTorus(2, 0.5f, 16, 8);
    m.Normals.clear();
    m.UVs.clear();
    m.Colors.clear();
    auto cut = Slice(m, glm::mat4(1), {{0, 0.1f, 0}, {0, 1, 0}});
    ASSERT_TRUE(cut);
    for (const Mesh* h : {cut->Upper.get(), cut->Lower.get()}) {
        EXPECT_TRUE(WellFormed(*h));
        // WellFormed also accepts full-sized arrays, so emptiness needs its own check: the cut
        // face must not bring in attributes the input lacks.
        EXPECT_TRUE(h->Normals.empty() && h->UVs.empty() && h->Colors.empty() && h->Bones.empty());
        EXPECT_EQ(UnmatchedEdges(*h), 0u);
    }
}

}  // namespace
