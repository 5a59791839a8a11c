#pragma once
// PolygonTriangulator: fills a set of closed 2D loops with triangles, holes and islands included.
// Loops come in any order. Their role comes from nesting or from winding (see LoopRoles). Holes
// are joined to their boundary by bridge edges, then each joined polygon is ear-clipped on its
// own, so filled loops may overlap or cross each other (each is covered). Triangles come out
// counter-clockwise (positive area) as index triples into the caller's point array; a triangle
// whose corners repeat an index is never emitted. Degenerate loops (no area) are ignored, and
// input that defeats ear clipping still terminates with a cover of the polygon.
// The object keeps its scratch buffers between calls, so steady use does not allocate.
#include <glm/glm.hpp>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// How loops get their role.
// ByNesting: any orientation; a loop inside an even number of others bounds filled area, inside
// an odd number it is a hole of the smallest loop around it. Right for loops that never overlap.
// CounterClockwiseSolid / ClockwiseSolid: the loops are boundaries of solids that may overlap
// (the cut of several closed parts pushed into each other). A loop wound the given way bounds
// filled area wherever it lies, even inside another filled loop; a loop wound the other way is a
// hole of the smallest filled loop that holds it whole (every point inside, no edge crossing).
// If some hole has no such loop, the windings do not describe solids (inside-out or mixed
// input) and the whole set falls back to ByNesting.
enum class LoopRoles : uint8_t { ByNesting, CounterClockwiseSolid, ClockwiseSolid };

struct LoopRange {
    uint32_t First = 0;  // offset into the loop index array
    uint32_t Count = 0;  // number of points; the loop closes from the last back to the first
};

class PolygonTriangulator {
public:
    // points: 2D positions; loopPoints: indices into points, loop after loop as `loops` describes.
    // Appends triangles to `out`. Returns whether the roles came from winding (false for
    // ByNesting and for its fallback).
    bool Triangulate(std::span<const glm::dvec2> points, std::span<const uint32_t> loopPoints,
                     std::span<const LoopRange> loops, std::vector<uint32_t>& out,
                     LoopRoles roles = LoopRoles::ByNesting);

private:
    struct LoopInfo {
        double Area = 0;
        glm::dvec2 Min{0}, Max{0};
        glm::dvec2 Probe{0};
        int Depth = 0;
        int Parent = -1;  // for a hole: the filled loop it is joined to
        bool Hole = false;
        double MaxX = 0;
    };

    void RolesByNesting(std::span<const glm::dvec2> points, std::span<const uint32_t> loopPoints,
                        std::span<const LoopRange> loops);
    bool RolesByWinding(std::span<const glm::dvec2> points, std::span<const uint32_t> loopPoints,
                        std::span<const LoopRange> loops, double solidSign);

    uint32_t AddRing(std::span<const glm::dvec2> points, std::span<const uint32_t> idx, bool reverse);
    bool Bridge(uint32_t outer, uint32_t hole);
    uint32_t NewNode(uint32_t point, glm::dvec2 pos);
    void Remove(uint32_t n);
    double Turn(uint32_t n) const;  // > 0 where the boundary turns left (convex corner)
    bool Blocks(uint32_t n) const;  // reflex and not on a straight run
    bool IsEar(uint32_t n);
    void Clip(uint32_t start, std::vector<uint32_t>& out);
    void Emit(uint32_t a, uint32_t b, uint32_t c, std::vector<uint32_t>& out) const;

    double m_StraightTol = 0;  // a corner this close to its neighbours' chord is on a straight run
    std::vector<LoopInfo> m_Loops;
    std::vector<uint8_t> m_Valid;
    std::vector<uint32_t> m_Holes, m_Candidates;
    // Node arrays of the circular doubly linked rings being clipped.
    std::vector<uint32_t> m_Point, m_Prev, m_Next;
    std::vector<glm::dvec2> m_Pos;
    std::vector<uint8_t> m_Alive, m_InReflex;
    std::vector<uint32_t> m_Reflex;  // corners that may block an ear (see Blocks)
};

}  // namespace engine
