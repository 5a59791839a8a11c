// Meshes made of several closed parts that overlap, as the fighter is at its joints: a cut
// through the overlap meets loops of different parts lying inside each other or crossing. Each
// part's section must be filled as that part alone would be (no part hollowing out another),
// so the cut face's area is the sum of the parts' section areas, the overlap counted twice.
#include "SliceChecks.h"
#include "engine/slicing/MeshSlicer.h"
#include "tests/support/TestMeshes.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

using namespace engine;
using namespace slicetest;

namespace {

constexpr double kPi = 3.14159265358979323846;

double RegularPolygonArea(int n, double r) { return 0.5 * n * r * r * std::sin(2 * kPi / n); }

Mesh Transformed(Mesh m, const glm::mat4& M) {
    for (auto& p : m.Positions) p = glm::vec3(M * glm::vec4(p, 1));
    for (auto& n : m.Normals) n = glm::normalize(glm::mat3(M) * n);
    return m;
}

glm::mat4 Turn(float radians, glm::vec3 axis, glm::vec3 move = glm::vec3(0)) {
    return glm::rotate(glm::translate(glm::mat4(1), move), radians, axis);
}

struct OverlapCase {
    const char* Name;
    std::vector<Mesh> Parts;
    SlicePlane Plane;
    double CapArea;     // exact section area summed over the parts, or -1 when not worked out
    size_t Loops;       // boundary loops of each cut face (solid outlines and holes)
};

void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.Name; }

const double kRing = RegularPolygonArea(32, 2.5) - RegularPolygonArea(32, 1.5);

const OverlapCase kCases[] = {
    // An arm pushed into a body: the thin box's square lies wholly inside the big one's.
    {"LoopInsideLoop", {MakeBox({1, 1, 1}), MakeBox({0.3f, 0.3f, 2})}, {{0, 0, 0.2f}, {0, 0, 1}}, 4 + 0.36, 2},
    // Same boxes, the thin one leaning into the big one, cut at a slant.
    {"LoopInsideLoopTilted", {MakeBox({1, 1, 1}), Transformed(MakeBox({0.25f, 0.25f, 2}), Turn(0.3f, {1, 0, 0}))},
     {{0, 0.05f, 0.3f}, {0.1f, 0.2f, 1}}, -1, 2},
    // Boxes turned 45 degrees against each other: the squares cross in eight points, and the
    // smaller one's edge midpoints all lie inside the larger one.
    {"LoopsCrossing", {MakeBox({1, 1, 1}), Transformed(MakeBox({0.9f, 0.9f, 1}), Turn(float(kPi / 4), {0, 0, 1}))},
     {{0, 0, 0.1f}, {0, 0, 1}}, 4 + 4 * 0.81, 2},
    // The same off centre and moved up: the squares cross in two points.
    {"LoopsCrossingOffCentre",
     {MakeBox({1, 1, 1}), Transformed(MakeBox({0.9f, 0.9f, 1}), Turn(float(kPi / 4), {0, 0, 1}, {0.3f, 0.2f, 0.3f}))},
     {{0, 0, 0.2f}, {0, 0, 1}}, 4 + 4 * 0.81, 2},
    // A ring with a post through its inner rim: the post's square crosses the ring's hole, which
    // stays a hole of the ring.
    {"PostThroughARingsRim", {MakeTorus(2, 0.5f, 32, 16), Transformed(MakeBox({0.3f, 1, 0.3f}), Turn(0, {0, 1, 0}, {1.6f, 0, 0.9f}))},
     {{0, 0, 0}, {0, 1, 0}}, kRing + 0.36, 3},
    // A slab filling the ring's hole and reaching past its outer rim at the corners: the hole
    // lies inside the slab, the slab crosses the outer rim.
    {"SlabFillingARingsHole", {MakeTorus(2, 0.5f, 32, 16), MakeBox({1.8f, 0.2f, 1.8f})}, {{0, 0, 0}, {0, 1, 0}},
     kRing + 3.6 * 3.6, 3},
    // Three parts: a body with two arms, one inside its outline and one crossing it.
    {"BodyWithTwoArms",
     {MakeBox({0.6f, 1, 0.4f}), Transformed(MakeBox({0.15f, 0.5f, 0.15f}), Turn(0.2f, {0, 0, 1}, {0.4f, 0.5f, 0})),
      Transformed(MakeBox({0.15f, 0.5f, 0.15f}), Turn(-0.5f, {0, 0, 1}, {-0.6f, 0.5f, 0}))},
     {{0, 0.45f, 0}, {0.05f, 1, 0.1f}}, -1, 3},
};

class SliceOverlappingParts : public testing::TestWithParam<OverlapCase> {};

TEST_P(SliceOverlappingParts, EveryPartsSectionIsFilledFacingOut) {
    const OverlapCase& c = GetParam();
    Mesh mesh;
    double partsVolume = 0;
    for (const Mesh& part : c.Parts) {
        Append(mesh, part);
        partsVolume += Volume(part);
    }
    ASSERT_EQ(UnmatchedEdges(mesh), 0u) << "fixture must be closed";
    const Plane plane = Plane::From(c.Plane);

    // Each part cut on its own: a single closed part, whose cut face is known to be right.
    double partsCap = 0;
    for (const Mesh& part : c.Parts) {
        auto alone = Slice(part, glm::mat4(1), c.Plane);
        ASSERT_TRUE(alone) << "every part must reach through the plane";
        partsCap += CapArea(*alone->Upper);
    }
    if (c.CapArea >= 0) {
        ASSERT_NEAR(partsCap, c.CapArea, 1e-4 * c.CapArea) << "fixture's stated section area";
    }

    auto cut = Slice(mesh, glm::mat4(1), c.Plane);
    ASSERT_TRUE(cut);
    for (const Mesh* h : {cut->Upper.get(), cut->Lower.get()}) {
        SCOPED_TRACE(h == cut->Upper.get() ? "upper" : "lower");
        EXPECT_EQ(UnmatchedEdges(*h), 0u) << "every part's cut edges closed by the face, wound against them";
        EXPECT_NEAR(CapArea(*h), partsCap, 1e-5 * partsCap) << "a section filled as a hole or left open";
        EXPECT_EQ(CapBoundaryLoops(*h), c.Loops);
        const double out = h == cut->Upper.get() ? -1.0 : 1.0;
        const auto& cap = h->SubMeshes.back();
        for (size_t k = 0; k < cap.size(); k += 3) {
            glm::dvec3 n = glm::cross(P(*h, cap[k + 1]) - P(*h, cap[k]), P(*h, cap[k + 2]) - P(*h, cap[k]));
            EXPECT_GE(out * glm::dot(n, plane.N), -1e-9) << "cap triangle " << k / 3 << " faces into the hull";
        }
    }
    EXPECT_NEAR(Volume(*cut->Upper) + Volume(*cut->Lower), partsVolume, 1e-5 * partsVolume);
}

INSTANTIATE_TEST_SUITE_P(Parts, SliceOverlappingParts, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
