/*
 * Turns a Mesh into one interleaved vertex buffer and one index list on the GPU, and keeps them in
 * m_Meshes for later calls. Upload() builds the vertices, lets SlotIndices() stamp sub-mesh slots
 * on them and append copies, and only then sends both buffers. ClosedOutward() works on the source
 * mesh instead: it welds positions, pairs up edges and sums signed volumes to tell whether back
 * faces can be skipped. Creating and releasing entries both need a current GL context.
 */
#include "engine/render/gl/GlMeshCache.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/render/gl/GlShader.h"

namespace engine::gl {

namespace {

// Sent to the GPU byte for byte; a changed or added field needs its attribute call in Upload()
// changed with it.
struct Vertex {
    glm::vec3 Position;
    glm::vec3 Normal;
    uint8_t Color[4];
    float Slot;
    uint8_t BoneIndex[4];
    uint8_t BoneWeight[4];
};

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

std::vector<Vertex> Vertices(const Mesh& m) {
    const size_t n = m.Positions.size();
    std::vector<Vertex> verts(n);
    for (size_t i = 0; i < n; ++i) {
        Vertex& v = verts[i];
        v.Position = m.Positions[i];
        // Attribute lists may be shorter than Positions; a vertex past their end gets an up normal
        // and, below, opaque white.
        v.Normal = i < m.Normals.size() ? m.Normals[i] : glm::vec3(0, 1, 0);
        glm::vec4 c = i < m.Colors.size() ? m.Colors[i] : glm::vec4(1);
        for (int k = 0; k < 4; ++k) v.Color[k] = Byte(c[k]);
        // 255 means no sub-mesh has claimed the vertex yet; SlotIndices() relies on this start
        // value.
        v.Slot = 255;
        if (i < m.Bones.size()) {
            for (int k = 0; k < 4; ++k) {
                // The clamp keeps the index within the bones a vertex can name, and so within a
                // byte: 60 becomes 47.
                v.BoneIndex[k] = static_cast<uint8_t>(std::min<uint32_t>(m.Bones[i].Index[k], MeshCache::MaxBones - 1));
                v.BoneWeight[k] = Byte(m.Bones[i].Weight[k]);
            }
        } else {
            // Without bone data the vertex follows bone 0 at full weight, so its weights still add
            // up to one.
            for (int k = 0; k < 4; ++k) v.BoneIndex[k] = v.BoneWeight[k] = 0;
            v.BoneWeight[0] = 255;
        }
    }
    return verts;
}

// The index list of every sub-mesh in turn. A vertex shared by two sub-meshes is copied so each
// copy can name its own slot.
std::vector<uint32_t> SlotIndices(const Mesh& m, std::vector<Vertex>& verts) {
    const size_t n = m.Positions.size();
    std::vector<uint32_t> indices;
    std::unordered_map<uint64_t, uint32_t> copies;
    for (size_t s = 0; s < m.SubMeshes.size(); ++s) {
        // Sub-meshes run in ascending order, so once 255 is handed out here no real slot follows
        // that could claim the vertex.
        const float slot = s < static_cast<size_t>(MeshCache::MaxSlots) ? static_cast<float>(s) : 255.0f;
        for (uint32_t i : m.SubMeshes[s]) {
            if (i >= n) continue;
            // The first sub-mesh to use a vertex claims it in place. If sub-meshes 0 and 2 both
            // use vertex 5, it keeps slot 0 and a copy with slot 2 goes to the end of verts.
            if (verts[i].Slot == 255 || verts[i].Slot == slot) {
                verts[i].Slot = slot;
                indices.push_back(i);
                continue;
            }
            // Vertex 5 in sub-mesh 2 has key 5 * 256 + 2 = 1282, so further uses there find the
            // same copy.
            const uint64_t key = (static_cast<uint64_t>(i) << 8) | s;
            auto c = copies.find(key);
            if (c == copies.end()) {
                Vertex v = verts[i];
                v.Slot = slot;
                verts.push_back(v);
                c = copies.emplace(key, static_cast<uint32_t>(verts.size() - 1)).first;
            }
            indices.push_back(c->second);
        }
    }
    return indices;
}

// Finds the representative of v's set, pointing visited entries at their grandparents on the way
// so later lookups are shorter. A root is its own parent.
uint32_t Root(std::vector<uint32_t>& parent, uint32_t v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
}

// One id per distinct position (compared as floats: -0 and +0 are one place, and a position
// with a NaN matches none), from a hash table: the check runs on every mesh uploaded, cut
// halves included, and sorting the positions was most of its time.
std::vector<uint32_t> WeldByPosition(const std::vector<glm::vec3>& positions, uint32_t& distinct) {
    std::vector<uint32_t> id(positions.size());
    // A power of two, so size - 1 works as a mask, and at least twice the vertex count, so probing
    // always meets an empty slot and ends. Ten positions get 32 slots.
    size_t size = 16;
    while (size < positions.size() * 2) size *= 2;
    constexpr uint32_t Empty = ~0u;
    std::vector<uint32_t> slots(size, Empty);  // the first vertex seen at each place
    const auto bits = [](float f) {
        uint32_t b;
        f += 0.0f;  // -0 becomes +0
        std::memcpy(&b, &f, sizeof b);
        return b;
    };
    distinct = 0;
    for (uint32_t i = 0; i < positions.size(); ++i) {
        const glm::vec3 p = positions[i];
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) {
            id[i] = distinct++;
            continue;
        }
        uint64_t h = (bits(p.x) * 0x9E3779B97F4A7C15ull) ^ (bits(p.y) * 0xC2B2AE3D27D4EB4Full) ^ (bits(p.z) * 0x165667B19E3779F9ull);
        // The mask keeps only low bits, so the high ones are folded in first. On a collision the
        // search moves to the next slot, wrapping at the end.
        size_t k = static_cast<size_t>(h ^ (h >> 29)) & (size - 1);
        while (slots[k] != Empty && positions[slots[k]] != p) k = (k + 1) & (size - 1);
        if (slots[k] == Empty) {
            slots[k] = i;
            id[i] = distinct++;
        } else {
            id[i] = id[slots[k]];
        }
    }
    return id;
}

// Sorts keys below 2^bits by their low `bits` bits, 11 at a time.
void RadixSort(std::vector<uint64_t>& keys, unsigned bits) {
    std::vector<uint64_t> other(keys.size());
    for (unsigned shift = 0; shift < bits; shift += 11) {
        // Counts are stored one place up, so after the running sum count[d] is the number of keys
        // with a smaller digit, which is where digit d starts. Digit 2047 needs entry 2048.
        size_t count[2049] = {};
        for (uint64_t k : keys) ++count[((k >> shift) & 2047) + 1];
        for (size_t d = 1; d < 2049; ++d) count[d] += count[d - 1];
        // Going through keys in order keeps equal digits in the order of the previous pass,
        // without which the lower digits would be lost.
        for (uint64_t k : keys) other[count[(k >> shift) & 2047]++] = k;
        keys.swap(other);
    }
}

}  // namespace

bool ClosedOutward(const Mesh& m) {
    const size_t n = m.Positions.size();
    // Checked first because the indices are used below to read id and Positions directly.
    for (const auto& idx : m.SubMeshes)
        for (uint32_t i : idx)
            if (i >= n) return false;
    uint32_t distinct = 0;
    const std::vector<uint32_t> id = WeldByPosition(m.Positions, distinct);
    std::vector<uint32_t> parent(distinct);
    for (uint32_t v = 0; v < distinct; ++v) parent[v] = v;
    // A closed, consistently wound surface uses each edge (by welded ends) once in each
    // direction: sorted by their ends, the edges must come in pairs, the low-to-high one first.
    const uint64_t d = distinct;
    std::vector<uint64_t> edges;
    edges.reserve(m.TriangleCount() * 3);
    for (const auto& idx : m.SubMeshes)
        for (size_t t = 0; t + 2 < idx.size(); t += 3)
            for (int k = 0; k < 3; ++k) {
                const uint32_t u = id[idx[t + k]], v = id[idx[t + (k + 1) % 3]];
                // An edge whose ends weld together has no length. The triangle's other two edges
                // then run opposite ways between the same ends and pair with each other.
                if (u == v) continue;
                // The lowest bit holds the direction. With d = 10, edge 3 to 7 gives 37 * 2 = 74
                // and 7 to 3 gives 75, so the two sort next to each other.
                edges.push_back(((std::min(u, v) * d + std::max(u, v)) << 1) | (u > v ? 1 : 0));
                // Joins the ends into one part, so that volumes can be summed per part below.
                parent[Root(parent, u)] = Root(parent, v);
            }
    if (edges.empty() || edges.size() % 2 != 0) return false;
    // The largest possible key is 2 * d * d - 1, so this many bits cover every key.
    RadixSort(edges, static_cast<unsigned>(std::bit_width(2 * d * d)));
    // An edge used twice in one direction gives 74, 74 and fails, as does one used twice each way:
    // 74, 74, 75, 75.
    for (size_t i = 0; i < edges.size(); i += 2)
        if ((edges[i] & 1) != 0 || edges[i + 1] != (edges[i] | 1)) return false;
    // Each part must face outwards on its own: one turned inside out among others would not be
    // seen from outside at all.
    std::vector<double> volume(distinct, 0.0);
    // Vertices that no triangle uses are parts of their own with zero volume; they must not fail
    // the test.
    std::vector<bool> used(distinct, false);
    for (const auto& idx : m.SubMeshes)
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            const glm::vec3 a = m.Positions[idx[t]], b = m.Positions[idx[t + 1]], c = m.Positions[idx[t + 2]];
            const uint32_t part = Root(parent, id[idx[t]]);
            // Six times the signed volume of the tetrahedron from the origin to this triangle.
            // Over a closed surface the sum does not depend on where the origin lies, and only its
            // sign matters.
            volume[part] += static_cast<double>(glm::dot(a, glm::cross(b, c)));
            used[part] = true;
        }
    // Asking for not greater than zero also rejects a NaN volume, along with flat and inside-out
    // parts.
    for (uint32_t part = 0; part < distinct; ++part)
        if (used[part] && !(volume[part] > 0)) return false;
    return true;
}

MeshCache::~MeshCache() {
    for (auto& [k, g] : m_Meshes) Release(g);
}

void MeshCache::Release(MeshGpu& g) {
    glDeleteVertexArrays(1, &g.Vao);
    glDeleteBuffers(1, &g.Vbo);
    glDeleteBuffers(1, &g.Ibo);
    g = MeshGpu{};
}

// The mesh must not be null. The returned pointer survives later insertions into the map, but not
// the erasing of its entry here or in Sweep().
MeshGpu* MeshCache::Upload(const MeshPtr& mesh, GLuint instances) {
    auto it = m_Meshes.find(mesh.get());
    if (it != m_Meshes.end()) {
        if (!it->second.Source.expired()) return &it->second;
        Release(it->second);
        m_Meshes.erase(it);
    }
    std::vector<Vertex> verts = Vertices(*mesh);
    // Must come before the vertex buffer is filled, since it sets the slots and may add vertices.
    const std::vector<uint32_t> indices = SlotIndices(*mesh, verts);
    MeshGpu g;
    g.Source = mesh;
    g.Indices = static_cast<GLsizei>(indices.size());
    g.Skinned = mesh->IsSkinned();
    g.Closed = ClosedOutward(*mesh);
    glGenVertexArrays(1, &g.Vao);
    glBindVertexArray(g.Vao);
    glGenBuffers(1, &g.Vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.Vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.Ibo);
    // The vertex array records this binding, so it has to be made while g.Vao is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.Ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(Vertex);
    VertexAttribute(0, 3, GL_FLOAT, GL_FALSE, stride, offsetof(Vertex, Position));
    VertexAttribute(1, 3, GL_FLOAT, GL_FALSE, stride, offsetof(Vertex, Normal));
    VertexAttribute(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offsetof(Vertex, Color));
    VertexAttribute(3, 1, GL_FLOAT, GL_FALSE, stride, offsetof(Vertex, Slot));
    // Bone indices are not normalised, so bone 47 reads as 47, while colour and weight bytes scale
    // to 0..1.
    VertexAttribute(4, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, offsetof(Vertex, BoneIndex));
    VertexAttribute(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offsetof(Vertex, BoneWeight));
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    // A matrix takes four attribute locations, one per column; divisor 1 advances them once per
    // instance instead of once per vertex.
    for (GLuint k = 0; k < 4; ++k) {
        glEnableVertexAttribArray(6 + k);
        glVertexAttribDivisor(6 + k, 1);
    }
    // Unbound so that a later element buffer binding does not change this mesh's vertex array.
    glBindVertexArray(0);
    return &m_Meshes.emplace(mesh.get(), g).first->second;
}

void MeshCache::Sweep() {
    for (auto it = m_Meshes.begin(); it != m_Meshes.end();) {
        if (it->second.Source.expired()) {
            Release(it->second);
            // erase() returns the next entry, so the iterator is advanced by hand only when
            // nothing is removed.
            it = m_Meshes.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::gl
