#include "engine/slicing/MeshSlicer.h"

#include "engine/slicing/Slicer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <malloc.h>

namespace engine {
namespace slicing {
namespace {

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

}  // namespace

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
    if (!SortVertices(w)) return std::nullopt;
    const std::optional<size_t> split = ClassifyTriangles();
    if (!split) return std::nullopt;

    auto upper = std::make_shared<Mesh>();
    auto lower = std::make_shared<Mesh>();
    m_Up = upper.get();
    m_Lo = lower.get();
    StartHulls(*split);
    ResetCutFace(*split);
    CutTriangles();
    SnapToCap();
    BuildCap(*m_Up, true, m_SegUp);
    BuildCap(*m_Lo, false, m_SegLo);
    m_Src = nullptr;
    m_Up = m_Lo = nullptr;
    return SliceResult{std::move(upper), std::move(lower)};
}

// Signed distances. Vertices within a hair of the plane count as on it, so that cuts through
// vertices, edges and faces do not make slivers or near-duplicate cut points; the hair is
// relative to the mesh size and its distance from the origin (float resolution). False when
// every vertex lies on one side.
bool Slicer::SortVertices(float w) {
    const size_t V = m_V;
    const glm::vec3 n = m_N;
    m_Dist.resize(V);
    m_Side.resize(V);
    float dMin = std::numeric_limits<float>::infinity(), dMax = -dMin;
    glm::vec3 bMin(dMin), bMax(dMax);
    const glm::vec3* P = m_Src->Positions.data();
    for (size_t i = 0; i < V; ++i) {
        float d = n.x * P[i].x + n.y * P[i].y + n.z * P[i].z + w;
        m_Dist[i] = d;
        dMin = std::min(dMin, d);
        dMax = std::max(dMax, d);
        bMin = glm::min(bMin, P[i]);
        bMax = glm::max(bMax, P[i]);
    }
    float scale = std::max({glm::length(bMax - bMin), glm::length(bMax), glm::length(bMin)});
    if (!std::isfinite(scale) || !std::isfinite(dMin) || !std::isfinite(dMax)) return false;
    const float eps = 1e-6f * scale + std::numeric_limits<float>::min();
    if (dMax <= eps || dMin >= -eps) return false;
    m_WeldTol = 4.0 * double(eps);
    m_OnPlane.clear();
    for (size_t i = 0; i < V; ++i) {
        float d = m_Dist[i];
        int8_t s = d > eps ? 1 : (d < -eps ? -1 : 0);
        m_Side[i] = s;
        if (s == 0) m_OnPlane.push_back(uint32_t(i));
    }
    return true;
}

// Classifies the triangles and counts each side's output, so the hulls are allocated once and a
// miss is known before anything is allocated. The number of triangles split in two, or nothing
// when one side gets no triangle.
std::optional<size_t> Slicer::ClassifyTriangles() {
    const Mesh& mesh = *m_Src;
    const size_t V = m_V;
    const glm::vec3* P = mesh.Positions.data();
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
                float facing = glm::dot(glm::cross(P[i1] - P[i0], P[i2] - P[i0]), m_N);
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
    return split;
}

// Every input vertex on a hull's side (the plane counts as both) goes to that hull, in input
// order. Meshes store neighbours together, so the kept vertices form long runs that copy as
// blocks; that is several times cheaper than mapping vertices as triangles first use them.
// The price: a vertex lying in the plane but used only by the other side stays unused.
void Slicer::StartHulls(size_t split) {
    const Mesh& mesh = *m_Src;
    const uint32_t V = m_V;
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
    const size_t subCount = mesh.SubMeshes.size(), nOn = m_OnPlane.size();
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
}

void Slicer::ResetCutFace(size_t split) {
    const size_t nOn = m_OnPlane.size();
    m_CapOf.assign(m_V, kNone);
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
    const glm::vec3 n = m_N;
    m_U = glm::normalize(glm::cross(n, std::fabs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0)));
    m_W = glm::cross(n, m_U);
    // Every vertex in the plane joins the cut face's points first, whether or not an edge of the
    // cut uses it, so that all copies of a position move together when they are snapped.
    for (uint32_t i : m_OnPlane) CapId(i);
}

// Each triangle goes whole to its side, or is split along the plane into a piece for each side.
void Slicer::CutTriangles() {
    const Mesh& mesh = *m_Src;
    size_t t = 0;
    for (size_t sm = 0; sm < mesh.SubMeshes.size(); ++sm) {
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
}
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

}  // namespace slicing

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
    static thread_local slicing::Slicer slicer;
    return slicer.Run(mesh, glm::vec3(n / len), float(local.w / len));
}

}  // namespace engine
