#pragma once
// Closed, outward-wound meshes built from a few numbers: the slicer's tests and benchmark cut
// them, and game tests may use them as stand-in props. Every mesh carries normals, UVs and
// colours and has one sub-mesh. Like exported art they are split at UV seams and hard edges
// (coincident vertices with different attributes), but shared positions are bit-identical, so
// the surfaces are closed when vertices are matched by position.
#include "engine/assets/Mesh.h"

namespace engine {

// Latitude/longitude sphere centred on the origin, poles on the y axis.
// rings >= 2 latitude bands, segments >= 3; 2 * segments * (rings - 1) triangles.
// With an even ring count the middle vertex ring lies exactly on y = 0.
Mesh MakeUVSphere(float radius, int rings, int segments);

// UV sphere whose triangle count is as close to `triangles` as the grid allows (within ~2%).
Mesh MakeSphereWithTriangles(size_t triangles, float radius = 1.0f);

// Axis-aligned box centred on the origin; each face is a subdivisions x subdivisions grid of
// quads with its own vertices (hard edges). 12 * subdivisions^2 triangles.
Mesh MakeBox(glm::vec3 halfExtents, int subdivisions = 1);

// Torus around the y axis, tube centre circle of radius majorRadius in the y = 0 plane.
// 2 * majorSegments * minorSegments triangles. With majorSegments a multiple of four, vertex
// rings lie exactly on x = 0 and z = 0; with minorSegments even, two rings lie on y = 0.
Mesh MakeTorus(float majorRadius, float minorRadius, int majorSegments, int minorSegments);

// Concave L-shaped prism: the L (-1,-1) (1,-1) (1,0) (0,0) (0,1) (-1,1), scaled by `scale`, extruded
// along z over [-depth/2, depth/2]. Its inner corner gives the coplanar step face y = 0, x in [0,1].
Mesh MakeLPrism(float scale = 1.0f, float depth = 1.0f);

}  // namespace engine
