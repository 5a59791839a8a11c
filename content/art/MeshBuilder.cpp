/*
 * Builds indexed triangle parts in shared vertex arrays, with one index list per sub-mesh. The
 * shape methods work out points in local space and move them through the placement matrix.
 * AddVertex then appends each point and returns its index, and Tri joins those indices into
 * triangles. Ellipsoid only prepares a profile for Lathe, which gets its normals afterwards from
 * the finished triangles, while Box and Extrude compute one normal per flat face up front. Colour
 * and weight function are read as each vertex is added, so they must be set before the part they
 * apply to.
 */
#include "content/art/MeshBuilder.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cassert>
#include <cmath>
#include "engine/maths/Maths.h"

namespace content {

namespace {
constexpr float kTau = 6.28318530718f;

glm::vec3 Apply(const glm::mat4& m, glm::vec3 p) { return glm::vec3(m * glm::vec4(p, 1)); }
// A negative determinant means an odd number of axes is flipped: scale (-1, 1, 1) mirrors, (-1,
// -1, 1) is just a half turn.
bool Mirrors(const glm::mat4& m) { return glm::determinant(glm::mat3(m)) < 0; }
}  // namespace

glm::mat4 At(glm::vec3 t) { return glm::translate(glm::mat4(1), t); }
glm::mat4 At(glm::vec3 t, const glm::quat& r) { return glm::translate(glm::mat4(1), t) * glm::mat4_cast(r); }

// Both vectors must be unit length, since the dot product is used directly as the cosine of the
// angle.
glm::quat RotationBetween(glm::vec3 from, glm::vec3 to) {
    float d = glm::dot(from, to);
    if (d < -0.999999f) {
        // Opposite: half a turn about any axis perpendicular to `from`.
        glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), from);
        // The first cross product vanishes when `from` lies along X, so Z is used instead.
        if (glm::length(axis) < 1e-4f) axis = glm::cross(glm::vec3(0, 0, 1), from);
        return engine::maths::AngleAxis(3.14159265f, glm::normalize(axis));
    }
    glm::vec3 c = glm::cross(from, to);
    // (1 + cos, cross) is a scaled quaternion of the half angle, so normalizing is enough and no
    // trigonometry is needed. From +Y to +X it gives (1, 0, 0, -1) / sqrt 2, a turn of -90 degrees
    // about Z.
    return glm::normalize(glm::quat(1 + d, c.x, c.y, c.z));
}

glm::mat4 Between(glm::vec3 a, glm::vec3 b) {
    glm::vec3 d = b - a;
    float len = glm::length(d);
    // Coinciding points would divide by zero, so they fall back to no rotation. Nothing is scaled:
    // the profile itself has to be as long as the distance.
    glm::quat r = RotationBetween(glm::vec3(0, 1, 0), len > 0 ? d / len : glm::vec3(0, 1, 0));
    return At(a, r);
}

MeshBuilder::MeshBuilder(std::string name, size_t subMeshCount, bool skinned) : m_Skinned(skinned) {
    m_Mesh.Name = std::move(name);
    m_Mesh.SubMeshes.resize(subMeshCount);
}

uint32_t MeshBuilder::AddVertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m_Mesh.Positions.push_back(p);
    m_Mesh.Normals.push_back(n);
    m_Mesh.UVs.push_back(uv);
    m_Mesh.Colors.push_back(m_Color);
    if (m_Skinned) {
        // `p` is already placed, so the weight function sees mesh space, not the part's local
        // space.
        engine::BoneWeights w = m_Weights ? m_Weights(p) : engine::BoneWeights{};
        float sum = w.Weight.x + w.Weight.y + w.Weight.z + w.Weight.w;
        // Weights are rescaled to sum to 1, so (0.5, 1.5) becomes (0.25, 0.75). A zero sum gives
        // everything to the first listed bone.
        w.Weight = sum > 0 ? w.Weight / sum : glm::vec4(1, 0, 0, 0);
        m_Mesh.Bones.push_back(w);
    }
    return uint32_t(m_Mesh.Positions.size() - 1);
}

void MeshBuilder::Tri(int sub, uint32_t a, uint32_t b, uint32_t c) {
    assert(sub >= 0 && size_t(sub) < m_Mesh.SubMeshes.size());
    auto& s = m_Mesh.SubMeshes[size_t(sub)];
    s.insert(s.end(), {a, b, c});
}

void MeshBuilder::SmoothNormals(uint32_t first, const std::vector<std::pair<int, size_t>>& ranges) {
    for (uint32_t v = first; v < m_Mesh.Positions.size(); ++v) m_Mesh.Normals[v] = glm::vec3(0);
    for (auto [sub, start] : ranges) {
        auto& s = m_Mesh.SubMeshes[size_t(sub)];
        for (size_t i = start; i + 2 < s.size(); i += 3) {
            glm::vec3 a = m_Mesh.Positions[s[i]], b = m_Mesh.Positions[s[i + 1]], c = m_Mesh.Positions[s[i + 2]];
            // Left unnormalized, the cross product grows with the triangle's area, so large faces
            // pull the shared normal harder than slivers.
            glm::vec3 n = glm::cross(b - a, c - a);
            for (int k = 0; k < 3; ++k)
                if (s[i + k] >= first) m_Mesh.Normals[s[i + k]] += n;
        }
    }
    for (uint32_t v = first; v < m_Mesh.Positions.size(); ++v) {
        float l = glm::length(m_Mesh.Normals[v]);
        // Vertices whose face normals cancel or have no area get +Y rather than a division by
        // zero.
        m_Mesh.Normals[v] = l > 1e-20f ? m_Mesh.Normals[v] / l : glm::vec3(0, 1, 0);
    }
}

void MeshBuilder::Lathe(int sub, const glm::mat4& place, std::span<const ProfilePoint> profile, int segments,
                        glm::vec2 ellipse, bool loop, float phase) {
    const size_t n = profile.size();
    assert(n >= 2 && segments >= 3);
    const uint32_t first = uint32_t(m_Mesh.Positions.size());
    // Two mirrorings cancel out, so triangles are reversed only when exactly one of placement and
    // ellipse mirrors.
    const bool flip = Mirrors(place) != (ellipse.x * ellipse.y < 0);

    // Each profile point gets the ring its incoming band ends on and the ring its outgoing band
    // starts from; they are the same ring unless the point is a crease.
    struct Ring { uint32_t In, Out; bool Pole; };
    std::vector<Ring> rings(n);
    auto emitRing = [&](size_t i) -> uint32_t {
        const ProfilePoint& p = profile[i];
        // The radius must be exactly 0 to make a pole; a tiny radius would make a full ring and
        // leave a hole.
        bool pole = !loop && p.Radius == 0 && (i == 0 || i == n - 1);
        float v = float(i) / float(n - 1);
        if (pole) return AddVertex(Apply(place, {0, p.Axial, 0}), {0, 1, 0}, {0.5f, v});
        uint32_t start = 0;
        for (int j = 0; j < segments; ++j) {
            float a = phase + kTau * float(j) / float(segments);
            glm::vec3 local(p.Radius * engine::maths::Cos(a) * ellipse.x, p.Axial, p.Radius * engine::maths::Sin(a) * ellipse.y);
            uint32_t id = AddVertex(Apply(place, local), {0, 1, 0}, {float(j) / float(segments), v});
            if (j == 0) start = id;
        }
        return start;
    };
    for (size_t i = 0; i < n; ++i) {
        rings[i].Pole = !loop && profile[i].Radius == 0 && (i == 0 || i == n - 1);
        rings[i].In = emitRing(i);
        // A creased ring is emitted twice at the same positions. Each band then uses its own copy,
        // and SmoothNormals, which averages by index, cannot blend across the edge.
        rings[i].Out = (profile[i].Crease && !rings[i].Pole) ? emitRing(i) : rings[i].In;
    }

    std::vector<std::pair<int, size_t>> ranges;
    // Must run before the band's first triangle, so the recorded start separates this part's
    // triangles from earlier ones in that sub-mesh.
    auto rangeOf = [&](int s) {
        for (auto& r : ranges) if (r.first == s) return;
        ranges.push_back({s, m_Mesh.SubMeshes[size_t(s)].size()});
    };
    // A loop has one more band, joining the last point back to the first.
    const size_t bands = loop ? n : n - 1;
    const uint32_t seg = uint32_t(segments);
    for (size_t i = 0; i < bands; ++i) {
        size_t k = (i + 1) % n;
        int s = profile[i].Sub >= 0 ? profile[i].Sub : sub;
        rangeOf(s);
        const Ring &lo = rings[i], &hi = rings[k];
        for (uint32_t j = 0; j < seg; ++j) {
            uint32_t j1 = (j + 1) % seg;
            uint32_t b0 = lo.Pole ? lo.Out : lo.Out + j, b1 = lo.Pole ? lo.Out : lo.Out + j1;
            uint32_t t0 = hi.Pole ? hi.In : hi.In + j, t1 = hi.Pole ? hi.In : hi.In + j1;
            // At a pole two corners of the quad coincide, so the triangle that would have no area
            // is skipped. An ellipsoid of 16 segments and 8 rings has 6 * 32 + 2 * 16 = 224
            // triangles.
            if (!hi.Pole) Tri(s, b0, t0, t1);
            if (!lo.Pole) Tri(s, b0, t1, b1);
        }
    }
    // A mirroring placement turns every triangle inside out; reverse this part's triangles.
    if (flip)
        for (auto [s, start] : ranges) {
            auto& idx = m_Mesh.SubMeshes[size_t(s)];
            for (size_t t = start; t + 2 < idx.size(); t += 3) std::swap(idx[t + 1], idx[t + 2]);
        }
    // Has to follow the reversal, because the normals are taken from the winding.
    SmoothNormals(first, ranges);
}

void MeshBuilder::Ellipsoid(int sub, const glm::mat4& place, glm::vec3 radii, int segments, int rings) {
    std::vector<ProfilePoint> prof;
    for (int i = 0; i <= rings; ++i) {
        float phi = kTau * 0.5f * float(i) / float(rings);
        // Sine of pi is not exactly 0 in floats, so the end radii are forced to 0 for Lathe to see
        // poles. Radii in between are for a unit circle, which the ellipse argument scales to x
        // and z.
        prof.push_back({-radii.y * engine::maths::Cos(phi), (i == 0 || i == rings) ? 0.f : engine::maths::Sin(phi)});
    }
    Lathe(sub, place, prof, segments, {radii.x, radii.z});
}

void MeshBuilder::Box(int sub, const glm::mat4& place, glm::vec3 h) {
    const bool flip = Mirrors(place);
    glm::vec3 c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = Apply(place, {(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    // Faces as corner quads, counter-clockwise seen from outside.
    const int faces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    for (auto& f : faces) {
        glm::vec3 n = glm::normalize(glm::cross(c[f[1]] - c[f[0]], c[f[2]] - c[f[0]]));
        // The corners were mirrored by the placement, so their cross product points inwards and is
        // negated.
        if (flip) n = -n;
        uint32_t v0 = AddVertex(c[f[0]], n, {0, 0});
        AddVertex(c[f[1]], n, {1, 0});
        AddVertex(c[f[2]], n, {1, 1});
        AddVertex(c[f[3]], n, {0, 1});
        if (flip) { Tri(sub, v0, v0 + 2, v0 + 1); Tri(sub, v0, v0 + 3, v0 + 2); }
        else { Tri(sub, v0, v0 + 1, v0 + 2); Tri(sub, v0, v0 + 2, v0 + 3); }
    }
}

// y0 must be below y1, or the sides and caps wind inwards.
void MeshBuilder::Extrude(int sub, const glm::mat4& place, std::span<const glm::vec2> outlineIn, glm::vec2 centre,
                          float y0, float y1) {
    std::vector<glm::vec2> outline(outlineIn.begin(), outlineIn.end());
    float area = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        glm::vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
        // Sums to twice the signed area; a negative result means the outline runs the other way,
        // and it is reversed so one winding rule fits all faces.
        area += a.x * b.y - b.x * a.y;
    }
    if (area < 0) std::reverse(outline.begin(), outline.end());
    const bool flip = Mirrors(place);
    const size_t n = outline.size();
    auto P = [&](glm::vec2 p, float y) { return Apply(place, {p.x, y, p.y}); };
    auto tri = [&](uint32_t a, uint32_t b, uint32_t c) { flip ? Tri(sub, a, c, b) : Tri(sub, a, b, c); };
    auto faceNormal = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        glm::vec3 nn = glm::normalize(glm::cross(b - a, c - a));
        return flip ? -nn : nn;
    };
    // Caps: a fan from the centre. Top faces +Y, bottom -Y.
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap ? y1 : y0;
        glm::vec3 pc = P(centre, y);
        // The whole cap shares the normal of its first fan triangle, so the centre and the first
        // two outline points must not lie on one line.
        glm::vec3 nn = cap ? faceNormal(pc, P(outline[1], y), P(outline[0], y))
                           : faceNormal(pc, P(outline[0], y), P(outline[1], y));
        uint32_t c0 = AddVertex(pc, nn, centre);
        uint32_t r0 = uint32_t(m_Mesh.Positions.size());
        for (auto& p : outline) AddVertex(P(p, y), nn, p);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t a = r0 + i, b = r0 + uint32_t((i + 1) % n);
            cap ? tri(c0, b, a) : tri(c0, a, b);
        }
    }
    // Sides: one flat quad per outline edge.
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 a = outline[i], b = outline[(i + 1) % n];
        glm::vec3 b0 = P(a, y0), b1 = P(b, y0), t0 = P(a, y1), t1 = P(b, y1);
        glm::vec3 nn = faceNormal(b0, t0, t1);
        // Sides get their own vertices instead of reusing the cap's, which keeps the rim hard. A
        // square outline gives 2 * 5 + 4 * 4 = 26 vertices.
        uint32_t v = AddVertex(b0, nn, {0, 0});
        AddVertex(t0, nn, {0, 1});
        AddVertex(t1, nn, {1, 1});
        AddVertex(b1, nn, {1, 0});
        tri(v, v + 1, v + 2);
        tri(v, v + 2, v + 3);
    }
}

}  // namespace content
