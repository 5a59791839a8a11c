#pragma once
// The slicer's working state, shared by the files that make up one cut (MeshSlicer.cpp: the
// classification, the surface and the cut face's points; SliceCap.cpp: closing the cut face).
// Not part of the engine's interface: use Slice() in MeshSlicer.h.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/slicing/MeshSlicer.h"
#include "engine/slicing/PolygonTriangulator.h"

namespace engine::slicing {

constexpr uint32_t kNone = ~0u;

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

class Slicer {
public:
    // Cuts `mesh` by the local plane n . x + w = 0 (n of unit length).
    std::optional<SliceResult> Run(const Mesh& mesh, glm::vec3 n, float w);

private:
    struct Seg {
        uint32_t From, To;
    };
    struct Span {
        uint32_t Begin, End;
    };

    // The phases of a cut, in order. The first two find a miss before anything is allocated.
    bool SortVertices(float w);
    std::optional<size_t> ClassifyTriangles();
    void StartHulls(size_t split);
    void ResetCutFace(size_t split);
    void CutTriangles();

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

}  // namespace engine::slicing
