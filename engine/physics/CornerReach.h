#pragma once
// What the corner contacts and face patches of Contacts.cpp ask before they do their work: which
// of a shape's faces can matter to the corners of another, and whether a pair can meet at all
// within the coming step.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>

namespace engine::detail {

// The height of p (in the frame of the shape the faces belong to) over the plane of face k.
inline btScalar OverFace(const btConvexPolyhedron& faces, int k, const btVector3& p) {
    const btScalar* pl = faces.m_faces[k].m_plane;
    return pl[0] * p.x() + pl[1] * p.y() + pl[2] * p.z() + pl[3];
}

// Headroom for rounding when a cheaper sum stands in for the exact one in deciding that a
// corner is out of reach, or a pair apart or overlapping: far above what single-precision
// rounding can make of these sums at the distances from the origin involved (poses a and b,
// shapes of about `size`).
inline btScalar Slack(const btTransform& a, const btTransform& b, btScalar size) {
    return btScalar(1e-3) + btScalar(1e-5) * (a.getOrigin().length() + b.getOrigin().length() + size);
}

// The faces of the other shape that can be the farthest plane of some corner of the mover. Every
// corner lies in the mover's bounding ball, so its height over a face is the ball centre's height
// give or take the radius: the face that guarantees the most (its centre height less the radius)
// sets a floor under every corner's farthest height, and a face that no point of the ball rises
// to that floor over is never the farthest. Against the floor that leaves the top face alone; a
// hull beside another keeps only the faces turned its way. Their planes are copied side by side
// for the corner loop. False when the floor itself is out of reach (then so is every corner), or
// when there are no faces.
struct FaceList {
    static constexpr int Few = 64;
    int FewIndex[Few];
    btScalar FewTop[Few];
    btVector4 FewPlane[Few];
    btAlignedObjectArray<int> ManyIndex;
    btAlignedObjectArray<btScalar> ManyTop;
    btAlignedObjectArray<btVector4> ManyPlane;
    int* Index = FewIndex;
    btVector4* Plane = FewPlane;
    int Count = 0;
    int Floor = -1;  // the face that sets the floor
};

bool FacesThatCanBeFarthest(const btCollisionObject* mover, const btCollisionObject* other,
                            const btConvexPolyhedron& faces, btScalar reach, FaceList& out);

// The velocity of the body's point p (world), zero for what is not a body.
btVector3 VelocityAt(const btCollisionObject* o, const btVector3& p);
// How much closer than its straight-line motion a body's point can come within a step of dt.
btScalar Bend(const btCollisionObject* o, float dt);
// The fastest any point of a body turns about its centre.
btScalar SpinSpeed(const btCollisionObject* o);
// The manifold's nearest point, or null when it has none (the shapes are beyond its reach).
const btManifoldPoint* Nearest(const btPersistentManifold* m);
// False when the pair cannot come within the contact margin by the step's end.
bool CanMeetWithinStep(const btPersistentManifold* m, const btManifoldPoint& near);

}  // namespace engine::detail
