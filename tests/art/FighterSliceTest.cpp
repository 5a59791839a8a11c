// Cuts through the real fighter: every cut the game can make of the rest shape must give two
// closed hulls. The fighter is built from closed parts pushed into each other at the joints, and
// where two parts' rings meet (the knees, the hips) their surfaces coincide along the cut, so
// closure is checked without asking each edge to be used once. Volume is the signed volume of
// the closed parts, overlaps counted once per part; each part's section is capped on its own, so
// the hulls' volumes add up to the whole's exactly, up to rounding.
#include <gtest/gtest.h>

#include "content/art/Fighter.h"
#include "engine/slicing/MeshSlicer.h"
#include "tests/slicing/SliceChecks.h"

#include <cstdio>

namespace content {
namespace {

using namespace slicetest;

struct Tilt {
    const char* Name;
    glm::vec3 Normal;
};

void PrintTo(const Tilt& t, std::ostream* os) { *os << t.Name; }

const Tilt kTilts[] = {
    {"Level", {0, 1, 0}},
    {"LeaningForward", {0, 1, 0.3f}},
    {"Diagonal", {0.3f, 1, 0.2f}},
    {"SteepSideways", {1, 0.2f, 0}},   // nearly vertical: runs down a leg, an arm or the torso
    {"SteepForward", {0, 0.5f, 1}},
};

class FighterSlice : public testing::TestWithParam<Tilt> {
protected:
    static void SetUpTestSuite() { s_Mesh = new engine::Mesh(MakeFighterMesh()); }
    static void TearDownTestSuite() { delete s_Mesh; }
    static engine::Mesh* s_Mesh;
};
engine::Mesh* FighterSlice::s_Mesh = nullptr;

// Heights 0.2 to 1.7 in steps of 0.05, through the knees, hips, waist, chest, neck and head;
// the plane passes a little off the body's centre line, as a swung saw would.
TEST_P(FighterSlice, EveryCutGivesTwoClosedHullsMakingUpTheWhole) {
    const engine::Mesh& mesh = *s_Mesh;
    ASSERT_EQ(UnmatchedEdges(mesh, false), 0u) << "the rest shape must be closed";
    const double volume = Volume(mesh);
    ASSERT_GT(volume, 0);
    const glm::vec3 normal = glm::normalize(GetParam().Normal);
    for (int k = 4; k <= 34; ++k) {
        const engine::SlicePlane plane{{0.05f, float(k) / 20.0f, 0.02f}, normal};
        char where[32];
        std::snprintf(where, sizeof where, "height %.2f", double(plane.Point.y));
        SCOPED_TRACE(where);
        auto cut = engine::Slice(mesh, glm::mat4(1), plane);
        ASSERT_TRUE(cut.has_value()) << "the plane runs through the body";
        ASSERT_TRUE(cut->Upper && cut->Lower);
        const Plane p = Plane::From(plane);
        for (const engine::Mesh* h : {cut->Upper.get(), cut->Lower.get()}) {
            const bool upper = h == cut->Upper.get();
            EXPECT_EQ(UnmatchedEdges(*h, false), 0u) << (upper ? "upper" : "lower") << " hull has a gap";
            EXPECT_GT(Volume(*h), 0) << (upper ? "upper" : "lower") << " hull is empty or inside out";
            EXPECT_LE(WorstSide(*h, p, upper ? 1 : -1), 1e-5) << (upper ? "upper" : "lower") << " hull crosses the plane";
        }
        EXPECT_NEAR(Volume(*cut->Upper) + Volume(*cut->Lower), volume, 1e-5 * volume);
    }
}

INSTANTIATE_TEST_SUITE_P(Tilts, FighterSlice, testing::ValuesIn(kTilts), [](const auto& i) { return std::string(i.param.Name); });

}  // namespace
}  // namespace content
