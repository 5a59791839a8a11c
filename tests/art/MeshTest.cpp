// Every generated mesh is sound (arrays sized, indices in range, unit normals, valid weights)
// and every sliceable or solid one is closed, outward-facing and stays within its stated size.
#include <gtest/gtest.h>

#include "content/art/Accessories.h"
#include "content/art/Arena.h"
#include "content/art/Crown.h"
#include "content/art/Fighter.h"
#include "content/art/MeshChecks.h"
#include "content/art/Props.h"
#include "content/art/Saw.h"
#include "content/art/Sky.h"

#include <functional>

namespace content {
namespace {

struct MeshCase {
    std::string Name;
    std::function<engine::Mesh()> Make;
    size_t Bones;        // bone count for skinned meshes, 0 for static ones
    size_t SubMeshes;    // expected material slots
    int Facing;          // +1 closed and outward, -1 closed and inward (seen from inside)
};

// The arena builders take a size with a default value. A std::function without arguments cannot
// use that default, so lambdas make the call.
std::vector<MeshCase> AllMeshes() {
    std::vector<MeshCase> c{
        {"Fighter", MakeFighterMesh, kFighterBoneCount, kFighterSlotCount, +1},
        {"Saw", MakeSawMesh, 0, 2, +1},
        {"Crown", MakeCrownMesh, 0, 2, +1},
        {"ArenaCentre", [] { return MakeArenaCentreMesh(); }, 0, 1, +1},
        {"ArenaEdge", [] { return MakeArenaEdgeMesh(); }, 0, 1, +1},
        {"ArenaSkirt", [] { return MakeArenaSkirtMesh(); }, 0, 1, +1},
        {"SkyDome", [] { return MakeSkyDomeMesh(); }, 0, 1, -1},
        {"Clouds", [] { return MakeCloudsMesh(); }, 0, 1, +1},
    };
    for (auto& p : MakeProps()) {
        // The loop's prop is gone by the time the test runs, so the case keeps its own mesh. The
        // shared pointer makes copies of the case cheap, and the lambda returns a copy of the
        // mesh.
        auto mesh = std::make_shared<engine::Mesh>(p.Mesh);
        c.push_back({"Prop" + p.Name, [mesh] { return *mesh; }, 0, p.Materials.size(), +1});
    }
    for (int a = 0; a < kAccessoryCount; ++a)
        c.push_back({std::string("Accessory") + AccessoryName(Accessory(a)), [a] { return MakeAccessoryMesh(Accessory(a)); },
                     0, 2, +1});
    return c;
}

void PrintTo(const MeshCase& c, std::ostream* os) { *os << c.Name; }

class EveryMesh : public testing::TestWithParam<MeshCase> {};

TEST_P(EveryMesh, IsValidClosedAndFacesTheRightWay) {
    const MeshCase& c = GetParam();
    engine::Mesh m = c.Make();
    EXPECT_EQ(ValidateMesh(m, c.Bones), std::vector<std::string>{});
    // A mesh with bones must carry skin data, and a static one must not.
    EXPECT_EQ(m.IsSkinned(), c.Bones > 0);
    ASSERT_EQ(m.SubMeshes.size(), c.SubMeshes);
    for (size_t s = 0; s < m.SubMeshes.size(); ++s) { EXPECT_FALSE(m.SubMeshes[s].empty()) << "slot " << s; }

    Closure cl = CheckClosure(m);
    EXPECT_TRUE(cl.Watertight()) << "open " << cl.OpenEdges << ", overused " << cl.Overused << ", misoriented "
                                 << cl.Misoriented;
    // The signed volume is positive when triangles face outward. The sky dome's is negative, and
    // times its Facing of -1 it passes too.
    EXPECT_GT(cl.Volume * c.Facing, 0.0);

    // Stored normals agree with the winding: smooth shading may bend them, never flip them.
    size_t against = 0, total = 0;
    for (auto& idx : m.SubMeshes)
        for (size_t t = 0; t < idx.size(); t += 3) {
            glm::vec3 a = m.Positions[idx[t]], b = m.Positions[idx[t + 1]], cc = m.Positions[idx[t + 2]];
            // Only the sign of the dot product matters, so the face normal is not normalised. A
            // triangle without area gives a zero vector, and its three corners count as against.
            glm::vec3 f = glm::cross(b - a, cc - a);
            for (int k = 0; k < 3; ++k, ++total)
                if (glm::dot(f, m.Normals[idx[t + k]]) <= 0) ++against;
        }
    // The limit is under one corner in a hundred: of 300 corners, 2 may disagree and 3 fail.
    EXPECT_LT(double(against), 0.01 * double(total)) << against << " of " << total << " corners";
}

// The mesh name becomes part of the test name, so names must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Art, EveryMesh, testing::ValuesIn(AllMeshes()),
                         [](const testing::TestParamInfo<MeshCase>& i) { return i.param.Name; });

// The checks themselves must see the faults they exist for.
class Checks : public testing::Test {
protected:
    // Googletest makes a new fixture object for each test, so a test can damage its box without
    // touching the others.
    engine::Mesh m_Box = MakeCrate().Mesh;
};

TEST_F(Checks, MissingTriangleOpensTheSurface) {
    // The last three indices are one triangle. Without it, its three edges are each left with one
    // neighbour, hence exactly 3 open edges.
    m_Box.SubMeshes[0].resize(m_Box.SubMeshes[0].size() - 3);
    Closure c = CheckClosure(m_Box);
    EXPECT_FALSE(c.Watertight());
    EXPECT_EQ(c.OpenEdges, 3u);
}

TEST_F(Checks, FlippedTriangleIsMisoriented) {
    // Swapping two corners reverses the triangle's winding, so its edges run the same way as its
    // neighbours' instead of the opposite way.
    std::swap(m_Box.SubMeshes[0][1], m_Box.SubMeshes[0][2]);
    Closure c = CheckClosure(m_Box);
    EXPECT_FALSE(c.Watertight());
    EXPECT_GT(c.Misoriented, 0u);
}

TEST_F(Checks, DuplicatedTriangleOverusesEdges) {
    auto& s = m_Box.SubMeshes[1];
    // The braces copy the three indices before the insert, so the vector may reallocate while it
    // grows.
    s.insert(s.end(), {s[0], s[1], s[2]});
    EXPECT_GT(CheckClosure(m_Box).Overused, 0u);
}

TEST_F(Checks, ValidationCatchesBrokenAttributes) {
    struct Fault { const char* Name; std::function<void(engine::Mesh&)> Break; };
    const Fault faults[] = {
        {"short normals", [](engine::Mesh& m) { m.Normals.pop_back(); }},
        {"index out of range", [](engine::Mesh& m) { m.SubMeshes[0][0] = uint32_t(m.Positions.size()); }},
        {"partial triangle", [](engine::Mesh& m) { m.SubMeshes[0].push_back(0); }},
        {"long normal", [](engine::Mesh& m) { m.Normals[3] *= 2.f; }},
        {"nan position", [](engine::Mesh& m) { m.Positions[5].y = std::nanf(""); }},
        {"weights off one", [](engine::Mesh& m) { m.Bones.assign(m.Positions.size(), {}); m.Bones[2].Weight = {0.5f, 0, 0, 0}; }},
        {"bone out of range", [](engine::Mesh& m) { m.Bones.assign(m.Positions.size(), {}); m.Bones[2].Index.x = 7; }},
        {"zero-area triangle", [](engine::Mesh& m) { m.SubMeshes[0][1] = m.SubMeshes[0][0]; }},
    };
    // The whole box must pass first, or a failure below would prove nothing about the fault.
    EXPECT_TRUE(ValidateMesh(m_Box, 1).empty());
    for (auto& f : faults) {
        engine::Mesh broken = m_Box;
        f.Break(broken);
        EXPECT_FALSE(ValidateMesh(broken, 1).empty()) << f.Name;
    }
}

// Sizes the game's layout relies on.
TEST(ArtSizes, PropsStandOnTheFloorAtAReadableSize) {
    for (auto& p : MakeProps()) {
        glm::vec3 lo, hi;
        p.Mesh.Bounds(lo, hi);
        EXPECT_NEAR(lo.y, 0.f, 1e-4f) << p.Name;
        // The longest side counts, so a tall thin prop and a low wide one are judged alike.
        float size = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
        EXPECT_GE(size, 0.6f) << p.Name;
        EXPECT_LE(size, 1.5f) << p.Name;
        EXPECT_EQ(p.Mesh.SubMeshes.size(), p.Materials.size()) << p.Name;
    }
}

TEST(ArtSizes, SawIsAFlatDiscOfTheStatedRadius) {
    engine::Mesh m = MakeSawMesh();
    glm::vec3 lo, hi;
    m.Bounds(lo, hi);
    // A tooth need not point along both axes, so the farther reach of X and Z is taken.
    EXPECT_NEAR(std::max(hi.x, hi.z), kSawRadius, 0.01f);
    EXPECT_NEAR(std::min(lo.x, lo.z), -kSawRadius, 0.01f);
    EXPECT_LT(hi.y - lo.y, 0.3f * kSawRadius);  // lies in XZ: the cut plane is the saw's own
    // The outline really is toothed: tip and gullet radii alternate around the rim.
    size_t tips = 0;
    for (auto& p : m.Positions)
        if (std::abs(glm::length(glm::vec2(p.x, p.z)) - kSawRadius) < 1e-4f && p.y > 0 && std::abs(m.Normals[&p - &m.Positions[0]].y) > 0.9f)
            ++tips;
    EXPECT_EQ(tips, size_t(kSawTeeth));
}

TEST(ArtSizes, ArenaCentreAndEdgeMeetWithoutOverlap) {
    ArenaSize s;
    // Finds the nearest and farthest vertex from the Y axis, ignoring height.
    auto radial = [](const engine::Mesh& m, float& lo, float& hi) {
        lo = 1e9f, hi = 0;
        for (auto& p : m.Positions) {
            float r = glm::length(glm::vec2(p.x, p.z));
            lo = std::min(lo, r), hi = std::max(hi, r);
        }
    };
    float cLo, cHi, eLo, eHi;
    radial(MakeArenaCentreMesh(s), cLo, cHi);
    radial(MakeArenaEdgeMesh(s), eLo, eHi);
    EXPECT_NEAR(cLo, 0.f, 1e-5f);
    // The edge ring must not start inside the centre disc; 1e-4 allows for rounding.
    EXPECT_LE(cHi, eLo + 1e-4f);
    EXPECT_NEAR(cHi, s.CentreRadius, 1e-3f);
    EXPECT_NEAR(eHi, s.EdgeRadius, 1e-3f);
    // Both walkable tops are at floor height.
    for (auto* mk : {&MakeArenaCentreMesh, &MakeArenaEdgeMesh}) {
        glm::vec3 lo, hi;
        (*mk)(s).Bounds(lo, hi);
        // The highest point is at zero, so the ground's thickness lies below the floor.
        EXPECT_NEAR(hi.y, 0.f, 1e-6f);
    }
}

TEST(ArtSizes, CrownFitsOverTheHead) {
    glm::vec3 lo, hi;
    MakeCrownMesh().Bounds(lo, hi);
    // The crown's base is at its own origin, so placing it means moving that origin to the head.
    EXPECT_NEAR(lo.y, 0.f, 0.03f);
    EXPECT_GT(hi.x - lo.x, 0.28f);  // wider than the head (0.3 across)
    EXPECT_LT(hi.x - lo.x, 0.45f);
    EXPECT_GT(hi.y, 0.15f);
}

}  // namespace
}  // namespace content
