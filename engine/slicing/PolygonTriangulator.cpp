#include "engine/slicing/PolygonTriangulator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr uint32_t kNone = ~0u;

// Twice the signed area of (a, b, c): positive when c lies left of a -> b.
double Cross(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Counter-clockwise triangle, boundary included: a corner sitting on the diagonal of a would-be
// ear must block it, or the cut face would get a T-junction there.
bool InTriangle(glm::dvec2 p, glm::dvec2 a, glm::dvec2 b, glm::dvec2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

bool InLoop(glm::dvec2 p, std::span<const glm::dvec2> points, std::span<const uint32_t> idx) {
    bool inside = false;
    for (size_t i = 0, j = idx.size() - 1; i < idx.size(); j = i++) {
        glm::dvec2 a = points[idx[i]], b = points[idx[j]];
        if ((a.y > p.y) != (b.y > p.y)) {
            double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}

// Whether segments ab and cd cross at a point inside both. Touching at a corner or running along
// each other is no crossing: loops of one solid may share corners where the cut met a vertex.
bool Crosses(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c, glm::dvec2 d) {
    double c1 = Cross(a, b, c), c2 = Cross(a, b, d);
    if (!((c1 > 0 && c2 < 0) || (c1 < 0 && c2 > 0))) return false;
    double c3 = Cross(c, d, a), c4 = Cross(c, d, b);
    return (c3 > 0 && c4 < 0) || (c3 < 0 && c4 > 0);
}

// Whether any edge of loop `a` crosses an edge of loop `b`; `bMin`/`bMax` bound `b`.
bool LoopsCross(std::span<const glm::dvec2> points, std::span<const uint32_t> a, std::span<const uint32_t> b,
                glm::dvec2 bMin, glm::dvec2 bMax) {
    for (size_t i = 0, j = a.size() - 1; i < a.size(); j = i++) {
        glm::dvec2 p = points[a[j]], q = points[a[i]];
        glm::dvec2 lo = glm::min(p, q), hi = glm::max(p, q);
        if (hi.x < bMin.x || lo.x > bMax.x || hi.y < bMin.y || lo.y > bMax.y) continue;
        for (size_t k = 0, l = b.size() - 1; k < b.size(); l = k++) {
            glm::dvec2 r = points[b[l]], s = points[b[k]];
            if (std::max(r.x, s.x) < lo.x || std::min(r.x, s.x) > hi.x || std::max(r.y, s.y) < lo.y ||
                std::min(r.y, s.y) > hi.y)
                continue;
            if (Crosses(p, q, r, s)) return true;
        }
    }
    return false;
}

}  // namespace

uint32_t PolygonTriangulator::NewNode(uint32_t point, glm::dvec2 pos) {
    uint32_t n = uint32_t(m_Point.size());
    m_Point.push_back(point);
    m_Pos.push_back(pos);
    m_Prev.push_back(n);
    m_Next.push_back(n);
    m_Alive.push_back(1);
    m_InReflex.push_back(0);
    return n;
}

uint32_t PolygonTriangulator::AddRing(std::span<const glm::dvec2> points, std::span<const uint32_t> idx, bool reverse) {
    uint32_t first = kNone, last = kNone;
    for (size_t k = 0; k < idx.size(); ++k) {
        uint32_t p = idx[reverse ? idx.size() - 1 - k : k];
        uint32_t n = NewNode(p, points[p]);
        if (first == kNone) first = n;
        else {
            m_Next[last] = n;
            m_Prev[n] = last;
        }
        last = n;
    }
    m_Next[last] = first;
    m_Prev[first] = last;
    return first;
}

void PolygonTriangulator::Remove(uint32_t n) {
    m_Next[m_Prev[n]] = m_Next[n];
    m_Prev[m_Next[n]] = m_Prev[n];
    m_Alive[n] = 0;
}

double PolygonTriangulator::Turn(uint32_t n) const {
    return Cross(m_Pos[m_Prev[n]], m_Pos[n], m_Pos[m_Next[n]]);
}

// Whether corner n can keep other corners out of an ear. A corner on a straight run cannot: if
// it lay inside a candidate ear, so would a neighbour along the run, and at the run's end a
// true corner. Cut faces have many such corners (a plane crossing a flat quad meets its
// diagonal between its sides), and testing them all would make clipping quadratic. Float input
// leaves them a hair off straight, hence the tolerance on the corner's distance from the chord.
bool PolygonTriangulator::Blocks(uint32_t n) const {
    glm::dvec2 a = m_Pos[m_Prev[n]], b = m_Pos[n], c = m_Pos[m_Next[n]];
    double t = Cross(a, b, c);
    if (t > 0) return false;
    return a == c || -t > m_StraightTol * glm::length(c - a);
}

// Joins a clockwise hole to the counter-clockwise ring through `outer` by a pair of coincident
// bridge edges from the hole's rightmost point to an outer point it can see. The visible point
// is found by casting a ray to +x: the hit edge's right end, unless a reflex corner inside the
// triangle (hole point, hit, end) hides it, in which case the corner closest in angle is taken.
bool PolygonTriangulator::Bridge(uint32_t outer, uint32_t hole) {
    uint32_t M = hole;
    for (uint32_t n = m_Next[hole]; n != hole; n = m_Next[n])
        if (m_Pos[n].x > m_Pos[M].x || (m_Pos[n].x == m_Pos[M].x && m_Pos[n].y < m_Pos[M].y)) M = n;
    const glm::dvec2 m = m_Pos[M];

    double bestX = std::numeric_limits<double>::infinity();
    uint32_t hit = kNone;
    uint32_t n = outer;
    do {
        glm::dvec2 a = m_Pos[n], b = m_Pos[m_Next[n]];
        if (a.y != b.y && ((a.y <= m.y && b.y >= m.y) || (a.y >= m.y && b.y <= m.y))) {
            double x = a.x + (m.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x >= m.x && x < bestX) {
                bestX = x;
                hit = n;
            }
        }
        n = m_Next[n];
    } while (n != outer);
    if (hit == kNone) return false;  // not inside after all (numerical noise): leave it open

    const glm::dvec2 I(bestX, m.y);
    uint32_t hitEnd = m_Next[hit];
    uint32_t P;
    if (m_Pos[hit] == I) P = hit;
    else if (m_Pos[hitEnd] == I) P = hitEnd;
    else {
        P = m_Pos[hit].x > m_Pos[hitEnd].x ? hit : hitEnd;
        glm::dvec2 p = m_Pos[P];
        bool ccw = Cross(m, I, p) > 0;
        glm::dvec2 t1 = ccw ? I : p, t2 = ccw ? p : I;
        double bestTan = std::numeric_limits<double>::infinity(), bestDist = bestTan;
        n = outer;
        do {
            glm::dvec2 r = m_Pos[n];
            if (n != P && r.x > m.x && Turn(n) <= 0 && InTriangle(r, m, t1, t2)) {
                double tan = std::fabs(r.y - m.y) / (r.x - m.x);
                double dist = glm::dot(r - m, r - m);
                if (tan < bestTan || (tan == bestTan && dist < bestDist)) {
                    bestTan = tan;
                    bestDist = dist;
                    P = n;
                }
            }
            n = m_Next[n];
        } while (n != outer);
    }

    // Earlier bridges leave duplicate corners; the bridge must leave from the one whose corner
    // opens towards the hole, or the joined ring would cross itself.
    auto opensTowards = [&](uint32_t c) {
        glm::dvec2 a = m_Pos[m_Prev[c]], p = m_Pos[c], b = m_Pos[m_Next[c]];
        bool left1 = Cross(a, p, m) >= 0, left2 = Cross(p, b, m) >= 0;
        return Cross(a, p, b) >= 0 ? (left1 && left2) : (left1 || left2);
    };
    if (!opensTowards(P)) {
        n = outer;
        do {
            if (n != P && m_Pos[n] == m_Pos[P] && opensTowards(n)) {
                P = n;
                break;
            }
            n = m_Next[n];
        } while (n != outer);
    }

    uint32_t Pn = m_Next[P], Mp = m_Prev[M];
    uint32_t M2 = NewNode(m_Point[M], m_Pos[M]);
    uint32_t P2 = NewNode(m_Point[P], m_Pos[P]);
    m_Next[P] = M;
    m_Prev[M] = P;
    m_Next[Mp] = M2;
    m_Prev[M2] = Mp;
    m_Next[M2] = P2;
    m_Prev[P2] = M2;
    m_Next[P2] = Pn;
    m_Prev[Pn] = P2;
    return true;
}

bool PolygonTriangulator::IsEar(uint32_t c) {
    if (Turn(c) <= 0) return false;
    uint32_t p = m_Prev[c], q = m_Next[c];
    glm::dvec2 a = m_Pos[p], b = m_Pos[c], d = m_Pos[q];
    // In a simple polygon some reflex corner lies inside any triangle that holds another corner,
    // so only the (shrinking) list of blocking corners needs testing; stale entries go on the way.
    for (size_t k = 0; k < m_Reflex.size();) {
        uint32_t r = m_Reflex[k];
        if (!m_Alive[r] || !Blocks(r)) {
            m_InReflex[r] = 0;
            m_Reflex[k] = m_Reflex.back();
            m_Reflex.pop_back();
            continue;
        }
        ++k;
        if (r == p || r == c || r == q) continue;
        glm::dvec2 pr = m_Pos[r];
        if (pr == a || pr == b || pr == d) continue;  // bridge duplicates of the ear's own corners
        if (InTriangle(pr, a, b, d)) return false;
    }
    return true;
}

void PolygonTriangulator::Emit(uint32_t a, uint32_t b, uint32_t c, std::vector<uint32_t>& out) const {
    uint32_t pa = m_Point[a], pb = m_Point[b], pc = m_Point[c];
    if (pa == pb || pb == pc || pa == pc) return;
    out.push_back(pa);
    out.push_back(pb);
    out.push_back(pc);
}

void PolygonTriangulator::Clip(uint32_t start, std::vector<uint32_t>& out) {
    m_Reflex.clear();
    size_t count = 0;
    uint32_t n = start;
    do {
        ++count;
        m_InReflex[n] = 0;
        if (Blocks(n)) {
            m_Reflex.push_back(n);
            m_InReflex[n] = 1;
        }
        n = m_Next[n];
    } while (n != start);
    if (count < 3) return;

    auto cut = [&](uint32_t c) {
        uint32_t p = m_Prev[c], q = m_Next[c];
        Emit(p, c, q, out);
        Remove(c);
        --count;
        for (uint32_t x : {p, q})
            if (!m_InReflex[x] && Blocks(x)) {
                m_Reflex.push_back(x);
                m_InReflex[x] = 1;
            }
        return q;
    };

    uint32_t cur = start;
    size_t stall = 0;
    while (count > 3) {
        if (IsEar(cur)) {
            cur = m_Next[cut(cur)];  // skipping one spreads the ears instead of fanning from one corner
            stall = 0;
            continue;
        }
        cur = m_Next[cur];
        if (++stall < count) continue;
        // A whole round without an ear: the ring is degenerate or touches itself. Take the
        // flattest corner (a zero-area triangle keeps the face's edges matched), else any convex
        // corner, so that clipping always ends.
        uint32_t pick = cur, convex = kNone;
        double flattest = std::numeric_limits<double>::infinity();
        n = cur;
        do {
            double t = Turn(n);
            if (std::fabs(t) < flattest) {
                flattest = std::fabs(t);
                pick = n;
            }
            if (t > 0 && convex == kNone) convex = n;
            n = m_Next[n];
        } while (n != cur);
        glm::dvec2 a = m_Pos[m_Prev[pick]], b = m_Pos[m_Next[pick]];
        double scale = glm::dot(b - a, b - a);
        if (flattest > 1e-12 * scale && convex != kNone) pick = convex;
        cur = cut(pick);
        stall = 0;
    }
    Emit(m_Prev[cur], cur, m_Next[cur], out);
}

void PolygonTriangulator::RolesByNesting(std::span<const glm::dvec2> points, std::span<const uint32_t> loopPoints,
                                         std::span<const LoopRange> loops) {
    for (size_t i = 0; i < loops.size(); ++i) {
        LoopInfo& L = m_Loops[i];
        L.Depth = 0;
        L.Parent = -1;
        if (!m_Valid[i]) continue;
        for (size_t j = 0; j < loops.size(); ++j) {
            if (j == i || !m_Valid[j]) continue;
            const LoopInfo& J = m_Loops[j];
            if (std::fabs(J.Area) <= std::fabs(L.Area)) continue;
            if (L.Probe.x < J.Min.x || L.Probe.x > J.Max.x || L.Probe.y < J.Min.y || L.Probe.y > J.Max.y) continue;
            if (!InLoop(L.Probe, points, loopPoints.subspan(loops[j].First, loops[j].Count))) continue;
            ++L.Depth;
            if (L.Parent < 0 || std::fabs(J.Area) < std::fabs(m_Loops[size_t(L.Parent)].Area)) L.Parent = int(j);
        }
        L.Hole = (L.Depth & 1) != 0;
    }
}

// Filled loops need no placing: each is clipped as its own polygon, overlapping or not. A hole
// must lie wholly inside the loop it is bridged to, or the joined polygon would cross itself;
// a probe point inside and no edge crossing say so, and of the loops that pass, the smallest is
// taken. Which of several nested filled loops gets the hole does not change what the caps
// cover together: the hole's region is filled anyway by the smaller loop around it.
bool PolygonTriangulator::RolesByWinding(std::span<const glm::dvec2> points, std::span<const uint32_t> loopPoints,
                                         std::span<const LoopRange> loops, double solidSign) {
    for (size_t i = 0; i < loops.size(); ++i) {
        m_Loops[i].Hole = m_Valid[i] && m_Loops[i].Area * solidSign < 0;
        m_Loops[i].Parent = -1;
    }
    for (size_t i = 0; i < loops.size(); ++i) {
        LoopInfo& L = m_Loops[i];
        if (!L.Hole) continue;
        m_Candidates.clear();
        for (size_t j = 0; j < loops.size(); ++j) {
            const LoopInfo& J = m_Loops[j];
            if (!m_Valid[j] || J.Hole || std::fabs(J.Area) <= std::fabs(L.Area)) continue;
            if (L.Min.x < J.Min.x || L.Min.y < J.Min.y || L.Max.x > J.Max.x || L.Max.y > J.Max.y) continue;
            if (!InLoop(L.Probe, points, loopPoints.subspan(loops[j].First, loops[j].Count))) continue;
            m_Candidates.push_back(uint32_t(j));
        }
        std::sort(m_Candidates.begin(), m_Candidates.end(),
                  [&](uint32_t a, uint32_t b) { return std::fabs(m_Loops[a].Area) < std::fabs(m_Loops[b].Area); });
        auto hole = loopPoints.subspan(loops[i].First, loops[i].Count);
        for (uint32_t j : m_Candidates) {
            const LoopInfo& J = m_Loops[j];
            if (!LoopsCross(points, hole, loopPoints.subspan(loops[j].First, loops[j].Count), J.Min, J.Max)) {
                L.Parent = int(j);
                break;
            }
        }
        if (L.Parent < 0) return false;
    }
    return true;
}

bool PolygonTriangulator::Triangulate(std::span<const glm::dvec2> points, std::span<const uint32_t> loopPoints,
                                      std::span<const LoopRange> loops, std::vector<uint32_t>& out, LoopRoles roles) {
    m_Loops.assign(loops.size(), LoopInfo{});
    m_Valid.assign(loops.size(), 0);
    m_Point.clear();
    m_Pos.clear();
    m_Prev.clear();
    m_Next.clear();
    m_Alive.clear();
    m_InReflex.clear();

    glm::dvec2 lo(std::numeric_limits<double>::infinity()), hi(-std::numeric_limits<double>::infinity());
    for (size_t i = 0; i < loops.size(); ++i) {
        auto idx = loopPoints.subspan(loops[i].First, loops[i].Count);
        LoopInfo& L = m_Loops[i];
        if (idx.size() < 3) continue;
        L.Min = L.Max = points[idx[0]];
        double twiceArea = 0;
        for (size_t k = 0, j = idx.size() - 1; k < idx.size(); j = k++) {
            glm::dvec2 a = points[idx[j]], b = points[idx[k]];
            twiceArea += a.x * b.y - a.y * b.x;
            L.Min = glm::min(L.Min, b);
            L.Max = glm::max(L.Max, b);
        }
        L.Area = 0.5 * twiceArea;
        L.MaxX = L.Max.x;
        // An edge midpoint rather than a corner: loops that touch share corners, not midpoints.
        L.Probe = 0.5 * (points[idx[0]] + points[idx[1]]);
        lo = glm::min(lo, L.Min);
        hi = glm::max(hi, L.Max);
    }
    if (!(hi.x >= lo.x)) return false;
    glm::dvec2 ext = hi - lo;
    // Points from float data are good to ~1e-7 of their magnitude.
    m_StraightTol = 1e-6 * (glm::length(ext) + std::max(glm::length(lo), glm::length(hi)));
    const double areaEps = 1e-12 * std::max(glm::dot(ext, ext), 1e-30);
    for (size_t i = 0; i < loops.size(); ++i)
        m_Valid[i] = loops[i].Count >= 3 && std::fabs(m_Loops[i].Area) > areaEps;

    bool byWinding = roles != LoopRoles::ByNesting &&
                     RolesByWinding(points, loopPoints, loops, roles == LoopRoles::CounterClockwiseSolid ? 1.0 : -1.0);
    if (!byWinding) RolesByNesting(points, loopPoints, loops);

    for (size_t i = 0; i < loops.size(); ++i) {
        if (!m_Valid[i] || m_Loops[i].Hole) continue;
        uint32_t ring = AddRing(points, loopPoints.subspan(loops[i].First, loops[i].Count), m_Loops[i].Area < 0);
        m_Holes.clear();
        for (size_t j = 0; j < loops.size(); ++j)
            if (m_Valid[j] && m_Loops[j].Hole && m_Loops[j].Parent == int(i)) m_Holes.push_back(uint32_t(j));
        // Rightmost first, so each bridge ray meets the outer ring or an already joined hole.
        std::sort(m_Holes.begin(), m_Holes.end(), [&](uint32_t a, uint32_t b) { return m_Loops[a].MaxX > m_Loops[b].MaxX; });
        for (uint32_t h : m_Holes) {
            uint32_t hr = AddRing(points, loopPoints.subspan(loops[h].First, loops[h].Count), m_Loops[h].Area > 0);
            Bridge(ring, hr);
        }
        Clip(ring, out);
    }
    return byWinding;
}

}  // namespace engine
