#pragma once
// MeshSlicer: cuts a mesh in two along a plane and closes both halves with a cut face.
//
// Each hull keeps, per sub-mesh of the input, the triangles on its side (triangles crossing the
// plane are split and their normals, UVs, colours and bone weights interpolated along the cut
// edges) and gains one extra, last sub-mesh: the cut face, meant for the cut-face material.
// The cut face fills every closed loop of the cut, concave loops and holes (a ring cut across)
// included. Solid and hole are told apart by the loops' winding, so a mesh made of closed parts
// that overlap (limbs pushed into a body) gets every part's section filled, the fills
// overlapping or crossing where the parts do; inside-out input is filled by nesting instead.
// The face's normals point out of the hull (-plane normal on the upper hull, +plane normal on
// the lower one), its colour is white and its UVs are the local position projected on the
// plane's 2D basis, in local units. Cut points from coincident vertices (UV seams, hard edges) are
// welded, so loops close across seams; so are points a hair apart (a vertex just off the plane,
// two parts' rings meeting at a joint), and the surface there moves onto the welded point, by at
// most the weld distance, so that it meets the face. Chains that do not close (open meshes) get
// no face.
// Hull positions stay in the object's local space; both hulls carry the attribute arrays the
// input carries, and every input vertex on a hull's side (in the plane: both sides) in input
// order, so a vertex in the plane may sit unused in one hull. The input is never modified.
//
// Cost is linear in the triangle count. Scratch memory lives per thread and is reused, so
// repeated cuts do not grow memory; the only per-cut allocations are the two result meshes. The
// first cut tunes the C allocator to keep freed memory in the process (up to 64 MiB above the
// heap's top; no block below 32 MiB mapped on its own), so results freed and allocated again do
// not page-fault in afresh with every cut.
#include "engine/assets/Mesh.h"

#include <glm/glm.hpp>
#include <optional>
#include <vector>

namespace engine {

struct SlicePlane {
    glm::vec3 Point;   // world space
    glm::vec3 Normal;  // world space, need not be unit length
};

struct SliceResult {
    MeshPtr Upper;  // the side the plane normal points to
    MeshPtr Lower;
};

// Cuts `mesh` (in its object's local space) by a world plane, given the object's local-to-world
// matrix (any invertible affine matrix: rotation, translation, non-uniform scale).
// Returns std::nullopt (a miss) when the plane does not pass through the mesh, i.e. one side
// would get no triangle, and for a degenerate plane (zero normal, singular matrix).
std::optional<SliceResult> Slice(const Mesh& mesh, const glm::mat4& localToWorld, const SlicePlane& worldPlane);

// Up to maxPoints positions of `mesh` for a convex collider: the extreme points along the six
// axes first (the bounding box is kept when maxPoints >= 6), then along spread directions.
// Every returned point is the position of a vertex some triangle uses, none repeated.
std::vector<glm::vec3> ConvexHullPoints(const Mesh& mesh, size_t maxPoints = 32);

// At most maxPoints positions of `mesh` whose convex hull stays as close to the whole mesh as that
// many corners allow: grown from a first tetrahedron by the vertex farthest outside, one at a
// time, until the budget is spent or every vertex is inside. Every returned point is a used
// vertex's position, none repeated; all of them when there are no more than maxPoints. Flat
// meshes and budgets below four take ConvexHullPoints' sample.
std::vector<glm::vec3> SimplifiedHullPoints(const Mesh& mesh, size_t maxPoints);

}  // namespace engine
