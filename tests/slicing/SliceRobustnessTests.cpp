// Misses, hard input and object transforms. Hard input must never crash or produce NaN and must
// still give a sensible result: every surface triangle kept on its side, nothing lost or gained.
#include "SliceChecks.h"
#include "engine/slicing/MeshSlicer.h"
#include "tests/support/TestMeshes.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>
#include <functional>

using namespace engine;
using namespace slicetest;

namespace {

struct MissCase {
    const char* Name;
    std::function<Mesh()> Make;
    glm::mat4 LocalToWorld;
    SlicePlane Plane;
};

const MissCase kMisses[] = {
    {"PlaneAbove", [] { return MakeUVSphere(1, 8, 16); }, glm::mat4(1), {{0, 1.5f, 0}, {0.1f, 1, 0}}},
    {"PlaneBelowNormalDown", [] { return MakeUVSphere(1, 8, 16); }, glm::mat4(1), {{0, -1.5f, 0}, {0, -1, 0}}},
    {"TouchesOnlyThePole", [] { return MakeUVSphere(1, 8, 16); }, glm::mat4(1), {{0, 1, 0}, {0, 1, 0}}},
    {"ContainsATopFace", [] { return MakeBox({1, 1, 1}, 2); }, glm::mat4(1), {{0, 1, 0}, {0, 1, 0}}},
    {"ContainsABottomFaceNormalUp", [] { return MakeBox({1, 1, 1}); }, glm::mat4(1), {{0, -1, 0}, {0, 1, 0}}},
    {"MissAfterTranslation", [] { return MakeBox({1, 1, 1}); }, glm::translate(glm::mat4(1), {5, 0, 0}), {{0, 0, 0}, {1, 0, 0}}},
    {"ZeroNormal", [] { return MakeBox({1, 1, 1}); }, glm::mat4(1), {{0, 0, 0}, {0, 0, 0}}},
    {"SingularTransform", [] { return MakeBox({1, 1, 1}); }, glm::scale(glm::mat4(1), {0, 0, 0}), {{0, 0, 0}, {0, 1, 0}}},
    {"EmptyMesh", [] { return Mesh{}; }, glm::mat4(1), {{0, 0, 0}, {0, 1, 0}}},
    {"NoTriangles", [] { Mesh m = MakeBox({1, 1, 1}); m.SubMeshes.clear(); return m; }, glm::mat4(1), {{0, 0, 0}, {0, 1, 0}}},
    {"OnlyInvalidIndices", [] { Mesh m = MakeBox({1, 1, 1}); m.SubMeshes = {{0, 1, 999}}; return m; }, glm::mat4(1), {{0, 0, 0}, {0, 1, 0}}},
};

class SliceMiss : public testing::TestWithParam<MissCase> {};

TEST_P(SliceMiss, ReportsAMissAndLeavesTheInputAlone) {
    const MissCase& c = GetParam();
    const Mesh mesh = c.Make();
    const Mesh before = mesh;
    EXPECT_FALSE(Slice(mesh, c.LocalToWorld, c.Plane).has_value());
    EXPECT_TRUE(SameMesh(mesh, before));
}

INSTANTIATE_TEST_SUITE_P(Planes, SliceMiss, testing::ValuesIn(kMisses), [](const auto& i) { return std::string(i.param.Name); });

TEST(SliceHit, LeavesTheInputAlone) {
    Mesh mesh = MakeTorus(2, 0.5f, 16, 8);
    mesh.SubMeshes.push_back({0, 1, 2});
    const Mesh before = mesh;
    ASSERT_TRUE(Slice(mesh, glm::rotate(glm::mat4(1), 0.4f, glm::vec3(1, 0, 0)), {{0, 0, 0}, {0, 1, 0.3f}}));
    EXPECT_TRUE(SameMesh(mesh, before));
}

// ---- hard input -------------------------------------------------------------------------

Mesh SphereWithDegenerateTriangles() {
    Mesh m = MakeUVSphere(1, 8, 16);
    auto& s = m.SubMeshes[0];
    // Repeated index, and three distinct collinear points straddling the plane.
    s.insert(s.end(), {s[30], s[30], s[31]});
    uint32_t base = uint32_t(m.Positions.size());
    for (float y : {-0.5f, 0.0f, 0.5f}) {
        m.Positions.push_back({0.1f, y, 0.1f});
        m.Normals.push_back({0, 1, 0});
        m.UVs.push_back({0, 0});
        m.Colors.push_back({1, 1, 1, 1});
    }
    s.insert(s.end(), {base, base + 1, base + 2, base, base + 2, base + 2});
    return m;
}

// Removes the triangles whose centroid satisfies `drop`.
Mesh WithoutTriangles(Mesh m, std::function<bool(glm::vec3)> drop) {
    auto& s = m.SubMeshes[0];
    std::vector<uint32_t> kept;
    for (size_t k = 0; k < s.size(); k += 3) {
        glm::vec3 c = (m.Positions[s[k]] + m.Positions[s[k + 1]] + m.Positions[s[k + 2]]) / 3.0f;
        if (!drop(c)) kept.insert(kept.end(), {s[k], s[k + 1], s[k + 2]});
    }
    s = kept;
    return m;
}

Mesh SingleTriangle() {
    Mesh m;
    m.Positions = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    m.Normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    m.SubMeshes = {{0, 1, 2}};
    return m;
}

// Two unit cubes touching along one edge (the z axis): a non-manifold edge whose cut is a
// point where two loops touch.
Mesh CubesSharingAnEdge() {
    Mesh m = Translated(MakeBox({0.5f, 0.5f, 0.5f}), {0.5f, 0.5f, 0});
    Append(m, Translated(MakeBox({0.5f, 0.5f, 0.5f}), {-0.5f, -0.5f, 0}));
    return m;
}

uint32_t IndexOf(const Mesh& m, glm::vec3 p) {
    for (size_t i = 0; i < m.Positions.size(); ++i)
        if (m.Positions[i] == p) return uint32_t(i);
    ADD_FAILURE() << "no vertex at the fin's root";
    return 0;
}

// A box with a single-sided fin hanging off one of its vertical edges, sharing its vertices.
// Either winding: the fin's cut edge then leads into the box's loop or out of it. The fin goes
// between the first face and the rest, so a walk round the box's loop meets it half way.
Mesh BoxWithFin(bool flipFin) {
    Mesh m = MakeBox({1, 1, 1});
    uint32_t top = IndexOf(m, {1, 1, 1}), bottom = IndexOf(m, {1, 1, -1});
    uint32_t tip = uint32_t(m.Positions.size());
    m.Positions.push_back({2, 2, 0});
    m.Normals.push_back({1, -1, 0});
    m.UVs.push_back({0, 0});
    m.Colors.push_back({1, 1, 1, 1});
    if (flipFin) std::swap(top, bottom);
    m.SubMeshes[0].insert(m.SubMeshes[0].begin() + 6, {top, bottom, tip});
    return m;
}

struct HardCase {
    const char* Name;
    std::function<Mesh()> Make;
    SlicePlane Plane;
    bool Closed;           // input is a closed surface: expect watertight hulls, volume kept
    double CapArea = -1;   // expected cut-face area of each hull, when known; 0 = no face
    bool Manifold = true;  // closed hulls must also use every edge exactly once per direction
};

const HardCase kHard[] = {
    {"VertexRingOnPlane", [] { return MakeUVSphere(1, 8, 16); }, {{0, 0, 0}, {0, 1, 0}}, true},
    {"VertexRingAHairAbovePlane", [] { return MakeUVSphere(1, 8, 16); }, {{0, -1e-7f, 0}, {0, 1, 0}}, true},
    {"SliversNextToVertexRing", [] { return MakeUVSphere(1, 8, 16); }, {{0, 1e-4f, 0}, {0, 1, 0.001f}}, true},
    {"PlaneThroughBoxEdges", [] { return MakeBox({1, 1, 1}); }, {{0, 0, 0}, {1, 1, 0}}, true, 4 * std::sqrt(2.0)},
    {"PlaneThroughBoxDiagonalFaces", [] { return MakeBox({1, 1, 1}); }, {{0, 0, 0}, {1, 0, -1}}, true, 4 * std::sqrt(2.0)},
    {"PlaneContainingCoplanarStepFace", [] { return MakeLPrism(); }, {{0, 0, 0}, {0, 1, 0}}, true, 1.0},
    {"DegenerateTriangles", SphereWithDegenerateTriangles, {{0, 0.05f, 0}, {0, 1, 0.1f}}, false},
    {"OpenMeshHoleAwayFromCut",
     [] { return WithoutTriangles(MakeUVSphere(1, 8, 16), [](glm::vec3 c) { return c.y < -0.8f; }); },
     {{0, 0, 0}, {0, 1, 0}}, false, 0.5 * 16 * std::sin(2 * 3.14159265358979 / 16)},
    {"OpenMeshHoleAcrossCut",
     [] { return WithoutTriangles(MakeUVSphere(1, 8, 16), [](glm::vec3 c) { return c.x > 0.5f && std::fabs(c.y) < 0.3f; }); },
     {{0, 0.01f, 0}, {0, 1, 0}}, false, 0.0},
    {"SingleTriangle", SingleTriangle, {{0, 0, 0}, {0, 1, 0}}, false, 0.0},
    {"NonManifoldEdgeThroughPlane", CubesSharingAnEdge, {{0, 0, 0.1f}, {0, 0, 1}}, true, 2.0, false},
    {"NonManifoldEdgeInPlane", CubesSharingAnEdge, {{0, 0, 0}, {1, -1, 0}}, true, 2 * std::sqrt(2.0), false},
    {"FinHangingOffTheSolid", [] { return BoxWithFin(false); }, {{0, 0, 0.2f}, {0, 0, 1}}, false, 4.0},
    {"FinHangingOffTheSolidFlipped", [] { return BoxWithFin(true); }, {{0, 0, 0.2f}, {0, 0, 1}}, false, 4.0},
    {"InsideOut", [] { Mesh m; Append(m, MakeTorus(2, 0.5f, 16, 8), true); return m; }, {{0, 0.1f, 0}, {0, 1, 0.2f}}, false},
    // Its loops are wound like holes with nothing around them: filled by nesting, as a ring.
    {"InsideOutRingThroughVertexRings", [] { Mesh m; Append(m, MakeTorus(2, 0.5f, 32, 16), true); return m; },
     {{0, 0, 0}, {0, 1, 0}}, false, 0.5 * 32 * (2.5 * 2.5 - 1.5 * 1.5) * std::sin(2 * 3.14159265358979 / 32)},
    {"DuplicatedFaces", [] { Mesh m = MakeBox({1, 1, 1}); Append(m, MakeBox({1, 1, 1})); return m; }, {{0, 0.2f, 0}, {0.1f, 1, 0}}, false},
    {"FarFromOrigin", [] { return Translated(MakeUVSphere(1, 8, 16), {1000, -2000, 500}); }, {{1000, -2000.3f, 500}, {0.3f, 1, 0}}, true},
};

class SliceHardInput : public testing::TestWithParam<HardCase> {};

TEST_P(SliceHardInput, GivesASensibleResult) {
    const HardCase& c = GetParam();
    const Mesh mesh = c.Make();
    const Plane plane = Plane::From(c.Plane);
    auto cut = Slice(mesh, glm::mat4(1), c.Plane);
    ASSERT_TRUE(cut.has_value());
    const Mesh& up = *cut->Upper;
    const Mesh& lo = *cut->Lower;
    const double scale = 1 + glm::length(glm::dvec3(mesh.Positions[0]));
    for (const Mesh* h : {&up, &lo}) {
        SCOPED_TRACE(h == &up ? "upper" : "lower");
        EXPECT_TRUE(WellFormed(*h));
        EXPECT_TRUE(AllFinite(*h));
        EXPECT_EQ(h->SubMeshes.size(), mesh.SubMeshes.size() + 1);
        EXPECT_GT(SurfaceArea(*h), 0);
        if (c.Closed) {
            EXPECT_EQ(UnmatchedEdges(*h, c.Manifold), 0u);
        }
        if (c.CapArea >= 0) {
            EXPECT_NEAR(CapArea(*h), c.CapArea, 1e-4 * scale);
        }
    }
    EXPECT_LE(WorstSide(up, plane, +1), 1e-5 * scale);
    EXPECT_LE(WorstSide(lo, plane, -1), 1e-5 * scale);
    EXPECT_NEAR(SurfaceArea(up) + SurfaceArea(lo), Area(mesh), 1e-5 * Area(mesh) * scale);
    if (c.Closed) {
        EXPECT_NEAR(Volume(up) + Volume(lo), Volume(mesh), 1e-5 * std::fabs(Volume(mesh)) * scale * scale);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SliceHardInput, testing::ValuesIn(kHard), [](const auto& i) { return std::string(i.param.Name); });

// ---- transforms -------------------------------------------------------------------------

// The plane is given in world space and the hulls come back in local space: mapping the hulls
// to world must give the same solids as cutting a world-space copy of the mesh.
TEST(SliceTransform, NonUniformScaleAndRotationCutWhereTheWorldPlaneIs) {
    const Mesh mesh = MakeLPrism(1, 1);
    const glm::mat4 M = glm::translate(glm::mat4(1), {3, -2, 5}) *
                        glm::rotate(glm::mat4(1), 0.7f, glm::normalize(glm::vec3(1, 2, 3))) *
                        glm::scale(glm::mat4(1), {2, 0.5f, 3});
    const SlicePlane world{glm::vec3(M * glm::vec4(0.1f, 0.2f, 0, 1)), {0.3f, 1, -0.2f}};
    const Plane plane = Plane::From(world);

    Mesh inWorld = mesh;
    for (auto& p : inWorld.Positions) p = glm::vec3(M * glm::vec4(p, 1));
    auto local = Slice(mesh, M, world);
    auto reference = Slice(inWorld, glm::mat4(1), world);
    ASSERT_TRUE(local && reference);

    const double det = double(glm::determinant(M));
    const glm::vec3 localNormal = glm::normalize(glm::transpose(glm::mat3(M)) * world.Normal);
    for (int side = 0; side < 2; ++side) {
        const Mesh& h = side == 0 ? *local->Upper : *local->Lower;
        const Mesh& ref = side == 0 ? *reference->Upper : *reference->Lower;
        const double sign = side == 0 ? 1 : -1;
        EXPECT_LE(WorstSide(h, plane, sign, M), 1e-4);
        EXPECT_NEAR(det * Volume(h), Volume(ref), 1e-4 * Volume(ref));
        EXPECT_EQ(UnmatchedEdges(h), 0u);
        for (uint32_t i : h.SubMeshes.back()) {
            EXPECT_NEAR(plane.Distance(glm::vec3(M * glm::vec4(h.Positions[i], 1))), 0, 1e-4);
            EXPECT_NEAR(glm::dot(h.Normals[i], localNormal), -sign, 1e-5) << "cap normal is not the local plane normal";
        }
    }
}

TEST(SliceTransform, MirroringTransformStillPutsUpperOnTheNormalSide) {
    const Mesh mesh = MakeBox({1, 1, 1}, 2);
    const glm::mat4 M = glm::scale(glm::mat4(1), {-1, 2, 1});
    const SlicePlane world{{0.5f, 0, 0}, {1, 0.1f, 0}};
    auto cut = Slice(mesh, M, world);
    ASSERT_TRUE(cut);
    EXPECT_LE(WorstSide(*cut->Upper, Plane::From(world), +1, M), 1e-5);
    EXPECT_LE(WorstSide(*cut->Lower, Plane::From(world), -1, M), 1e-5);
}

}  // namespace
