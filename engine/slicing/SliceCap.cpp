#include "engine/slicing/Slicer.h"

#include <algorithm>

// Closing the cut: the surface meets the welded points, the plane edges join into loops and the
// loops are filled.
namespace engine::slicing {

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

}  // namespace engine::slicing
