#include "engine/physics/CornerReach.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine::detail {

bool FacesThatCanBeFarthest(const btCollisionObject* mover, const btCollisionObject* other,
                            const btConvexPolyhedron& faces, btScalar reach, FaceList& out) {
    btVector3 centre;
    btScalar radius;
    mover->getCollisionShape()->getBoundingSphere(centre, radius);
    const btTransform& tf = other->getWorldTransform();
    const btVector3 local = tf.invXform(mover->getWorldTransform() * centre);
    const btScalar slack = Slack(mover->getWorldTransform(), tf, radius);
    const int n = faces.m_faces.size();
    btScalar* top = out.FewTop;  // per face: the most any point of the ball rises over it
    if (n > FaceList::Few) {
        out.ManyIndex.resize(n);
        out.ManyTop.resize(n);
        out.ManyPlane.resize(n);
        out.Index = &out.ManyIndex[0];
        out.Plane = &out.ManyPlane[0];
        top = &out.ManyTop[0];
    }
    btScalar floor = -BT_LARGE_FLOAT;
    for (int k = 0; k < n; ++k) {
        const btScalar* pl = faces.m_faces[k].m_plane;
        const btScalar spread = radius * btVector3(pl[0], pl[1], pl[2]).length();
        const btScalar over = OverFace(faces, k, local);
        if (over - spread > reach + slack) return false;
        if (over - spread > floor) { floor = over - spread; out.Floor = k; }
        top[k] = over + spread;
    }
    // Twice the slack: once for the floor's rounding, once for the face's.
    for (int k = 0; k < n; ++k)
        if (top[k] >= floor - 2 * slack) {
            const btScalar* pl = faces.m_faces[k].m_plane;
            out.Plane[out.Count] = btVector4(pl[0], pl[1], pl[2], pl[3]);
            out.Index[out.Count++] = k;
        }
    return out.Count > 0;  // a shape without faces has no planes to be near
}

btVector3 VelocityAt(const btCollisionObject* o, const btVector3& p) {
    const btRigidBody* b = btRigidBody::upcast(o);
    return b ? b->getVelocityInLocalPoint(p - b->getCenterOfMassPosition()) : btVector3(0, 0, 0);
}

// How much closer than its straight-line motion a body's point can come within a step: its
// spin bends the point's path and its forces and gravity change its speed.
btScalar Bend(const btCollisionObject* o, float dt) {
    const btRigidBody* b = btRigidBody::upcast(o);
    if (!b || o->isStaticObject()) return 0;
    const btVector3 accel = b->getTotalForce() * b->getInvMass() + b->getGravity();
    return (b->getAngularVelocity().length2() * o->getCollisionShape()->getAngularMotionDisc() + accel.length()) * dt * dt;
}

// The fastest any point of a body turns about its centre.
btScalar SpinSpeed(const btCollisionObject* o) {
    const btRigidBody* b = btRigidBody::upcast(o);
    return b ? b->getAngularVelocity().length() * o->getCollisionShape()->getAngularMotionDisc() : 0;
}

// The manifold's nearest point, or null when it has none (the shapes are beyond its reach).
const btManifoldPoint* Nearest(const btPersistentManifold* m) {
    const btManifoldPoint* near = nullptr;
    for (int k = 0; k < m->getNumContacts(); ++k)
        if (!near || m->getContactPoint(k).getDistance() < near->getDistance()) near = &m->getContactPoint(k);
    return near;
}

// False when the pair is parting, or closing too slowly to come within the contact margin by
// the step's end, whatever point of either shape leads: its centres' approach along the nearest
// point's normal, every point's turn about its centre, and what forces and gravity add.
bool CanMeetWithinStep(const btPersistentManifold* m, const btManifoldPoint& near) {
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    const float dt = Time::FixedDeltaTime;
    const btScalar closing = (VelocityAt(b, b->getWorldTransform().getOrigin()) - VelocityAt(a, a->getWorldTransform().getOrigin()))
                                 .dot(near.m_normalWorldOnB) + SpinSpeed(a) + SpinSpeed(b);
    return near.getDistance() - closing * dt - Bend(a, dt) - Bend(b, dt) <= ContactMargin;
}

}  // namespace engine::detail
