#pragma once
// MeshBuilder: assembles low-poly meshes from closed parts (lathed shapes, boxes, extruded
// outlines), each placed by a matrix and written into one sub-mesh (material slot).
//
// Every part it emits is closed and outward-wound (cross(b - a, c - a) points out of the part),
// so the slicer can cap any cut. Parts are closed by position: where a part has a hard edge its
// vertices are split, but the split copies are bit-identical, so edges still match when vertices
// are welded by position. Smooth parts get normals averaged over their own triangles; hard edges
// (box faces, creased lathe rings) keep each face's normal.
#include "engine/assets/Mesh.h"

#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <span>
#include <string>

namespace content {

// One point of a lathe profile: Axial is the height along the part's local +Y, Radius the
// distance from that axis. A first or last point of radius 0 becomes a single pole vertex.
// Crease splits the ring so the bands either side are shaded apart (a rim, a flat cap).
// Sub, when >= 0, is the sub-mesh of the band that starts at this point (a hoop on a barrel).
struct ProfilePoint {
    float Axial = 0;
    float Radius = 0;
    bool Crease = false;
    int Sub = -1;
};

// Bone weights of a vertex from its position in the mesh's space (the skeleton's bind pose).
using WeightFn = std::function<engine::BoneWeights(glm::vec3)>;

class MeshBuilder {
public:
    MeshBuilder(std::string name, size_t subMeshCount, bool skinned = false);

    // Surface of revolution about the local Y axis. The profile runs from the bottom to the top;
    // when it starts and ends at radius 0 the part is closed by its poles. With `loop` set the
    // profile is a closed outline (a ring, a torus) and needs no poles. The cross-section is
    // scaled by `ellipse` (x, z) before `place` is applied; `phase` turns the first seam.
    void Lathe(int sub, const glm::mat4& place, std::span<const ProfilePoint> profile, int segments,
               glm::vec2 ellipse = {1, 1}, bool loop = false, float phase = 0);

    // Ellipsoid of the given radii centred on the local origin, poles on local Y.
    void Ellipsoid(int sub, const glm::mat4& place, glm::vec3 radii, int segments, int rings);

    // Axis-aligned box of half extents `half` centred on the local origin; flat faces.
    void Box(int sub, const glm::mat4& place, glm::vec3 half);

    // A polygon in the local XZ plane extruded along Y from y0 to y1, flat shaded. The outline is
    // counter-clockwise seen from +Y and star-shaped around `centre` (a fan from it closes the caps).
    void Extrude(int sub, const glm::mat4& place, std::span<const glm::vec2> outline, glm::vec2 centre,
                 float y0, float y1);

    // Bone weights for the vertices of the parts added from now on; unset means bone 0, weight 1.
    void SetWeights(WeightFn fn) { m_Weights = std::move(fn); }
    // Vertex colour of the parts added from now on (white by default).
    void SetColor(glm::vec4 c) { m_Color = c; }

    engine::Mesh& Mesh() { return m_Mesh; }
    engine::Mesh Finish() { return std::move(m_Mesh); }

private:
    uint32_t AddVertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv);
    void Tri(int sub, uint32_t a, uint32_t b, uint32_t c);
    // Averages face normals over the vertices [first, end) using triangles of this part only.
    void SmoothNormals(uint32_t first, const std::vector<std::pair<int, size_t>>& ranges);

    engine::Mesh m_Mesh;
    bool m_Skinned;
    WeightFn m_Weights;
    glm::vec4 m_Color{1};
};

// Placement helpers: translate, then rotate (radians about an axis), then scale.
glm::mat4 At(glm::vec3 t);
glm::mat4 At(glm::vec3 t, const glm::quat& r);
// Shortest rotation taking unit vector `from` onto unit vector `to`.
glm::quat RotationBetween(glm::vec3 from, glm::vec3 to);
// Matrix whose local +Y runs from a to b (length taken from the distance), origin at a.
glm::mat4 Between(glm::vec3 a, glm::vec3 b);

}  // namespace content
