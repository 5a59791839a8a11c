// The cut-face triangulator on outlines with known areas: concave, with holes, with islands,
// with collinear points, in either orientation; and, with roles taken from winding, outlines of
// overlapping solids that lie inside or across each other.
#include "engine/slicing/PolygonTriangulator.h"

#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <numeric>

using namespace engine;

namespace {

using Loop = std::vector<glm::dvec2>;

struct TriCase {
    const char* Name;
    std::vector<Loop> Loops;
    double Area;  // of the filled region, overlaps counted once per outline covering them
    int Holes;    // loops that are holes
    LoopRoles Roles = LoopRoles::ByNesting;
    bool ByWinding = false;  // whether roles are expected to come from winding (no fallback)
};

Loop Rect(double x0, double y0, double x1, double y1, bool ccw = true) {
    Loop l = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (!ccw) std::reverse(l.begin(), l.end());
    return l;
}

Loop Circle(glm::dvec2 c, double r, int n, bool ccw = true) {
    Loop l;
    for (int i = 0; i < n; ++i) {
        double a = 2 * 3.14159265358979323846 * i / n * (ccw ? 1 : -1);
        l.push_back(c + r * glm::dvec2(std::cos(a), std::sin(a)));
    }
    return l;
}

double RegularArea(int n, double r) { return 0.5 * n * r * r * std::sin(2 * 3.14159265358979323846 / n); }

// A comb: a base bar with `teeth` upward teeth, all reflex corners between them.
Loop Comb(int teeth) {
    Loop l = {{0, 0}, {2.0 * teeth - 1, 0}};
    for (int t = teeth - 1; t >= 0; --t) {  // right to left along the top
        double x = 2.0 * t;
        l.push_back({x + 1, 3});
        l.push_back({x, 3});
        if (t > 0) {
            l.push_back({x, 1});
            l.push_back({x - 1, 1});
        }
    }
    return l;
}

const TriCase kCases[] = {
    {"Square", {Rect(0, 0, 1, 1)}, 1, 0},
    {"SquareClockwise", {Rect(0, 0, 1, 1, false)}, 1, 0},
    {"CollinearPointsOnEdges", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {1.5, 2}, {0, 2}, {0, 1}}}, 6, 0},
    {"LShape", {{{-1, -1}, {1, -1}, {1, 0}, {0, 0}, {0, 1}, {-1, 1}}}, 3, 0},
    {"Comb", {Comb(5)}, 9 * 1 + 5 * 2, 0},
    {"Star", {[] {
                  Loop l;
                  for (int i = 0; i < 10; ++i) {
                      double a = 3.14159265358979323846 * i / 5, r = i % 2 ? 0.4 : 1.0;
                      l.push_back({r * std::cos(a), r * std::sin(a)});
                  }
                  return l;
              }()},
     10 * 0.5 * 0.4 * std::sin(3.14159265358979323846 / 5), 0},
    {"SquareWithHole", {Rect(0, 0, 4, 4), Rect(1, 1, 3, 3, false)}, 12, 1},
    {"HoleGivenCounterClockwise", {Rect(1, 1, 3, 3), Rect(0, 0, 4, 4)}, 12, 1},
    {"TwoHolesSideBySide", {Rect(0, 0, 6, 3), Rect(1, 1, 2, 2), Rect(4, 1, 5, 2)}, 16, 2},
    {"HolesOnTheSameRow", {Rect(0, 0, 10, 2), Rect(1, 0.5, 2, 1.5), Rect(3, 0.5, 4, 1.5), Rect(5, 0.5, 6, 1.5), Rect(7, 0.5, 8, 1.5)}, 16, 4},
    {"HoleInConcaveOutline", {{{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}}, Rect(0.5, 0.5, 5.5, 1.5)}, 28 - 5, 1},
    {"RingOfCircles", {Circle({0, 0}, 2.5, 32), Circle({0, 0}, 1.5, 32)}, RegularArea(32, 2.5) - RegularArea(32, 1.5), 1},
    {"IslandInHole", {Rect(0, 0, 6, 6), Rect(1, 1, 5, 5), Rect(2, 2, 4, 4)}, 36 - 16 + 4, 1},
    {"SeparateOutlines", {Rect(0, 0, 1, 1), Rect(2, 0, 4, 1), Circle({10, 10}, 1, 12)}, 3 + RegularArea(12, 1), 0},
    // By winding: a filled loop inside another is filled again, not a hole.
    {"OutlineInsideOutline", {Rect(0, 0, 4, 4), Rect(1, 1, 2, 2)}, 16 + 1, 0, LoopRoles::CounterClockwiseSolid, true},
    {"CrossingOutlines", {Rect(0, 0, 2, 2), Rect(1, 1, 3, 3)}, 4 + 4, 0, LoopRoles::CounterClockwiseSolid, true},
    {"CrossingCircles", {Circle({0, 0}, 1, 24), Circle({1, 0.3}, 1, 24)}, 2 * RegularArea(24, 1), 0, LoopRoles::CounterClockwiseSolid, true},
    {"ClockwiseSolidWithHole", {Rect(0, 0, 4, 4, false), Rect(1, 1, 3, 3)}, 12, 1, LoopRoles::ClockwiseSolid, true},
    {"IslandInHoleByWinding", {Rect(0, 0, 6, 6), Rect(1, 1, 5, 5, false), Rect(2, 2, 4, 4)}, 36 - 16 + 4, 1, LoopRoles::CounterClockwiseSolid, true},
    // The hole goes to the smallest filled loop around it, here the inner one of two nested.
    {"HoleInNestedOutlines", {Rect(0, 0, 10, 10), Rect(1, 1, 5, 5), Rect(2, 2, 3, 3, false)}, 100 + 16 - 1, 1,
     LoopRoles::CounterClockwiseSolid, true},
    // The notched square holds the hole's probe point and bounding box but its notch crosses
    // the hole: joining them would make a polygon crossing itself, so the hole goes to the
    // outer square.
    {"HoleSkipsAnOutlineItCrosses",
     {Rect(0, 0, 10, 10), Rect(2, 2, 6, 6, false), {{1, 1}, {3.5, 1}, {3.5, 3}, {4.5, 3}, {4.5, 1}, {7, 1}, {7, 7}, {1, 7}}},
     100 - 16 + 34, 1, LoopRoles::CounterClockwiseSolid, true},
    // Inside out: the outer loop has hole winding and nothing around it, so nesting decides.
    {"InsideOutFallsBackToNesting", {Rect(0, 0, 4, 4, false), Rect(1, 1, 3, 3)}, 12, 1, LoopRoles::CounterClockwiseSolid, false},
};

void PrintTo(const TriCase& c, std::ostream* os) { *os << c.Name; }

class Triangulator : public testing::TestWithParam<TriCase> {};

TEST_P(Triangulator, CoversTheRegionExactlyOnceWithCounterClockwiseTriangles) {
    const TriCase& c = GetParam();
    std::vector<glm::dvec2> pts;
    std::vector<uint32_t> idx;
    std::vector<LoopRange> loops;
    for (auto& l : c.Loops) {
        loops.push_back({uint32_t(idx.size()), uint32_t(l.size())});
        for (auto p : l) {
            idx.push_back(uint32_t(pts.size()));
            pts.push_back(p);
        }
    }
    std::vector<uint32_t> tris;
    EXPECT_EQ(PolygonTriangulator().Triangulate(pts, idx, loops, tris, c.Roles), c.ByWinding);
    ASSERT_EQ(tris.size() % 3, 0u);
    auto inLoop = [](const Loop& l, glm::dvec2 g) {
        bool inside = false;
        for (size_t i = 0, j = l.size() - 1; i < l.size(); j = i++)
            if ((l[i].y > g.y) != (l[j].y > g.y) && g.x < l[i].x + (g.y - l[i].y) * (l[j].x - l[i].x) / (l[j].y - l[i].y))
                inside = !inside;
        return inside;
    };
    auto signedArea = [](const Loop& l) {
        double a = 0;
        for (size_t i = 0, j = l.size() - 1; i < l.size(); j = i++) a += l[j].x * l[i].y - l[j].y * l[i].x;
        return 0.5 * a;
    };

    double area = 0;
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (size_t k = 0; k < tris.size(); k += 3) {
        glm::dvec2 a = pts[tris[k]], b = pts[tris[k + 1]], d = pts[tris[k + 2]];
        double twice = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
        EXPECT_GE(twice, -1e-12) << "clockwise triangle " << k / 3;
        area += 0.5 * twice;
        // By nesting the filled region follows the even-odd rule over all loops; by winding
        // it is the union of the filled loops, so the centroid must lie in one of those.
        glm::dvec2 g = (a + b + d) / 3.0;
        bool inside = false;
        for (auto& l : c.Loops) {
            if (!c.ByWinding) inside ^= inLoop(l, g);
            else if (inLoop(l, g) && signedArea(l) * (c.Roles == LoopRoles::ClockwiseSolid ? -1 : 1) > 0) inside = true;
        }
        if (twice > 1e-12) {
            EXPECT_TRUE(inside) << "triangle " << k / 3 << " outside the region";
        }
        for (int e = 0; e < 3; ++e) ++edges[{tris[k + e], tris[k + (e + 1) % 3]}];
    }
    EXPECT_NEAR(area, c.Area, 1e-9 * c.Area);
    // Every edge is interior (met once each way) or a loop edge (met once); the loop edges
    // are exactly the input's, so the fill is one clean sheet bounded by the loops.
    size_t boundary = 0;
    for (auto& [e, n] : edges) {
        EXPECT_EQ(n, 1);
        if (!edges.count({e.second, e.first})) ++boundary;
    }
    EXPECT_EQ(boundary, idx.size());
    // An outline with n corners and h holes splits into n + 2h - 2 triangles; summed over outlines.
    size_t outlines = c.Loops.size() - size_t(c.Holes);
    EXPECT_EQ(tris.size() / 3, idx.size() + 2 * size_t(c.Holes) - 2 * outlines);
}

INSTANTIATE_TEST_SUITE_P(Outlines, Triangulator, testing::ValuesIn(kCases), [](const auto& i) { return std::string(i.param.Name); });

TEST(TriangulatorDegenerate, ZeroAreaAndTooShortLoopsGiveNothing) {
    std::vector<glm::dvec2> pts = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {5, 5}};
    std::vector<uint32_t> idx = {0, 1, 2, 3, 3, 4};
    std::vector<LoopRange> loops = {{0, 4}, {4, 2}};
    std::vector<uint32_t> tris;
    PolygonTriangulator().Triangulate(pts, idx, loops, tris);
    EXPECT_TRUE(tris.empty());
}

// Outlines that touch themselves (two squares joined at one corner, as welded cut points can
// give) must still be covered without crossing triangles or a runaway.
TEST(TriangulatorDegenerate, SelfTouchingOutlineIsCovered) {
    std::vector<glm::dvec2> pts = {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {0, 1}};
    std::vector<uint32_t> idx = {0, 1, 2, 3, 4, 5, 2, 6};  // corner 2 visited twice
    std::vector<LoopRange> loops = {{0, 8}};
    std::vector<uint32_t> tris;
    PolygonTriangulator().Triangulate(pts, idx, loops, tris);
    double area = 0;
    for (size_t k = 0; k < tris.size(); k += 3) {
        glm::dvec2 a = pts[tris[k]], b = pts[tris[k + 1]], d = pts[tris[k + 2]];
        area += 0.5 * ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x));
    }
    EXPECT_NEAR(area, 2.0, 1e-12);
}

}  // namespace
