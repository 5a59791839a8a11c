// Cut points that are distinct but a hair apart. The cut face welds them into one point; the
// surface next to them must end up at that same point, or a hair-wide gap opens between the
// surface and the face. Two ways art gets there: a vertex lying just beyond the on-plane
// distance (its two cut edges meet the plane a hair apart), and two parts whose rings meet at a
// joint, the same ring built through different matrices and so a rounding apart.
#include "SliceChecks.h"
#include "engine/slicing/MeshSlicer.h"
#include "tests/support/TestMeshes.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

using namespace engine;
using namespace slicetest;

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The sphere turned by exactly one of its 16 segments about its axis: the same rings, edges and
// triangles as the original, but every position recomputed by a matrix and rounded differently.
Mesh SphereTurnedOneSegment() {
    Mesh m = MakeUVSphere(1, 8, 16);
    const glm::mat4 turn = glm::rotate(glm::mat4(1), 2 * kPi / 16, glm::vec3(0, 1, 0));
    for (auto& p : m.Positions) p = glm::vec3(turn * glm::vec4(p, 1));
    for (auto& n : m.Normals) n = glm::mat3(turn) * n;
    return m;
}

// Three boxes a fraction of the unit box's weld distance (about 1.4e-5) apart along x, as three
// parts meeting at a joint can be. The cut points at the middle box's corners weld to the first
// box's; the third box's lie beyond that and start points of their own, nearer to the middle
// box's. The middle box's +z face goes last (its own sub-mesh), so the copies of its corner cut
// points on that face are welded after the third box's points exist: they must still join the
// point their copies on the other faces joined, or the middle box splits open along its corners.
Mesh BoxesAFractionOfTheWeldDistanceApart() {
    const float step = 0.85f * 1.4e-5f;
    Mesh first = MakeBox({1, 1, 1}), middle = Translated(first, {step, 0, 0}), last = Translated(first, {2 * step, 0, 0});
    // MakeBox writes its faces as quads in a fixed order; find the +z face's two triangles.
    Mesh late;
    late.Positions = middle.Positions;
    auto& sub = middle.SubMeshes[0];
    std::vector<uint32_t> rest, plusZ;
    for (size_t k = 0; k < sub.size(); k += 3) {
        bool onPlusZ = true;
        for (int e = 0; e < 3; ++e) onPlusZ = onPlusZ && middle.Positions[sub[k + e]].z == 1.0f;
        (onPlusZ ? plusZ : rest).insert((onPlusZ ? plusZ : rest).end(), {sub[k], sub[k + 1], sub[k + 2]});
    }
    EXPECT_EQ(plusZ.size(), 6u);
    sub = rest;
    middle.SubMeshes.push_back({});
    Mesh out = first;
    out.SubMeshes.push_back({});
    Append(out, middle);
    Append(out, last);
    const uint32_t base = uint32_t(first.Positions.size());
    for (uint32_t i : plusZ) out.SubMeshes[1].push_back(base + i);
    return out;
}

struct WeldCase {
    const char* Name;
    std::vector<Mesh> Parts;  // closed parts, overlapping where the case says so
    SlicePlane Plane;
    bool Manifold;         // false where two parts' surfaces coincide along the cut (edges used twice)
    double CapArea = -1;   // each cut face's area, when not the parts' sections cut one by one
};

void PrintTo(const WeldCase& c, std::ostream* os) { *os << c.Name; }

const WeldCase kCases[] = {
    // The unit sphere's on-plane distance is about 3.5e-6 and its weld distance four times that:
    // its middle ring of vertices 5e-6 below the plane is off it, and the two cut points on the
    // edges rising from each ring vertex land within the weld distance of each other.
    {"VertexRingJustBeyondOnPlaneDistance", {MakeUVSphere(1, 8, 16)}, {{0, 5e-6f, 0}, {0, 1, 0}}, true},
    {"VertexRingJustBeyondOnPlaneDistanceTilted", {MakeUVSphere(1, 8, 16)}, {{0, 6e-6f, 0}, {1e-6f, 1, 0}}, true},
    {"VertexRingJustBeyondOnPlaneDistanceBelow", {MakeUVSphere(1, 8, 16)}, {{0, -8e-6f, 0}, {0, 1, 0}}, true},
    // A joint: two parts sharing a ring a rounding apart. Cut through the ring itself (vertices
    // in the plane) and across the ring's edges (cut points a rounding apart).
    {"PartsMeetingAtARingInPlane", {MakeUVSphere(1, 8, 16), SphereTurnedOneSegment()}, {{0, 0, 0}, {0, 1, 0}}, false},
    {"PartsMeetingAtARingCrossed", {MakeUVSphere(1, 8, 16), SphereTurnedOneSegment()}, {{0.1f, 0.05f, 0}, {1, 0.2f, 0.1f}},
     false},
    {"CopiesOfAPointWeldedApartInTime", {BoxesAFractionOfTheWeldDistanceApart()}, {{0, 0.3f, 0}, {0, 1, 0}}, false, 3 * 4.0},
};

class SliceWeld : public testing::TestWithParam<WeldCase> {};

TEST_P(SliceWeld, SurfaceMeetsTheWeldedCutFace) {
    const WeldCase& c = GetParam();
    Mesh mesh;
    double partsCap = 0;
    for (const Mesh& part : c.Parts) {
        Append(mesh, part);
        auto alone = Slice(part, glm::mat4(1), c.Plane);
        ASSERT_TRUE(alone) << "every part must reach through the plane";
        partsCap += CapArea(*alone->Upper);
    }
    if (c.CapArea >= 0) partsCap = c.CapArea;
    ASSERT_EQ(UnmatchedEdges(mesh, c.Manifold), 0u) << "fixture must be closed";
    const Plane plane = Plane::From(c.Plane);

    auto cut = Slice(mesh, glm::mat4(1), c.Plane);
    ASSERT_TRUE(cut);
    for (const Mesh* h : {cut->Upper.get(), cut->Lower.get()}) {
        SCOPED_TRACE(h == cut->Upper.get() ? "upper" : "lower");
        EXPECT_EQ(UnmatchedEdges(*h, c.Manifold), 0u) << "a gap between the surface and the cut face";
        EXPECT_NEAR(CapArea(*h), partsCap, 1e-5 * partsCap) << "every part's section filled";
    }
    EXPECT_LE(WorstSide(*cut->Upper, plane, +1), 2e-5);
    EXPECT_LE(WorstSide(*cut->Lower, plane, -1), 2e-5);
    const double volume = Volume(mesh);
    EXPECT_NEAR(Volume(*cut->Upper) + Volume(*cut->Lower), volume, 1e-5 * volume);
}

INSTANTIATE_TEST_SUITE_P(Cases, SliceWeld, testing::ValuesIn(kCases), [](const auto& i) { return std::string(i.param.Name); });

}  // namespace
