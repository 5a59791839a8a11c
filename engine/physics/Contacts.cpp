// Contacts: the contact reach of each manifold, the contacts of our own that the simulation's
// narrow phase leaves out (face patches, corners, capsule ends), the overlap test of trigger
// pairs, and the collection and delivery of the contacts that began in a step.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPolyhedralContactClipping.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CornerReach.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace detail;

// How far a simulation object can move within one step of dt, for the contact reach: its
// speed, what this step's forces and gravity add to it, and its spin swinging its farthest point.
float detail::Travel(const btCollisionObject* o, float dt) {
    const btRigidBody* b = btRigidBody::upcast(o);
    if (!b || o->isStaticObject()) return 0;
    const btVector3 accel = b->getTotalForce() * b->getInvMass() + b->getGravity();
    return b->getLinearVelocity().length() * dt + accel.length() * dt * dt +
           b->getAngularVelocity().length() * dt * o->getCollisionShape()->getAngularMotionDisc();
}

namespace {

// A pair's contact reach: the contact margin, or as far as the two can close within the step.
float Reach(const btCollisionObject* a, const btCollisionObject* b) {
    constexpr float Longest = 10;  // a cap against runaway speeds; the swept test covers the rest
    return std::min(Longest, std::max(ContactMargin, Travel(a, Time::FixedDeltaTime) + Travel(b, Time::FixedDeltaTime)));
}

// The faces of a shape that has them (hulls and boxes), or null.
const btConvexPolyhedron* FacesOf(const btCollisionObject* o) {
    const btCollisionShape* s = o->getCollisionShape();
    return s->isPolyhedral() ? static_cast<const btPolyhedralConvexShape*>(s)->getConvexPolyhedron() : nullptr;
}

// A solid pair's one manifold, or null: a pair with none, or with one per child (a compound's),
// gets no contacts of ours.
btPersistentManifold* OnlyManifold(btBroadphasePair& pair) {
    if (!pair.m_algorithm) return nullptr;
    btManifoldArray manifolds;
    pair.m_algorithm->getAllContactManifolds(manifolds);
    return manifolds.size() == 1 ? manifolds[0] : nullptr;
}

// Two shapes with faces that are apart (or barely overlap), yet close enough to meet within the
// step, get a patch of contacts between their nearest faces. The simulation clips face against
// face only once they overlap deeper than their margins; short of that it finds the one closest
// point, and a box landing flat on that one corner would tip about it and bury its other side.
// The patch holds the whole face up.
void AddFacePatch(btPersistentManifold* m) {
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    const btConvexPolyhedron* fa = FacesOf(a);
    const btConvexPolyhedron* fb = FacesOf(b);
    const btManifoldPoint* near = Nearest(m);
    if (!fa || !fb || !near) return;
    // The simulation clips only once the shapes' cores (each its surface less its margin: a
    // box's) overlap; until then the patch stands in.
    const btScalar margins = a->getCollisionShape()->getMargin() + b->getCollisionShape()->getMargin();
    if (near->getDistance() <= -margins || !CanMeetWithinStep(m, *near)) return;
    ManifoldAdder add(m);
    btVertexArray scratch1, scratch2;
    const btScalar reach = m->getContactBreakingThreshold();
    btPolyhedralContactClipping::clipHullAgainstHull(near->m_normalWorldOnB, *fa, *fb, a->getWorldTransform(),
                                                     b->getWorldTransform(), near->getDistance() - reach, reach,
                                                     scratch1, scratch2, add.Result);
}

// The corners of one shape (the mover) within reach of the other's faces that can close on them
// within the step (see below), each a contact. A corner is first tried against one face, through
// a cheaper transform with room for its rounding: the face that put the corner before it out of
// reach, or at first the one that sets the floor (see above). Only a corner that this leaves in
// doubt gets the full test, over the faces that can be its farthest, which is what decides and
// places every contact.
void AddCornersOf(const btCollisionObject* mover, const btConvexPolyhedron& corners, const btCollisionObject* other,
                  const btConvexPolyhedron& faces, bool moverFirst, btScalar reach, btScalar closeEnough,
                  ExtraContacts& result) {
    FaceList candidates;
    if (!FacesThatCanBeFarthest(mover, other, faces, reach, candidates)) return;
    const btTransform& tv = mover->getWorldTransform();
    const btTransform& tf = other->getWorldTransform();
    const btTransform rel = tf.inverseTimes(tv);
    const btScalar slack = Slack(tv, tf, 0);
    int hint = candidates.Floor;
    for (int i = 0; i < corners.m_vertices.size(); ++i) {
        if (OverFace(faces, hint, rel * corners.m_vertices[i]) > reach + slack) continue;
        const btVector3 v = tv * corners.m_vertices[i];
        const btVector3 local = tf.invXform(v);
        btScalar best = -BT_LARGE_FLOAT;
        int bestAt = -1;
        for (int j = 0; j < candidates.Count; ++j) {
            const btVector4& pl = candidates.Plane[j];
            const btScalar d = pl.x() * local.x() + pl.y() * local.y() + pl.z() * local.z() + pl.w();
            if (d > best) { best = d; bestAt = j; }
            if (best > reach) break;  // out of reach already: no need for the rest
        }
        if (bestAt < 0) continue;
        if (best > reach) {
            hint = candidates.Index[bestAt];
            continue;
        }
        const btVector4& pl = candidates.Plane[bestAt];
        const btVector3 n = tf.getBasis() * btVector3(pl.x(), pl.y(), pl.z());  // out of the face's shape
        const btScalar gap = best + Time::FixedDeltaTime * (VelocityAt(mover, v) - VelocityAt(other, v)).dot(n);
        if (gap > closeEnough) continue;  // parting, or too slow to close the gap within the step
        // The manifold's normal points from its second shape towards its first.
        if (moverFirst) result.addContactPoint(n, v - n * best, best);  // corner of the first
        else result.addContactPoint(-n, v, best);                       // corner of the second
    }
}

// A tumbling hull swings corners of other faces than the one it touches with down onto what it
// lies on; each corner of either shape that is within reach of the other's faces and would come
// within the contact margin by the step's end, at the speed its point moves towards that face,
// gets a contact of its own, so the solver stops it where it meets the face. A corner moving
// away, or too slowly to close its gap, gets none: a manifold holds four points and each point
// past that takes the place of one of the others, so a contact that could not bite would push
// out one that holds a corner swinging in. The distance of a corner is taken as its height over
// the farthest of the other's face planes: exact over a face, a little short beside an edge,
// which only makes such a contact take hold a little early. A pair that cannot meet within the
// step at all (see CanMeetWithinStep) gets no corners looked at.
void AddCornerContacts(btPersistentManifold* m) {
    const btCollisionObject* o[2] = {m->getBody0(), m->getBody1()};
    const btConvexPolyhedron* f[2] = {FacesOf(o[0]), FacesOf(o[1])};
    const btManifoldPoint* near = Nearest(m);
    if (!f[0] || !f[1] || !near || !CanMeetWithinStep(m, *near)) return;
    const btScalar reach = m->getContactBreakingThreshold();
    const float dt = Time::FixedDeltaTime;
    const btScalar closeEnough = ContactMargin + Bend(o[0], dt) + Bend(o[1], dt);
    ManifoldAdder add(m);
    for (int side = 0; side < 2; ++side) {
        if (o[side]->isStaticObject()) continue;  // a static shape's corners do not move into anything
        AddCornersOf(o[side], *f[side], o[1 - side], *f[1 - side], side == 0, reach, closeEnough, add.Result);
    }
}

// A capsule lying along a faceted shape (a floor, a hull, a box) gets a contact under each end
// cap. The simulation finds the one closest point a step between the two; a capsule landing
// level would tip about that one end and bury the other.
void AddCapsuleEnds(btPersistentManifold* m) {
    const btCollisionObject* o[2] = {m->getBody0(), m->getBody1()};
    int cap = -1;
    for (int i = 0; i < 2; ++i)
        if (o[i]->getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) cap = i;
    if (cap < 0 || !FacesOf(o[1 - cap])) return;  // against a round shape one point is all there is
    const auto* capsule = static_cast<const btCapsuleShape*>(o[cap]->getCollisionShape());
    const btScalar reach = m->getContactBreakingThreshold();
    ManifoldAdder add(m);
    btSphereShape end(capsule->getRadius());
    const auto* other = static_cast<const btConvexShape*>(o[1 - cap]->getCollisionShape());
    const btTransform& otherAt = o[1 - cap]->getWorldTransform();
    btVector3 lo, hi;
    other->getAabb(otherAt, lo, hi);
    const btScalar far = end.getMargin() + other->getMargin() + reach;
    for (float side : {-1.0f, 1.0f}) {
        btVector3 axis(0, 0, 0);
        axis[capsule->getUpAxis()] = side * capsule->getHalfHeight();
        btTransform at = o[cap]->getWorldTransform();
        at.setOrigin(at * axis);
        // An end farther from the other's bounds than the test below reaches finds nothing
        // there: the other's core lies within its bounds. A standing fighter's top end always
        // is, so it is passed over without the test.
        const btVector3& c = at.getOrigin();
        const btVector3 inBounds(btClamped(c.x(), lo.x(), hi.x()), btClamped(c.y(), lo.y(), hi.y()),
                                 btClamped(c.z(), lo.z(), hi.z()));
        if ((c - inBounds).length() > far + Slack(at, otherAt, far)) continue;
        btVoronoiSimplexSolver simplex;
        btGjkEpaPenetrationDepthSolver depth;
        const btConvexShape* a = cap == 0 ? static_cast<const btConvexShape*>(&end) : other;
        const btConvexShape* b = cap == 0 ? other : static_cast<const btConvexShape*>(&end);
        btGjkPairDetector gjk(a, b, &simplex, &depth);
        btGjkPairDetector::ClosestPointInput in;
        in.m_transformA = cap == 0 ? at : o[0]->getWorldTransform();
        in.m_transformB = cap == 0 ? o[1]->getWorldTransform() : at;
        in.m_maximumDistanceSquared = far * far;
        gjk.getClosestPoints(in, add.Result, nullptr);
    }
}

}  // namespace

// Contact points are worth their cost only between solid shapes; a pair with a trigger gets an
// overlap test of our own.
void detail::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (a->hasContactResponse() && b->hasContactResponse()) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        if (btPersistentManifold* m = OnlyManifold(pair)) {
            AddFacePatch(m);
            AddCornerContacts(m);
            AddCapsuleEnds(m);
        }
        return;
    }
    static_cast<ReachingDispatcher&>(dispatcher).Owner->TestTriggerPair(a, b);
}

namespace {

// The convex pieces of a simulation object (at most max), each with the collider it stands for.
int PiecesOf(const btCollisionObject* o, Piece* out, int max) {
    if (o->getUserIndex() == KindCollider) {
        auto* c = static_cast<ColliderRec*>(o->getUserPointer());
        if (!o->getCollisionShape()->isConvex() || max < 1) return 0;
        out[0] = {static_cast<const btConvexShape*>(o->getCollisionShape()), o->getWorldTransform(), c};
        return 1;
    }
    if (o->getUserIndex() != KindBody) return 0;
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    if (b->Compound) {
        int n = std::min(b->Compound->getNumChildShapes(), std::min(max, static_cast<int>(b->Solids.size())));
        for (int i = 0; i < n; ++i)
            out[i] = {static_cast<const btConvexShape*>(b->Compound->getChildShape(i)),
                      o->getWorldTransform() * b->Compound->getChildTransform(i), b->Solids[i]};
        return n;
    }
    if (b->Solids.empty() || !o->getCollisionShape()->isConvex() || max < 1) return 0;
    out[0] = {static_cast<const btConvexShape*>(o->getCollisionShape()), o->getWorldTransform(), b->Solids[0]};
    return 1;
}

}  // namespace

// The general overlap test of two pieces: their distance (<= 0 when they overlap); false when
// the test cannot tell.
bool detail::Separation(const Piece& a, const Piece& b, float& d) {
    btGjkEpaSolver2::sResults r;
    // Distance works on the shapes' cores; their margins (a sphere's or capsule's whole radius)
    // are taken off here.
    if (btGjkEpaSolver2::Distance(a.Shape, a.World, b.Shape, b.World, btVector3(1, 0, 0), r))
        d = r.distance - a.Shape->getMargin() - b.Shape->getMargin();
    else if (r.status == btGjkEpaSolver2::sResults::Penetrating)
        d = -1;
    else
        return false;
    return true;
}

namespace {

// Bounds on the distance from p to the core of a piece (the shape less its margin), as the
// general test measures it. A sphere's centre and a capsule's segment have closed forms, which
// the general test finds exactly too (lo = hi). Around a box's inner box the general test may
// stop short of the closest point, reporting more than the true distance, so only the lower
// bound stands there: the exact distance to the inner box. False for any other shape.
bool CoreDistance(const btVector3& p, const Piece& q, btScalar& lo, btScalar& hi) {
    hi = BT_LARGE_FLOAT;
    switch (q.Shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
        lo = hi = (p - q.World.getOrigin()).length();
        return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto* c = static_cast<const btCapsuleShape*>(q.Shape);
        const btVector3 axis = q.World.getBasis().getColumn(c->getUpAxis());
        const btVector3 rel = p - q.World.getOrigin();
        const btScalar h = c->getHalfHeight();
        lo = hi = (rel - axis * btClamped(rel.dot(axis), -h, h)).length();
        return true;
    }
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 local = q.World.invXform(p);
        const btVector3& h = static_cast<const btBoxShape*>(q.Shape)->getHalfExtentsWithoutMargin();
        const btVector3 inside(btClamped(local.x(), -h.x(), h.x()), btClamped(local.y(), -h.y(), h.y()),
                               btClamped(local.z(), -h.z(), h.z()));
        lo = (local - inside).length();
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

// What a pair of pieces comes to without the general test, where that is safe. The general
// test never reports less than the true distance (its closest points lie on the shapes), so a
// lower bound beyond the contact margin means Apart: for a sphere against a shape with bounds
// above, otherwise the pieces' bounding balls. Where the bounds are exact (a sphere against a
// sphere or capsule) and clear of both thresholds that count, overlap at 0 and touching at the
// contact margin, by more than rounding, the answer is Known. Otherwise Ask, and the general
// test decides as it always did.
Verdict detail::Judge(const Piece& a, const Piece& b, float& d) {
    const btScalar slack = Slack(a.World, b.World, 0);
    const bool aRound = a.Shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    const Piece* sphere = aRound ? &a : b.Shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE ? &b : nullptr;
    btScalar lo = 0, hi = 0;
    if (sphere && CoreDistance(sphere->World.getOrigin(), aRound ? b : a, lo, hi)) {
        const btScalar margins = a.Shape->getMargin() + b.Shape->getMargin();
        const btScalar doubt = slack + btScalar(1e-5) * (margins + lo);
        if (lo - margins > ContactMargin + doubt) return Verdict::Apart;
        if (hi - margins < -doubt) d = hi - margins;
        else if (lo - margins > doubt && hi - margins < ContactMargin - doubt) d = lo - margins;
        else return Verdict::Ask;
        return Verdict::Known;
    }
    btVector3 ca, cb;
    btScalar ra, rb;
    a.Shape->getBoundingSphere(ca, ra);
    b.Shape->getBoundingSphere(cb, rb);
    const btScalar between = (a.World * ca - b.World * cb).length();
    const btScalar doubt = slack + btScalar(1e-5) * (ra + rb);
    if (between - ra - rb > ContactMargin + doubt) return Verdict::Apart;
    // The other piece wholly inside a sphere (a large trigger volume around something small):
    // they overlap, which is all that counts, and the general test would say so at a cost.
    if (sphere) {
        const btScalar big = static_cast<const btSphereShape*>(sphere->Shape)->getRadius();
        const btScalar small = sphere == &a ? rb : ra;
        if (between + small < big - doubt) {
            d = between + small - big;
            return Verdict::Known;
        }
    }
    return Verdict::Ask;
}

void PhysicsWorld::Impl::TestTriggerPair(const btCollisionObject* a, const btCollisionObject* b) {
    constexpr int MaxPieces = 16;
    Piece pa[MaxPieces], pb[MaxPieces];
    int na = PiecesOf(a, pa, MaxPieces), nb = PiecesOf(b, pb, MaxPieces);
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j) {
            float d = 0;
            const Verdict v = Judge(pa[i], pb[j], d);
            if (v == Verdict::Apart || (v == Verdict::Ask && !Separation(pa[i], pb[j], d))) continue;
            if (d <= ContactMargin) TriggerHits.push_back({pa[i].Rec, pb[j].Rec, d});
        }
}

btPersistentManifold* ReachingDispatcher::getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) {
    btPersistentManifold* m = btCollisionDispatcher::getNewManifold(b0, b1);
    m->setContactBreakingThreshold(Reach(b0, b1));
    return m;
}

void ReachingDispatcher::UpdateReach() {
    for (int i = 0, n = getNumManifolds(); i < n; ++i) {
        btPersistentManifold* m = getManifoldByIndexInternal(i);
        m->setContactBreakingThreshold(Reach(m->getBody0(), m->getBody1()));
    }
}

namespace {

struct ContactEvent {
    Ref<Collider> Self, Other;
    Ref<Rigidbody> Body;  // the receiving side's body, whose object also hears it
    bool Trigger = false;
    std::vector<ContactPoint> Contacts;
    glm::vec3 RelativeVelocity{0};
};

// A pair that began in this step: its key, and its two events, each seen from its own side.
struct BeginPair {
    uint64_t Key;
    ContactEvent A, B;
};

glm::vec3 VelocityOf(const ColliderRec& c) { return c.Body ? c.Body->PreStepVelocity : glm::vec3(0); }

// A pair's key, the same whichever side comes first.
uint64_t PairKey(const ColliderRec& a, const ColliderRec& b) {
    return a.Id < b.Id ? (uint64_t(a.Id) << 32 | b.Id) : (uint64_t(b.Id) << 32 | a.Id);
}

// The two events of a pair that began, each seen from its own side.
void BeginSides(const ColliderRec& a, const ColliderRec& b, ContactEvent& ea, ContactEvent& eb) {
    ea.Self = eb.Other = Ref<Collider>(a.Owner);
    ea.Other = eb.Self = Ref<Collider>(b.Owner);
    ea.Body = Ref<Rigidbody>(a.Body ? a.Body->Owner : nullptr);
    eb.Body = Ref<Rigidbody>(b.Body ? b.Body->Owner : nullptr);
}

// Solid pairs that began touching in this step.
void CollectSolid(PhysicsWorld::Impl& w, std::vector<BeginPair>& pairs) {
    const int n = w.Dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = w.Dispatcher.getManifoldByIndexInternal(i);
        // Manifolds also hold points farther apart, which only keep a fast pair from closing
        // more than its gap within the step; touching is being within the contact margin.
        const int np = m->getNumContacts();
        int firstNear = -1;
        for (int k = 0; k < np && firstNear < 0; ++k)
            if (m->getContactPoint(k).getDistance() <= ContactMargin) firstNear = k;
        if (firstNear < 0) continue;
        const btManifoldPoint& first = m->getContactPoint(firstNear);
        ColliderRec* a = w.ColliderOf(m->getBody0(), first.m_index0);
        ColliderRec* b = w.ColliderOf(m->getBody1(), first.m_index1);
        if (!a || !b || a == b) continue;
        const uint64_t key = PairKey(*a, *b);
        // A pair touches while the simulation keeps contact points for it, that is while the
        // shapes are within its contact margin (0.02). Counting from there, rather than from
        // the first overlap, reports the closing speed before the solver has eaten into it.
        if (!w.TouchingNext.Insert(key)) continue;
        if (w.Touching.Contains(key)) continue;

        // Only solid pairs have manifolds (trigger pairs take the overlap test below).
        BeginPair& bp = pairs.emplace_back();
        bp.Key = key;
        ContactEvent& ea = bp.A;
        ContactEvent& eb = bp.B;
        BeginSides(*a, *b, ea, eb);
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            if (p.getDistance() > ContactMargin) continue;
            glm::vec3 mid = (ToGlm(p.getPositionWorldOnA()) + ToGlm(p.getPositionWorldOnB())) * 0.5f;
            glm::vec3 normalOnB = ToGlm(p.m_normalWorldOnB);  // from B towards A
            ea.Contacts.push_back({mid, normalOnB, p.getDistance()});
            eb.Contacts.push_back({mid, -normalOnB, p.getDistance()});
        }
        ea.RelativeVelocity = VelocityOf(*b) - VelocityOf(*a);
        eb.RelativeVelocity = -ea.RelativeVelocity;
    }
}

// A trigger begins when the shapes overlap and lasts until they are more than the contact
// margin apart.
void CollectTriggers(PhysicsWorld::Impl& w, std::vector<BeginPair>& pairs) {
    for (const PhysicsWorld::Impl::TriggerHit& h : w.TriggerHits) {
        const uint64_t key = PairKey(*h.A, *h.B);
        const bool was = w.Touching.Contains(key);
        if (!was && h.Distance > 0) continue;
        // Taken already in this step (another piece of the same two colliders), or still on.
        if (!w.TouchingNext.Insert(key) || was) continue;
        BeginPair& bp = pairs.emplace_back();
        bp.Key = key;
        BeginSides(*h.A, *h.B, bp.A, bp.B);
        bp.A.Trigger = bp.B.Trigger = true;
    }
}

// One side's event to every enabled component on its collider's object and, where different,
// its body's object. Hooks may switch off, destroy or create anything, so each call re-checks.
void Deliver(const ContactEvent& e, std::vector<Ref<Component>>& receivers) {
    Collider* self = e.Self.Get();
    if (!self || !e.Other) return;
    receivers.clear();
    SceneObject& own = self->GetSceneObject();
    for (auto& comp : own.Components()) receivers.emplace_back(comp.get());
    if (Rigidbody* body = e.Body.Get(); body && &body->GetSceneObject() != &own)
        for (auto& comp : body->GetSceneObject().Components()) receivers.emplace_back(comp.get());
    for (auto& r : receivers) {
        Collider* me = e.Self.Get();
        Collider* other = e.Other.Get();
        // Gone, or taken out of the simulation (disabled, or its destruction requested) by
        // an earlier hook: the contact no longer stands.
        if (!me || !other || !PhysicsWorld::Impl::InSimulation(*me) || !PhysicsWorld::Impl::InSimulation(*other)) return;
        Component* c = r.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        if (e.Trigger) {
            c->OnTriggerEnter(*other);
        } else {
            Collision col;
            col.Other = other;
            col.ThisCollider = me;
            col.OtherBody = other->AttachedRigidbody();
            col.Contacts = e.Contacts;
            col.RelativeVelocity = e.RelativeVelocity;
            c->OnCollisionEnter(col);
        }
    }
}

}  // namespace

void PhysicsWorld::Impl::CollectAndDispatch() {
    std::vector<BeginPair> solid, triggers;
    TouchingNext.Clear();
    CollectSolid(*this, solid);
    CollectTriggers(*this, triggers);
    TriggerHits.clear();
    Touching.Swap(TouchingNext);

    // In the order of the colliders' entries (a key is the pair's two entry numbers, the
    // earlier high), never in the order the simulation happens to keep its pairs. Keys are
    // unique within the step, so the order is total.
    auto byKey = [](const BeginPair& x, const BeginPair& y) { return x.Key < y.Key; };
    std::sort(solid.begin(), solid.end(), byKey);
    std::sort(triggers.begin(), triggers.end(), byKey);

    // Hooks run now; they may switch off, destroy or create anything, including records above.
    std::vector<Ref<Component>> receivers;
    for (const std::vector<BeginPair>* group : {&solid, &triggers})
        for (const BeginPair& p : *group) {
            Deliver(p.A, receivers);
            Deliver(p.B, receivers);
        }
}

}  // namespace engine
