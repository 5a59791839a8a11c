#include "engine/slicing/MeshSlicer.h"

#include "engine/slicing/PolygonTriangulator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <malloc.h>

namespace engine {
namespace {

constexpr uint32_t kNone = ~0u;

// A triangle's sign pattern, code = 9 (s0 + 1) + 3 (s1 + 1) + (s2 + 1) with s in {-1, 0, +1},
// tells how many triangles each side gets and which edges lie in the plane. Code 13 (all three
// vertices in the plane) is a coplanar face and is resolved per triangle into one of the extra
// codes below.
constexpr uint8_t kCoplanarUpper = 27, kCoplanarLower = 28, kDropped = 29;

struct Pattern {
    uint8_t UpperTris = 0, LowerTris = 0;
    uint8_t OnPlaneEdges = 0;  // bit k: edge k -> k+1 has both ends in the plane
};

constexpr std::array<Pattern, 27> MakePatterns() {
    std::array<Pattern, 27> t{};
    for (int code = 0; code < 27; ++code) {
        int s[3] = {code / 9 - 1, (code / 3) % 3 - 1, code % 3 - 1};
        int up = 0, lo = 0;
        Pattern p;
        for (int k = 0; k < 3; ++k) {
            int a = s[k], b = s[(k + 1) % 3];
            up += a >= 0;
            lo += a <= 0;
            if (a * b < 0) ++up, ++lo;
            if (a == 0 && b == 0) p.OnPlaneEdges |= uint8_t(1 << k);
        }
        p.UpperTris = uint8_t(up > 2 ? up - 2 : 0);
        p.LowerTris = uint8_t(lo > 2 ? lo - 2 : 0);
        t[size_t(code)] = p;
    }
    t[13] = Pattern{};
    return t;
}
constexpr std::array<Pattern, 27> kPatterns = MakePatterns();

// Insert-only open-addressing map from 64-bit keys, emptied in O(1) per cut by a generation
// stamp. Callers size it for an upper bound of the keys they will insert, so it never rehashes.
class FlatMap {
public:
    void Reset(size_t maxKeys) {
        size_t cap = 64;
        int bits = 6;
        while (cap < maxKeys * 2) cap <<= 1, ++bits;
        if (cap > m_Keys.size()) {
            m_Keys.resize(cap);
            m_Values.resize(cap);
            m_Stamps.assign(cap, 0);
            m_Gen = 0;
        }
        if (++m_Gen == 0) {  // wrapped: old stamps could read as current
            std::fill(m_Stamps.begin(), m_Stamps.end(), 0u);
            m_Gen = 1;
        }
        m_Mask = cap - 1;
        m_Shift = 64 - bits;
    }
    // Slot of `key`; `inserted` tells whether it was added now (its value is then unset).
    uint32_t& Get(uint64_t key, bool& inserted) {
        size_t h = size_t((key * 0x9E3779B97F4A7C15ull) >> m_Shift);
        for (;; h = (h + 1) & m_Mask) {
            if (m_Stamps[h] != m_Gen) {
                m_Stamps[h] = m_Gen;
                m_Keys[h] = key;
                inserted = true;
                return m_Values[h];
            }
            if (m_Keys[h] == key) {
                inserted = false;
                return m_Values[h];
            }
        }
    }
    const uint32_t* Find(uint64_t key) const {
        size_t h = size_t((key * 0x9E3779B97F4A7C15ull) >> m_Shift);
        for (;; h = (h + 1) & m_Mask) {
            if (m_Stamps[h] != m_Gen) return nullptr;
            if (m_Keys[h] == key) return &m_Values[h];
        }
    }

private:
    std::vector<uint64_t> m_Keys;
    std::vector<uint32_t> m_Values, m_Stamps;
    uint32_t m_Gen = 0;
    size_t m_Mask = 0;
    int m_Shift = 58;
};

BoneWeights BlendBones(const BoneWeights& a, const BoneWeights& b, float t) {
    uint32_t idx[8];
    float wt[8];
    int n = 0;
    auto add = [&](uint32_t i, float w) {
        if (!(w > 0)) return;
        for (int k = 0; k < n; ++k)
            if (idx[k] == i) {
                wt[k] += w;
                return;
            }
        idx[n] = i;
        wt[n] = w;
        ++n;
    };
    for (int k = 0; k < 4; ++k) add(a.Index[k], a.Weight[k] * (1 - t));
    for (int k = 0; k < 4; ++k) add(b.Index[k], b.Weight[k] * t);
    if (n == 0) return a;
    // Keep the four strongest influences, renormalised, as the mesh format allows four.
    for (int i = 0; i < std::min(n, 4); ++i)
        for (int j = i + 1; j < n; ++j)
            if (wt[j] > wt[i]) {
                std::swap(wt[i], wt[j]);
                std::swap(idx[i], idx[j]);
            }
    BoneWeights r;
    r.Index = glm::uvec4(0);
    r.Weight = glm::vec4(0);
    float sum = 0;
    for (int k = 0; k < std::min(n, 4); ++k) sum += wt[k];
    for (int k = 0; k < std::min(n, 4); ++k) {
        r.Index[k] = idx[k];
        r.Weight[k] = wt[k] / sum;
    }
    return r;
}

class Slicer {
public:
    std::optional<SliceResult> Run(const Mesh& mesh, glm::vec3 n, float w);

private:
    struct Seg {
        uint32_t From, To;
    };
    struct Span {
        uint32_t Begin, End;
    };

    // A point reference is an input vertex index (< V) or V + the index of a cut point.
    bool OnPlane(uint32_t ref) const { return ref >= m_V || m_Side[ref] == 0; }
    uint32_t SurfaceVertex(bool upper, uint32_t ref) const;
    uint32_t CutPoint(uint32_t a, uint32_t b);
    uint32_t CapId(uint32_t ref);
    uint32_t Weld(glm::vec3 p, uint32_t ref);
    void AddSeg(bool upper, uint32_t fromRef, uint32_t toRef);
    void EmitWhole(bool upper, const uint32_t* tri, uint8_t onPlaneEdges);
    void EmitPolygon(bool upper, const uint32_t* pts, int count);
    void SnapToCap();
    void TraceLoops(const std::vector<Seg>& segs);
    void BuildCap(Mesh& hull, bool upper, const std::vector<Seg>& segs);

    // The current cut.
    const Mesh* m_Src = nullptr;
    Mesh* m_Up = nullptr;
    Mesh* m_Lo = nullptr;
    uint32_t m_V = 0;
    uint32_t* m_UpOut = nullptr;  // write cursors into the current sub-mesh's index lists,
    uint32_t* m_LoOut = nullptr;  // sized exactly by the classification pass
    bool m_HasN = false, m_HasUV = false, m_HasC = false, m_HasB = false;
    glm::vec3 m_N{0}, m_U{0}, m_W{0};  // plane normal and its 2D basis (U x W = N)
    double m_WeldTol = 0;

    // Per input vertex.
    std::vector<float> m_Dist;
    std::vector<int8_t> m_Side;
    std::vector<uint32_t> m_UpperOf, m_LowerOf, m_CapOf;
    std::vector<Span> m_UpperRuns, m_LowerRuns;  // input vertex ranges each hull keeps
    std::vector<uint32_t> m_OnPlane;              // input vertices within the on-plane distance
    // Per triangle, in sub-mesh order.
    std::vector<uint8_t> m_Code;
    std::vector<size_t> m_UpperCount, m_LowerCount;
    // Per cut point (one per crossing input edge).
    FlatMap m_Edges;
    std::vector<glm::vec3> m_CutPos;
    std::vector<BoneWeights> m_CutBones;
    std::vector<uint32_t> m_CutUpper, m_CutLower, m_CutCap;
    // Per welded point of the cut face.
    FlatMap m_Cells;
    std::vector<glm::vec3> m_CapPos;
    std::vector<glm::dvec2> m_Cap2D;
    std::vector<uint32_t> m_CapRef, m_CapVertex;
    // Per point asked to be welded (every on-plane vertex and cut point), chained per grid cell.
    std::vector<glm::dvec2> m_Asked2D;
    std::vector<uint32_t> m_AskedCap, m_AskedNext;
    // Boundary edges of each hull's surface lying in the plane, in surface winding.
    std::vector<Seg> m_SegUp, m_SegLo;
    // Loop tracing.
    std::vector<uint32_t> m_OutStart, m_OutList, m_Cursor, m_Path, m_LoopPts, m_CapTris;
    std::vector<int32_t> m_InPath;
    std::vector<uint8_t> m_Used;
    std::vector<LoopRange> m_Loops;
    PolygonTriangulator m_Triangulator;
};

uint32_t Slicer::SurfaceVertex(bool upper, uint32_t ref) const {
    if (ref >= m_V) return upper ? m_CutUpper[ref - m_V] : m_CutLower[ref - m_V];
    return upper ? m_UpperOf[ref] : m_LowerOf[ref];
}

uint32_t Slicer::CutPoint(uint32_t a, uint32_t b) {
    uint64_t key = a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a);
    bool inserted;
    uint32_t& slot = m_Edges.Get(key, inserted);
    if (!inserted) return slot;
    // Interpolate from the lower end: the coincident copies of an edge at a UV seam or hard
    // edge then give bit-identical points, which the cut face welds into one.
    uint32_t lo = m_Dist[a] < 0 ? a : b, hi = lo == a ? b : a;
    float dl = m_Dist[lo], dh = m_Dist[hi];
    float t = dl / (dl - dh);  // both ends are beyond the snap distance, so 0 < t < 1
    const Mesh& s = *m_Src;
    glm::vec3 p = s.Positions[lo] + t * (s.Positions[hi] - s.Positions[lo]);
    slot = uint32_t(m_CutPos.size());
    m_CutPos.push_back(p);
    m_CutCap.push_back(kNone);
    m_CutUpper.push_back(uint32_t(m_Up->Positions.size()));
    m_CutLower.push_back(uint32_t(m_Lo->Positions.size()));
    m_Up->Positions.push_back(p);
    m_Lo->Positions.push_back(p);
    if (m_HasN) {
        glm::vec3 nl = s.Normals[lo], n = nl + t * (s.Normals[hi] - nl);
        float len = glm::length(n);
        n = len > 1e-20f ? n / len : nl;  // opposite normals cancel at a knife edge
        m_Up->Normals.push_back(n);
        m_Lo->Normals.push_back(n);
    }
    if (m_HasUV) {
        glm::vec2 uv = s.UVs[lo] + t * (s.UVs[hi] - s.UVs[lo]);
        m_Up->UVs.push_back(uv);
        m_Lo->UVs.push_back(uv);
    }
    if (m_HasC) {
        glm::vec4 c = s.Colors[lo] + t * (s.Colors[hi] - s.Colors[lo]);
        m_Up->Colors.push_back(c);
        m_Lo->Colors.push_back(c);
    }
    if (m_HasB) {
        BoneWeights bw = BlendBones(s.Bones[lo], s.Bones[hi], t);
        m_Up->Bones.push_back(bw);
        m_Lo->Bones.push_back(bw);
        m_CutBones.push_back(bw);
    }
    return slot;
}

// Points of the cut face closer than the weld distance become one, found through a uniform grid
// over the plane's 2D coordinates with cells of the weld size (a match is at most one cell away).
// The grid keeps every point asked for, not only the ones that started a welded point, so that
// copies of one position (seams, hard edges) always join the same point: the nearest point
// within reach can change between one copy and the next, as points come in.
uint32_t Slicer::Weld(glm::vec3 p, uint32_t ref) {
    glm::dvec2 q(glm::dot(glm::dvec3(p), glm::dvec3(m_U)), glm::dot(glm::dvec3(p), glm::dvec3(m_W)));
    auto cellOf = [&](double v) {
        return int64_t(std::clamp(std::floor(v / m_WeldTol), -2.0e9, 2.0e9));
    };
    int64_t cx = cellOf(q.x), cy = cellOf(q.y);
    auto key = [](int64_t x, int64_t y) { return uint64_t(uint32_t(int32_t(x))) << 32 | uint32_t(int32_t(y)); };
    uint32_t id = kNone;
    double bestDist = std::numeric_limits<double>::infinity();
    for (int64_t dx = -1; dx <= 1 && bestDist > 0; ++dx)
        for (int64_t dy = -1; dy <= 1 && bestDist > 0; ++dy) {
            const uint32_t* head = m_Cells.Find(key(cx + dx, cy + dy));
            for (uint32_t e = head ? *head : kNone; e != kNone; e = m_AskedNext[e]) {
                if (m_Asked2D[e] == q) {  // a copy of a point already asked for
                    id = m_AskedCap[e];
                    bestDist = 0;
                    break;
                }
                const uint32_t c = m_AskedCap[e];
                glm::dvec2 d = glm::abs(m_Cap2D[c] - q);
                double dist = std::max(d.x, d.y);
                if (dist <= m_WeldTol && dist < bestDist) {
                    bestDist = dist;
                    id = c;
                }
            }
        }
    if (id == kNone) {
        id = uint32_t(m_CapPos.size());
        m_CapPos.push_back(p);
        m_Cap2D.push_back(q);
        m_CapRef.push_back(ref);
    }
    bool inserted;
    uint32_t& head = m_Cells.Get(key(cx, cy), inserted);
    m_AskedNext.push_back(inserted ? kNone : head);
    head = uint32_t(m_Asked2D.size());
    m_Asked2D.push_back(q);
    m_AskedCap.push_back(id);
    return id;
}

uint32_t Slicer::CapId(uint32_t ref) {
    uint32_t& slot = ref < m_V ? m_CapOf[ref] : m_CutCap[ref - m_V];
    if (slot == kNone) {
        glm::vec3 p = ref < m_V ? m_Src->Positions[ref] : m_CutPos[ref - m_V];
        slot = Weld(p, ref);  // Weld only grows the cap arrays, so `slot` stays valid
    }
    return slot;
}

void Slicer::AddSeg(bool upper, uint32_t fromRef, uint32_t toRef) {
    uint32_t a = CapId(fromRef), b = CapId(toRef);
    if (a == b) return;  // a sliver's cut points welded together: nothing to close there
    (upper ? m_SegUp : m_SegLo).push_back({a, b});
}

void Slicer::EmitWhole(bool upper, const uint32_t* tri, uint8_t onPlaneEdges) {
    const uint32_t* map = upper ? m_UpperOf.data() : m_LowerOf.data();
    uint32_t*& out = upper ? m_UpOut : m_LoOut;
    out[0] = map[tri[0]];
    out[1] = map[tri[1]];
    out[2] = map[tri[2]];
    out += 3;
    if (onPlaneEdges)
        for (int k = 0; k < 3; ++k)
            if (onPlaneEdges & (1 << k)) AddSeg(upper, tri[k], tri[(k + 1) % 3]);
}

// A triangle clipped by a plane is convex, so a fan triangulates each side's piece.
void Slicer::EmitPolygon(bool upper, const uint32_t* pts, int count) {
    uint32_t*& out = upper ? m_UpOut : m_LoOut;
    uint32_t v[4];
    for (int j = 0; j < count; ++j) v[j] = SurfaceVertex(upper, pts[j]);
    for (int j = 1; j + 1 < count; ++j) {
        out[0] = v[0];
        out[1] = v[j];
        out[2] = v[j + 1];
        out += 3;
    }
    for (int j = 0; j < count; ++j) {
        uint32_t a = pts[j], b = pts[(j + 1) % count];
        if (OnPlane(a) && OnPlane(b)) AddSeg(upper, a, b);
    }
}

// Welding merges points of the cut face that are distinct but a hair apart: the two cut points
// of a triangle whose corner lies just beyond the on-plane distance, or the rings of two parts
// meeting at a joint, built by different matrices and so a rounding apart. The surface must then
// use the merged position too, or a gap of that hair opens between it and the cut face, so every
// welded point moves there on both hulls, by at most the weld distance, along the plane.
void Slicer::SnapToCap() {
    for (uint32_t c = 0; c < m_CutCap.size(); ++c) {
        uint32_t id = m_CutCap[c];
        if (id == kNone) continue;
        m_Up->Positions[m_CutUpper[c]] = m_CapPos[id];
        m_Lo->Positions[m_CutLower[c]] = m_CapPos[id];
    }
    for (uint32_t i : m_OnPlane) {
        uint32_t id = m_CapOf[i];
        if (id == kNone) continue;
        m_Up->Positions[m_UpperOf[i]] = m_CapPos[id];
        m_Lo->Positions[m_LowerOf[i]] = m_CapPos[id];
    }
}

// Joins the plane edges into closed loops. Edges met in both directions are interior (two
// faces of the same hull meeting in the plane) and cancel. A walk that comes back to a point
// already on it closes a loop there, so loops touching at a point come out as separate loops.
// A walk that dead-ends (an open surface, a fin hanging off the solid) backs up to the last
// point with an unused way out, so a dangling chain never takes a closed loop down with it.
void Slicer::TraceLoops(const std::vector<Seg>& segs) {
    const size_t nCap = m_CapPos.size(), nSeg = segs.size();
    m_OutStart.assign(nCap + 1, 0);
    for (auto& s : segs) ++m_OutStart[s.From + 1];
    for (size_t i = 0; i < nCap; ++i) m_OutStart[i + 1] += m_OutStart[i];
    m_Cursor.assign(m_OutStart.begin(), m_OutStart.end() - 1);
    m_OutList.resize(nSeg);
    for (size_t k = 0; k < nSeg; ++k) m_OutList[m_Cursor[segs[k].From]++] = uint32_t(k);
    m_Used.assign(nSeg, 0);
    for (size_t k = 0; k < nSeg; ++k) {
        if (m_Used[k]) continue;
        uint32_t a = segs[k].From, b = segs[k].To;
        for (uint32_t j = m_OutStart[b]; j < m_OutStart[b + 1]; ++j) {
            uint32_t m = m_OutList[j];
            if (!m_Used[m] && segs[m].To == a) {
                m_Used[k] = m_Used[m] = 1;
                break;
            }
        }
    }

    std::copy(m_OutStart.begin(), m_OutStart.end() - 1, m_Cursor.begin());
    m_InPath.assign(nCap, -1);
    m_LoopPts.clear();
    m_Loops.clear();
    for (size_t k = 0; k < nSeg; ++k) {
        if (m_Used[k]) continue;
        uint32_t cur = segs[k].From;
        m_Path.clear();
        m_Path.push_back(cur);
        m_InPath[cur] = 0;
        for (;;) {
            uint32_t next = kNone;
            for (uint32_t& c = m_Cursor[cur]; c < m_OutStart[cur + 1];) {
                uint32_t cand = m_OutList[c++];
                if (!m_Used[cand]) {
                    next = cand;
                    break;
                }
            }
            if (next == kNone) {
                m_InPath[cur] = -1;
                m_Path.pop_back();
                if (m_Path.empty()) break;
                cur = m_Path.back();
                continue;
            }
            m_Used[next] = 1;
            uint32_t to = segs[next].To;
            if (m_InPath[to] >= 0) {
                size_t k0 = size_t(m_InPath[to]);
                if (m_Path.size() - k0 >= 3) {
                    m_Loops.push_back({uint32_t(m_LoopPts.size()), uint32_t(m_Path.size() - k0)});
                    m_LoopPts.insert(m_LoopPts.end(), m_Path.begin() + ptrdiff_t(k0), m_Path.end());
                }
                for (size_t j = k0 + 1; j < m_Path.size(); ++j) m_InPath[m_Path[j]] = -1;
                m_Path.resize(k0 + 1);
            } else {
                m_InPath[to] = int32_t(m_Path.size());
                m_Path.push_back(to);
            }
            cur = to;
        }
        for (uint32_t p : m_Path) m_InPath[p] = -1;
    }
}

void Slicer::BuildCap(Mesh& hull, bool upper, const std::vector<Seg>& segs) {
    hull.SubMeshes.emplace_back();
    if (segs.empty()) return;
    TraceLoops(segs);
    m_CapTris.clear();
    // The loops follow the surface's winding, and the cut face runs the other way round them:
    // counter-clockwise around the plane normal on the lower hull, so a loop bounding solid
    // material there is clockwise, and counter-clockwise on the upper hull. Winding rather than
    // nesting tells solid from hole, which keeps closed parts that overlap (art built from
    // pieces pushed into each other at the joints) from hollowing each other out; inside-out
    // input falls back to nesting inside the triangulator.
    m_Triangulator.Triangulate(m_Cap2D, m_LoopPts, m_Loops, m_CapTris,
                               upper ? LoopRoles::CounterClockwiseSolid : LoopRoles::ClockwiseSolid);
    auto& out = hull.SubMeshes.back();
    out.reserve(m_CapTris.size());
    m_CapVertex.assign(m_CapPos.size(), kNone);
    // The triangulator winds counter-clockwise around the plane normal: right for the lower
    // hull, whose face looks along +normal; the upper hull's face looks the other way.
    const glm::vec3 normal = upper ? -m_N : m_N;
    auto vertex = [&](uint32_t id) {
        uint32_t& v = m_CapVertex[id];
        if (v != kNone) return v;
        v = uint32_t(hull.Positions.size());
        hull.Positions.push_back(m_CapPos[id]);
        if (m_HasN) hull.Normals.push_back(normal);
        if (m_HasUV) hull.UVs.push_back(glm::vec2(m_Cap2D[id]));
        if (m_HasC) hull.Colors.push_back(glm::vec4(1));  // the cut-face material gives the colour
        if (m_HasB) {
            uint32_t ref = m_CapRef[id];
            hull.Bones.push_back(ref < m_V ? m_Src->Bones[ref] : m_CutBones[ref - m_V]);
        }
        return v;
    };
    for (size_t k = 0; k + 2 < m_CapTris.size(); k += 3) {
        uint32_t a = vertex(m_CapTris[k]), b = vertex(m_CapTris[k + 1]), c = vertex(m_CapTris[k + 2]);
        if (upper) std::swap(b, c);
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
    }
}

std::optional<SliceResult> Slicer::Run(const Mesh& mesh, glm::vec3 n, float w) {
    const size_t V = mesh.Positions.size();
    if (V == 0 || V >= size_t(kNone) / 2) return std::nullopt;
    m_Src = &mesh;
    m_V = uint32_t(V);
    m_HasN = mesh.Normals.size() == V;
    m_HasUV = mesh.UVs.size() == V;
    m_HasC = mesh.Colors.size() == V;
    m_HasB = mesh.Bones.size() == V;
    m_N = n;

    // Signed distances. Vertices within a hair of the plane count as on it, so that cuts through
    // vertices, edges and faces do not make slivers or near-duplicate cut points; the hair is
    // relative to the mesh size and its distance from the origin (float resolution).
    m_Dist.resize(V);
    m_Side.resize(V);
    float dMin = std::numeric_limits<float>::infinity(), dMax = -dMin;
    glm::vec3 bMin(dMin), bMax(dMax);
    const glm::vec3* P = mesh.Positions.data();
    for (size_t i = 0; i < V; ++i) {
        float d = n.x * P[i].x + n.y * P[i].y + n.z * P[i].z + w;
        m_Dist[i] = d;
        dMin = std::min(dMin, d);
        dMax = std::max(dMax, d);
        bMin = glm::min(bMin, P[i]);
        bMax = glm::max(bMax, P[i]);
    }
    float scale = std::max({glm::length(bMax - bMin), glm::length(bMax), glm::length(bMin)});
    if (!std::isfinite(scale) || !std::isfinite(dMin) || !std::isfinite(dMax)) return std::nullopt;
    const float eps = 1e-6f * scale + std::numeric_limits<float>::min();
    if (dMax <= eps || dMin >= -eps) return std::nullopt;
    m_WeldTol = 4.0 * double(eps);
    size_t nUp = 0, nLo = 0;
    m_OnPlane.clear();
    for (size_t i = 0; i < V; ++i) {
        float d = m_Dist[i];
        int8_t s = d > eps ? 1 : (d < -eps ? -1 : 0);
        m_Side[i] = s;
        nUp += s >= 0;
        nLo += s <= 0;
        if (s == 0) m_OnPlane.push_back(uint32_t(i));
    }
    const size_t nOn = m_OnPlane.size();

    // Classify triangles and count each side's output, so the hulls are allocated once and a
    // miss is known before anything is allocated.
    const size_t subCount = mesh.SubMeshes.size();
    m_UpperCount.assign(subCount, 0);
    m_LowerCount.assign(subCount, 0);
    m_Code.resize(mesh.TriangleCount());
    size_t split = 0, upTotal = 0, loTotal = 0, t = 0;
    for (size_t sm = 0; sm < subCount; ++sm) {
        const auto& idx = mesh.SubMeshes[sm];
        for (size_t k = 0; k + 2 < idx.size(); k += 3, ++t) {
            uint32_t i0 = idx[k], i1 = idx[k + 1], i2 = idx[k + 2];
            if (i0 >= V || i1 >= V || i2 >= V) {
                m_Code[t] = kDropped;
                continue;
            }
            uint8_t code = uint8_t((m_Side[i0] + 1) * 9 + (m_Side[i1] + 1) * 3 + (m_Side[i2] + 1));
            if (code == 13) {
                // A face lying in the plane bounds the solid on the side it faces away from: a
                // face looking along +normal is the top of material below it.
                float facing = glm::dot(glm::cross(P[i1] - P[i0], P[i2] - P[i0]), n);
                code = facing > 0 ? kCoplanarLower : (facing < 0 ? kCoplanarUpper : kDropped);
                if (code == kCoplanarLower) ++m_LowerCount[sm];
                if (code == kCoplanarUpper) ++m_UpperCount[sm];
            } else {
                const Pattern& p = kPatterns[code];
                m_UpperCount[sm] += p.UpperTris;
                m_LowerCount[sm] += p.LowerTris;
                split += (p.UpperTris && p.LowerTris);
            }
            m_Code[t] = code;
        }
        upTotal += m_UpperCount[sm];
        loTotal += m_LowerCount[sm];
    }
    if (upTotal == 0 || loTotal == 0) return std::nullopt;

    auto upper = std::make_shared<Mesh>();
    auto lower = std::make_shared<Mesh>();
    m_Up = upper.get();
    m_Lo = lower.get();

    // Every input vertex on a hull's side (the plane counts as both) goes to that hull, in input
    // order. Meshes store neighbours together, so the kept vertices form long runs that copy as
    // blocks; that is several times cheaper than mapping vertices as triangles first use them.
    // The price: a vertex lying in the plane but used only by the other side stays unused.
    m_UpperOf.resize(V);
    m_LowerOf.resize(V);
    m_UpperRuns.clear();
    m_LowerRuns.clear();
    uint32_t nu = 0, nl = 0;
    for (uint32_t i = 0; i < V; ++i) {
        int8_t sd = m_Side[i];
        m_UpperOf[i] = sd >= 0 ? nu++ : kNone;
        m_LowerOf[i] = sd <= 0 ? nl++ : kNone;
        if (sd >= 0) {
            if (!m_UpperRuns.empty() && m_UpperRuns.back().End == i) ++m_UpperRuns.back().End;
            else m_UpperRuns.push_back({i, i + 1});
        }
        if (sd <= 0) {
            if (!m_LowerRuns.empty() && m_LowerRuns.back().End == i) ++m_LowerRuns.back().End;
            else m_LowerRuns.push_back({i, i + 1});
        }
    }
    // Room for everything without regrowth: a split triangle crosses at most two edges, so at
    // most 2 * split cut points, and the cut face gets at most one vertex per cut point or
    // vertex in the plane.
    for (Mesh* h : {m_Up, m_Lo}) {
        const bool isUp = h == m_Up;
        const auto& runs = isUp ? m_UpperRuns : m_LowerRuns;
        const size_t own = isUp ? nu : nl, verts = own + 4 * split + nOn;
        h->Name = mesh.Name + (isUp ? ".upper" : ".lower");
        auto copy = [&](auto& dst, const auto& src) {
            dst.reserve(verts);
            dst.resize(own);
            auto* d = dst.data();
            for (const Span& r : runs) d = std::copy(src.data() + r.Begin, src.data() + r.End, d);
        };
        copy(h->Positions, mesh.Positions);
        if (m_HasN) copy(h->Normals, mesh.Normals);
        if (m_HasUV) copy(h->UVs, mesh.UVs);
        if (m_HasC) copy(h->Colors, mesh.Colors);
        if (m_HasB) copy(h->Bones, mesh.Bones);
        h->SubMeshes.reserve(subCount + 1);
        h->SubMeshes.resize(subCount);
        for (size_t sm = 0; sm < subCount; ++sm)
            h->SubMeshes[sm].resize(3 * (isUp ? m_UpperCount[sm] : m_LowerCount[sm]));
    }

    m_CapOf.assign(V, kNone);
    m_Edges.Reset(2 * split);
    m_Cells.Reset(2 * split + nOn);
    m_CutPos.clear();
    m_CutBones.clear();
    m_CutUpper.clear();
    m_CutLower.clear();
    m_CutCap.clear();
    m_CapPos.clear();
    m_Cap2D.clear();
    m_CapRef.clear();
    m_Asked2D.clear();
    m_AskedCap.clear();
    m_AskedNext.clear();
    m_SegUp.clear();
    m_SegLo.clear();
    m_U = glm::normalize(glm::cross(n, std::fabs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0)));
    m_W = glm::cross(n, m_U);
    // Every vertex in the plane joins the cut face's points first, whether or not an edge of the
    // cut uses it, so that all copies of a position move together when they are snapped.
    for (uint32_t i : m_OnPlane) CapId(i);

    t = 0;
    for (size_t sm = 0; sm < subCount; ++sm) {
        m_UpOut = m_Up->SubMeshes[sm].data();
        m_LoOut = m_Lo->SubMeshes[sm].data();
        const auto& idx = mesh.SubMeshes[sm];
        for (size_t k = 0; k + 2 < idx.size(); k += 3, ++t) {
            const uint8_t code = m_Code[t];
            const uint32_t* tri = &idx[k];
            if (code == kDropped) continue;
            if (code == kCoplanarUpper || code == kCoplanarLower) {
                EmitWhole(code == kCoplanarUpper, tri, 7);
                continue;
            }
            const Pattern& p = kPatterns[code];
            if (p.LowerTris == 0) {
                if (p.UpperTris) EmitWhole(true, tri, p.OnPlaneEdges);
                continue;
            }
            if (p.UpperTris == 0) {
                EmitWhole(false, tri, p.OnPlaneEdges);
                continue;
            }
            uint32_t up[4], lo[4];
            int upCount = 0, loCount = 0;
            for (int e = 0; e < 3; ++e) {
                uint32_t a = tri[e], b = tri[(e + 1) % 3];
                int sa = m_Side[a], sb = m_Side[b];
                if (sa >= 0) up[upCount++] = a;
                if (sa <= 0) lo[loCount++] = a;
                if (sa * sb < 0) {
                    uint32_t c = m_V + CutPoint(a, b);
                    up[upCount++] = c;
                    lo[loCount++] = c;
                }
            }
            EmitPolygon(true, up, upCount);
            EmitPolygon(false, lo, loCount);
        }
    }

    SnapToCap();
    BuildCap(*m_Up, true, m_SegUp);
    BuildCap(*m_Lo, false, m_SegLo);
    m_Src = nullptr;
    m_Up = m_Lo = nullptr;
    return SliceResult{std::move(upper), std::move(lower)};
}

}  // namespace

namespace {
// A cut's results are a few large blocks per hull (attribute arrays and indices), freed a second
// later when the halves go. With glibc's defaults a freed block above the top of the heap is
// handed back to the system at once and blocks past the (moving) mmap threshold are unmapped,
// so the next cut of a mesh that size takes every page of its results as a fresh page fault:
// a mid-size cut then costs two to three times what it costs on a warm heap. Keeping freed
// memory in the process (up to the limits below) makes every cut run on a warm heap.
bool KeepFreedMemory() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest glibc takes; a 200,000-triangle hull stays below
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return true;
}
}  // namespace

std::optional<SliceResult> Slice(const Mesh& mesh, const glm::mat4& localToWorld, const SlicePlane& worldPlane) {
    static const bool kept = KeepFreedMemory();
    (void)kept;
    // A plane as a covector (n, -n.p) maps to local space by the transpose of local-to-world
    // (the inverse-transpose of the world-to-local matrix): (M^T P) . x = P . (M x), which keeps
    // the sign of every point exactly and handles non-uniform scale. Done in double, since a
    // large translation would otherwise cost the offset its precision.
    glm::dvec3 nW(worldPlane.Normal);
    glm::dvec4 world(nW, -glm::dot(nW, glm::dvec3(worldPlane.Point)));
    glm::dvec4 local = glm::transpose(glm::dmat4(localToWorld)) * world;
    glm::dvec3 n(local);
    double len = glm::length(n);
    if (!(len > 1e-30) || !std::isfinite(len) || !std::isfinite(local.w)) return std::nullopt;
    static thread_local Slicer slicer;
    return slicer.Run(mesh, glm::vec3(n / len), float(local.w / len));
}

std::vector<glm::vec3> ConvexHullPoints(const Mesh& mesh, size_t maxPoints) {
    std::vector<glm::vec3> out;
    const auto& P = mesh.Positions;
    if (maxPoints == 0 || P.empty()) return out;
    // Only vertices that triangles use: a hull can hold an unused vertex in the plane.
    std::vector<glm::vec3> used;
    {
        std::vector<uint8_t> mark(P.size(), 0);
        for (auto& sub : mesh.SubMeshes)
            for (uint32_t i : sub)
                if (i < P.size()) mark[i] = 1;
        used.reserve(P.size());
        for (size_t i = 0; i < P.size(); ++i)
            if (mark[i]) used.push_back(P[i]);
    }
    if (used.empty()) return out;
    out.reserve(std::min(maxPoints, used.size()));
    auto addUnique = [&](glm::vec3 p) {
        if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    };
    if (used.size() <= maxPoints) {
        for (auto& p : used) addUnique(p);
        return out;
    }
    // Support points: the six axes first (the bounding box), then the eight diagonals, then a
    // Fibonacci spiral of directions for the rest of the budget. Each direction's farthest
    // vertex is on the convex hull, so the result is a subset of the hull's corners.
    std::vector<glm::vec3> dirs = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int k = 0; k < 8; ++k) dirs.push_back(glm::vec3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1));
    const size_t spiral = 2 * maxPoints;
    const float golden = 2.39996322972865332f;
    for (size_t k = 0; k < spiral; ++k) {
        float y = 1.0f - 2.0f * (float(k) + 0.5f) / float(spiral);
        float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
        dirs.push_back(glm::vec3(r * std::cos(golden * float(k)), y, r * std::sin(golden * float(k))));
    }
    for (auto& d : dirs) {
        size_t best = 0;
        float bestDot = glm::dot(used[0], d);
        for (size_t i = 1; i < used.size(); ++i) {
            float v = glm::dot(used[i], d);
            if (v > bestDot) {
                bestDot = v;
                best = i;
            }
        }
        addUnique(used[best]);
        if (out.size() == maxPoints) break;
    }
    return out;
}

}  // namespace engine
