/*
 * Builds closed sphere, box, torus and L-shaped prism meshes with normals, UVs and colours. A
 * generator first creates sub-mesh 0, then appends vertices through AddVertex, and only then
 * triangles through AddOriented, which reads the stored positions to settle the winding against an
 * outward direction. Vertices are repeated along seams and between flat faces so that normals and
 * UVs can differ there, which means the surfaces close by equal positions and not by shared
 * indices. Repeated positions therefore have to come out identical, and much of the arithmetic is
 * arranged for that.
 */
#include "tests/support/TestMeshes.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kPi = 3.14159265358979323846f;

// sin/cos of grid angles leave ~1e-16 residues where the exact value is 0; snapping them makes
// the vertex rings the doc comments promise lie exactly on their planes.
float Snap(float v) { return std::fabs(v) < 1e-6f ? 0.0f : v; }

// Maps normal components from -1..1 to 0..1, so (0, 1, 0) becomes the opaque colour (0.5, 1, 0.5,
// 1).
glm::vec4 ColorFrom(glm::vec3 n) { return glm::vec4(0.5f + 0.5f * n, 1.0f); }

// Grows all four attribute arrays together, so one index addresses the same vertex in each of
// them.
void AddVertex(Mesh& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m.Positions.push_back(p);
    m.Normals.push_back(n);
    m.UVs.push_back(uv);
    m.Colors.push_back(ColorFrom(n));
}

// Appends triangle (a, b, c), flipped if needed so its face normal agrees with `outward`.
void AddOriented(Mesh& m, uint32_t a, uint32_t b, uint32_t c, glm::vec3 outward) {
    glm::vec3 pa = m.Positions[a], pb = m.Positions[b], pc = m.Positions[c];
    // Swapping two corners reverses the face normal. A zero dot product, as from a zero-area
    // triangle, keeps the order given.
    if (glm::dot(glm::cross(pb - pa, pc - pa), outward) < 0) std::swap(b, c);
    auto& s = m.SubMeshes[0];
    s.push_back(a);
    s.push_back(b);
    s.push_back(c);
}

}  // namespace

Mesh MakeUVSphere(float radius, int rings, int segments) {
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    Mesh m;
    m.Name = "UVSphere";
    m.SubMeshes.resize(1);
    const int cols = segments + 1;  // the seam column repeats column 0 with u = 1
    m.Positions.reserve(size_t(rings + 1) * cols);
    for (int i = 0; i <= rings; ++i) {
        float phi = kPi * float(i) / float(rings);
        float y = (2 * i == rings) ? 0.0f : Snap(std::cos(phi));
        // A zero radius puts a pole ring's vertices at one position, differing only in u.
        float r = (i == 0 || i == rings) ? 0.0f : Snap(std::sin(phi));
        if (i == 0) y = 1.0f;
        if (i == rings) y = -1.0f;
        for (int j = 0; j < cols; ++j) {
            // The modulo gives the seam column angle 0 again instead of a rounded full turn, so
            // its positions equal column 0 exactly.
            float theta = kTwoPi * float(j % segments) / float(segments);
            glm::vec3 n(r * Snap(std::cos(theta)), y, r * Snap(std::sin(theta)));
            AddVertex(m, n * radius, n, glm::vec2(float(j) / float(segments), float(i) / float(rings)));
        }
    }
    m.SubMeshes[0].reserve(size_t(segments) * (rings - 1) * 6);
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            uint32_t a = uint32_t(i * cols + j), b = uint32_t((i + 1) * cols + j);
            uint32_t c = b + 1, d = a + 1;
            // Quad a-d on ring i, b-c on ring i+1; the pole rings collapse one triangle.
            glm::vec3 out = m.Positions[a] + m.Positions[b] + m.Positions[c] + m.Positions[d];
            // On ring 0, a and d are both the pole, so only (a, c, b) has area; on the last band b
            // and c are, leaving (a, d, c). That gives 2 * segments * (rings - 1) triangles: 224
            // for 8 rings and 16 segments.
            if (i != 0) AddOriented(m, a, d, c, out);
            if (i != rings - 1) AddOriented(m, a, c, b, out);
        }
    return m;
}

// The count is approximate because bands and segments are rounded: 1000 gives 16 bands and 31
// segments, hence 992 triangles. The smallest result has 6.
Mesh MakeSphereWithTriangles(size_t triangles, float radius) {
    // 2 * S * (R - 1) triangles; S = 2 (R - 1) keeps the quads roughly square.
    double bands = std::max(1.0, std::round(std::sqrt(double(triangles) / 4.0)));
    int rings = int(bands) + 1;
    int segments = std::max(3, int(std::lround(double(triangles) / (2.0 * bands))));
    return MakeUVSphere(radius, rings, segments);
}

Mesh MakeBox(glm::vec3 h, int subdivisions) {
    const int n = std::max(subdivisions, 1);
    Mesh m;
    m.Name = "Box";
    m.SubMeshes.resize(1);
    // Coordinates come from integer grid steps so that faces meeting at an edge agree exactly.
    auto coord = [&](int axis, int k) { return k == n ? h[axis] : -h[axis] + 2.0f * h[axis] * float(k) / float(n); };
    // Faces run -x, +x, -y, +y, -z, +z. BoxWithFin in the robustness tests inserts its fin after
    // the first six indices, so it relies on an undivided face being two consecutive triangles.
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            // The cyclic choice makes ua cross va point along +axis, so AddOriented has to flip
            // only the negative faces.
            int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            glm::vec3 normal(0);
            normal[axis] = float(sign);
            uint32_t base = uint32_t(m.Positions.size());
            for (int iv = 0; iv <= n; ++iv)
                for (int iu = 0; iu <= n; ++iu) {
                    glm::vec3 p;
                    p[axis] = float(sign) * h[axis];
                    p[ua] = coord(ua, iu);
                    p[va] = coord(va, iv);
                    AddVertex(m, p, normal, glm::vec2(float(iu) / float(n), float(iv) / float(n)));
                }
            for (int iv = 0; iv < n; ++iv)
                for (int iu = 0; iu < n; ++iu) {
                    uint32_t a = base + uint32_t(iv * (n + 1) + iu), b = a + 1;
                    uint32_t d = a + uint32_t(n + 1), c = d + 1;
                    AddOriented(m, a, b, c, normal);
                    AddOriented(m, a, c, d, normal);
                }
        }
    return m;
}

Mesh MakeTorus(float majorRadius, float minorRadius, int majorSegments, int minorSegments) {
    const int M = std::max(majorSegments, 3), N = std::max(minorSegments, 3);
    Mesh m;
    m.Name = "Torus";
    m.SubMeshes.resize(1);
    for (int i = 0; i <= M; ++i) {
        float theta = kTwoPi * float(i % M) / float(M);
        glm::vec3 dir(Snap(std::cos(theta)), 0, Snap(std::sin(theta)));
        for (int j = 0; j <= N; ++j) {
            float phi = kTwoPi * float(j % N) / float(N);
            // For an even N, j = N / 2 snaps to y = 0 on the inner rim, just as j = 0 lies on the
            // outer one. Radii 2 and 0.5 thus put vertex rings at 2.5 and 1.5 in the plane y = 0.
            glm::vec3 n = dir * Snap(std::cos(phi)) + glm::vec3(0, Snap(std::sin(phi)), 0);
            AddVertex(m, dir * majorRadius + n * minorRadius, n, glm::vec2(float(i) / float(M), float(j) / float(N)));
        }
    }
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < N; ++j) {
            uint32_t a = uint32_t(i * (N + 1) + j), b = a + 1;
            uint32_t d = a + uint32_t(N + 1), c = d + 1;
            // Normals are summed, not positions as in the sphere, because on the inner side of the
            // tube outward points towards the axis.
            glm::vec3 out = m.Normals[a] + m.Normals[b] + m.Normals[c] + m.Normals[d];
            AddOriented(m, a, b, c, out);
            AddOriented(m, a, c, d, out);
        }
    return m;
}

Mesh MakeLPrism(float scale, float depth) {
    const glm::vec2 outline[6] = {{-1, -1}, {1, -1}, {1, 0}, {0, 0}, {0, 1}, {-1, 1}};  // counter-clockwise
    const float z0 = -0.5f * depth, z1 = 0.5f * depth;
    Mesh m;
    m.Name = "LPrism";
    m.SubMeshes.resize(1);
    for (int side = 0; side < 2; ++side) {
        float z = side == 0 ? z1 : z0;
        glm::vec3 normal(0, 0, side == 0 ? 1.0f : -1.0f);
        uint32_t base = uint32_t(m.Positions.size());
        for (auto& q : outline) AddVertex(m, glm::vec3(q * scale, z), normal, q * 0.5f + 0.5f);
        // Every outline vertex is visible from the first corner, so a fan covers the L exactly.
        for (uint32_t k = 1; k + 1 < 6; ++k) AddOriented(m, base, base + k, base + k + 1, normal);
    }
    for (int k = 0; k < 6; ++k) {
        glm::vec2 a = outline[k] * scale, b = outline[(k + 1) % 6] * scale;
        glm::vec2 e = glm::normalize(b - a);
        // With a counter-clockwise outline the outside is to the right of an edge: the bottom
        // edge's direction (1, 0) gives (0, -1). The scale must not be zero, or normalising the
        // edge would divide by zero.
        glm::vec3 normal(e.y, -e.x, 0);
        uint32_t base = uint32_t(m.Positions.size());
        float len = glm::length(b - a);
        // Walls get vertices of their own for flat normals, at the same scaled outline points and
        // z values as the end faces, so the edges coincide. Their UVs are in lengths, while those
        // of the end faces span 0..1.
        AddVertex(m, glm::vec3(a, z0), normal, {0, 0});
        AddVertex(m, glm::vec3(b, z0), normal, {len, 0});
        AddVertex(m, glm::vec3(b, z1), normal, {len, depth});
        AddVertex(m, glm::vec3(a, z1), normal, {0, depth});
        AddOriented(m, base, base + 1, base + 2, normal);
        AddOriented(m, base, base + 2, base + 3, normal);
    }
    return m;
}

}  // namespace engine
