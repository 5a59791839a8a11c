#pragma once
// MeshChecks: the sanity rules every generated mesh keeps, as functions tests and the scene
// builder can run. A mesh that passes them renders, skins and slices without surprises.
#include "engine/assets/Mesh.h"

#include <string>
#include <vector>

namespace content {

// Problems found, one line each; empty when the mesh is sound. Checks: attribute arrays sized
// to the positions, indices in range, whole triangles, finite positions and normals, unit
// normals, no zero-area triangles; for a skinned mesh bone indices below `boneCount` and
// weights that are non-negative and sum to 1.
std::vector<std::string> ValidateMesh(const engine::Mesh& mesh, size_t boneCount = 0);

// How well the triangles of a mesh (all sub-meshes together) close up. Vertices are matched by
// exact position, as the slicer welds them, so UV seams and hard edges do not open a surface.
struct Closure {
    size_t Edges = 0;        // distinct undirected edges
    size_t OpenEdges = 0;    // used once: a hole
    size_t Overused = 0;     // used three or more times: surfaces glued along an edge
    size_t Misoriented = 0;  // used twice in the same direction: a flipped neighbour
    double Volume = 0;       // signed; positive when the surfaces face outwards
    bool Watertight() const { return Edges > 0 && OpenEdges == 0 && Overused == 0 && Misoriented == 0; }
};
Closure CheckClosure(const engine::Mesh& mesh);

}  // namespace content
