// Cuts of closed meshes: whatever the plane, both hulls must be closed solids that together
// make up the original, each on its own side, with cut faces looking outwards.
#include "SliceChecks.h"
#include "engine/slicing/MeshSlicer.h"
#include "tests/support/TestMeshes.h"

#include <gtest/gtest.h>
#include <functional>

using namespace engine;
using namespace slicetest;

namespace {

// Cuts closed shapes and measures the two hulls against the original. Each table row gives a name,
// a mesh factory and a plane; the parameterised test builds the mesh, confirms that it is closed
// and wound outwards, slices it, then compares sides, volumes, areas and cut faces. A second test
// feeds one hull back into the slicer, and a seeded sweep repeats the main checks over many
// generated planes. Edges are matched by exact position, while volumes and areas are compared with
// relative tolerances.
struct ClosedCase {
    const char* Name;
    std::function<Mesh()> Make;
    SlicePlane Plane;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ClosedCase. Without it, a failure would show the parameter as raw bytes.
void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.Name; }

// Normals needn't have unit length, since Plane::From normalises them for the measurements. The
// names become test name suffixes, so they must be unique and free of spaces and punctuation. The
// step face rows put the plane right in a face of the mesh, once from each direction, so the
// coplanar triangles meet both orientations.
const ClosedCase kClosedCases[] = {
    {"SphereTilted", [] { return MakeUVSphere(1, 12, 24); }, {{0.05f, 0.1f, -0.03f}, {0.2f, 1, 0.1f}}},
    {"SphereEquatorThroughVertexRing", [] { return MakeUVSphere(1, 12, 24); }, {{0, 0, 0}, {0, 1, 0}}},
    {"SphereAlongSeam", [] { return MakeUVSphere(1, 12, 24); }, {{0, 0, 0}, {0, 0, 1}}},
    {"SphereThroughPolesAndSeamTilted", [] { return MakeUVSphere(1, 9, 17); }, {{0, 0, 0}, {0.001f, 0, 1}}},
    {"SphereSmallCapNearPole", [] { return MakeUVSphere(1, 16, 32); }, {{0, 0.97f, 0}, {0.1f, 1, 0}}},
    {"SphereFine", [] { return MakeSphereWithTriangles(5000); }, {{0, 0.01f, 0}, {0.05f, 1, 0.03f}}},
    {"BoxTilted", [] { return MakeBox({1, 1, 1}); }, {{0.1f, 0.2f, 0.3f}, {1, 2, 3}}},
    {"BoxDiagonalThroughEdges", [] { return MakeBox({1, 1, 1}); }, {{0, 0, 0}, {1, 1, 0}}},
    {"BoxGridLinesOnPlane", [] { return MakeBox({1, 1, 1}, 4); }, {{0, 0, 0}, {1, 0, 0}}},
    {"BoxCornerCut", [] { return MakeBox({1, 0.5f, 2}); }, {{0.8f, 0.3f, 1.6f}, {1, 1, 1}}},
    {"TorusEquatorThroughVertexRings", [] { return MakeTorus(2, 0.5f, 32, 16); }, {{0, 0, 0}, {0, 1, 0}}},
    {"TorusNearEquatorTilted", [] { return MakeTorus(2, 0.5f, 32, 16); }, {{0, 0.1f, 0}, {0, 1, 0.02f}}},
    {"TorusThroughAxis", [] { return MakeTorus(2, 0.5f, 32, 16); }, {{0, 0, 0}, {1, 0, 0}}},
    {"TorusThroughAxisTilted", [] { return MakeTorus(2, 0.5f, 30, 12); }, {{0.1f, 0, 0}, {1, 0.2f, 0.1f}}},
    {"LPrismAcrossExtrusion", [] { return MakeLPrism(); }, {{0, 0, 0.1f}, {0, 0, 1}}},
    {"LPrismAcrossExtrusionTilted", [] { return MakeLPrism(1, 2); }, {{0, 0, 0}, {0.3f, -0.2f, 1}}},
    {"LPrismThroughStepFace", [] { return MakeLPrism(); }, {{0, 0, 0}, {0, 1, 0}}},
    {"LPrismThroughStepFaceFlipped", [] { return MakeLPrism(); }, {{0, 0, 0}, {0, -1, 0}}},
    {"LPrismThroughInnerWall", [] { return MakeLPrism(); }, {{0, 0, 0}, {1, 0, 0}}},
    {"LPrismDiagonalThroughInnerCorner", [] { return MakeLPrism(); }, {{0, 0, 0}, {1, -1, 0}}},
    {"LPrismTiltedThroughBothArms", [] { return MakeLPrism(1, 0.5f); }, {{0.2f, 0.3f, 0}, {1, 1, 0.3f}}},
};

class SliceClosedMesh : public testing::TestWithParam<ClosedCase> {};

TEST_P(SliceClosedMesh, HullsAreClosedSolidsOnTheirSidesThatAddUpToTheOriginal) {
    const ClosedCase& c = GetParam();
    const Mesh mesh = c.Make();
    const Plane plane = Plane::From(c.Plane);
    const double volume = Volume(mesh), area = Area(mesh);
    // Volume is signed, so a mesh wound inwards comes out negative. The checks further down
    // compare against these measurements and would mean little for an open or inverted fixture,
    // hence the asserts.
    ASSERT_GT(volume, 0) << "fixture must be wound outwards";
    ASSERT_EQ(UnmatchedEdges(mesh), 0u) << "fixture must be closed";

    auto cut = Slice(mesh, glm::mat4(1), c.Plane);
    ASSERT_TRUE(cut.has_value());
    const Mesh& up = *cut->Upper;
    const Mesh& lo = *cut->Lower;
    const double tol = 1e-5;

    for (const Mesh* h : {&up, &lo}) {
        SCOPED_TRACE(h == &up ? "upper" : "lower");
        EXPECT_TRUE(WellFormed(*h));
        EXPECT_TRUE(AllFinite(*h));
        // One extra sub-mesh for the cut face. This is an assert because the code below takes
        // back() to be that face.
        ASSERT_EQ(h->SubMeshes.size(), mesh.SubMeshes.size() + 1);
        EXPECT_FALSE(h->SubMeshes.back().empty());
        EXPECT_EQ(UnmatchedEdges(*h), 0u) << "hull with its cut face must be watertight";
        EXPECT_GT(Volume(*h), 0);
    }
    EXPECT_LE(WorstSide(up, plane, +1), tol);
    EXPECT_LE(WorstSide(lo, plane, -1), tol);
    // The two cut faces look in opposite directions, so their contributions to the signed volumes
    // cancel and the sum must give the original. The surface areas leave the cut faces out,
    // because those are new area.
    EXPECT_NEAR(Volume(up) + Volume(lo), volume, 1e-5 * volume);
    EXPECT_NEAR(SurfaceArea(up) + SurfaceArea(lo), area, 1e-5 * area);
    EXPECT_NEAR(CapArea(up), CapArea(lo), 1e-5 * CapArea(up));

    // Cut faces: in the plane, normals out of their hull, triangles wound the same way.
    for (const Mesh* h : {&up, &lo}) {
        // The upper hull lies on the side the normal points to, so its cut face looks along -N and
        // the lower one's along +N.
        const double out = h == &up ? -1.0 : 1.0;
        const auto& cap = h->SubMeshes.back();
        for (uint32_t i : cap) {
            EXPECT_LE(std::fabs(plane.Distance(h->Positions[i])), tol);
            EXPECT_NEAR(glm::dot(glm::dvec3(h->Normals[i]), plane.N), out, 1e-5);
        }
        for (size_t k = 0; k < cap.size(); k += 3) {
            // Left unnormalised, so the length is twice the triangle's area: a sliver of zero area
            // gives about 0 and passes, where normalising it would divide by zero. This tests the
            // winding, separately from the stored normals tested above.
            glm::dvec3 n = glm::cross(P(*h, cap[k + 1]) - P(*h, cap[k]), P(*h, cap[k + 2]) - P(*h, cap[k]));
            EXPECT_GE(out * glm::dot(n, plane.N), -1e-9) << "cap triangle " << k / 3 << " faces inwards";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SliceClosedMesh, testing::ValuesIn(kClosedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Halves get cut again when a sliced object is hit twice; their seams and cut faces must not
// confuse the next cut.
TEST(SliceClosedMeshAgain, CuttingAHullAgainKeepsItClosed) {
    const Mesh mesh = MakeTorus(2, 0.6f, 24, 12);
    auto first = Slice(mesh, glm::mat4(1), {{0, 0.05f, 0}, {0.1f, 1, 0}});
    ASSERT_TRUE(first);
    const Mesh& half = *first->Lower;
    auto second = Slice(half, glm::mat4(1), {{0.3f, 0, 0}, {1, 0.3f, 0.2f}});
    ASSERT_TRUE(second);
    for (const Mesh* h : {second->Upper.get(), second->Lower.get()}) {
        // The half already has two sub-meshes, its surface and the first cut face. The second cut
        // keeps those apart and adds its own face, which makes three.
        EXPECT_EQ(h->SubMeshes.size(), 3u);
        EXPECT_EQ(UnmatchedEdges(*h), 0u);
    }
    EXPECT_NEAR(Volume(*second->Upper) + Volume(*second->Lower), Volume(half), 1e-5 * Volume(half));
}

}  // namespace

namespace {

// Many planes per shape, from a fixed seed: orientations and offsets nobody picked by hand,
// including grazing cuts near the surface.
TEST(SliceClosedMeshSweep, EveryPlaneGivesClosedHullsThatAddUp) {
    const Mesh shapes[] = {MakeUVSphere(1, 10, 20), MakeBox({1, 0.5f, 0.75f}, 2), MakeTorus(1.5f, 0.5f, 20, 10), MakeLPrism(1, 0.6f)};
    // Must not be zero, since xorshift would then return zero forever. The state runs on across
    // shapes, so adding a shape or an extra draw changes the planes that come after it.
    uint32_t state = 12345u;
    auto uniform = [&] {  // xorshift: enough spread for plane directions
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 4294967296.0f * 2.0f - 1.0f;
    };
    int hits = 0;
    for (const Mesh& mesh : shapes) {
        const double volume = Volume(mesh);
        for (int i = 0; i < 150; ++i) {
            glm::vec3 n(uniform(), uniform(), uniform());
            // Skips directions too short to be a dependable normal. The point hasn't been drawn
            // yet, so a skipped round uses up three numbers instead of six.
            if (glm::length(n) < 0.1f) continue;
            SlicePlane plane{glm::vec3(uniform(), uniform(), uniform()) * 0.9f, n};
            auto cut = Slice(mesh, glm::mat4(1), plane);
            // A plane that misses the shape yields no hulls, which is a valid outcome here and
            // just isn't counted.
            if (!cut) continue;
            ++hits;
            SCOPED_TRACE(testing::Message() << mesh.Name << " plane " << i);
            ASSERT_EQ(UnmatchedEdges(*cut->Upper), 0u);
            ASSERT_EQ(UnmatchedEdges(*cut->Lower), 0u);
            ASSERT_TRUE(AllFinite(*cut->Upper) && AllFinite(*cut->Lower));
            ASSERT_NEAR(Volume(*cut->Upper) + Volume(*cut->Lower), volume, 1e-5 * volume);
            ASSERT_LE(WorstSide(*cut->Upper, Plane::From(plane), +1), 1e-5);
            ASSERT_LE(WorstSide(*cut->Lower, Plane::From(plane), -1), 1e-5);
        }
    }
    // Four shapes with 150 planes each allow at most 600 hits. Without this floor, a slicer that
    // returned nothing at all would pass the sweep.
    EXPECT_GT(hits, 400) << "sweep must mostly hit";
}

}  // namespace
