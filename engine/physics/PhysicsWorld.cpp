#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/maths/Maths.h"

namespace engine {

using namespace detail;

namespace {

uint64_t ChainOf(const SceneObject& o) {
    uint64_t h = 1469598103934665603ull;
    for (const SceneObject* p = o.Parent(); p; p = p->Parent()) {
        h ^= static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
        h *= 1099511628211ull;
    }
    return h;
}

// The simulation's damping multiplies velocity by (1 - d)^dt; drag as game code thinks of it
// divides by (1 + drag × step) each step. Matched at the fixed step.
float DragToDamping(float drag) {
    if (drag <= 0) return 0;
    float perStep = 1.0f / (1.0f + drag * Time::FixedDeltaTime);
    return std::clamp(1.0f - engine::maths::Pow(perStep, 1.0f / Time::FixedDeltaTime), 0.0f, 1.0f);
}

btVector3 LinearFactor(RigidbodyConstraints c) {
    auto f = [&](RigidbodyConstraints bit) { return Any(c & bit) ? 0.0f : 1.0f; };
    return {f(RigidbodyConstraints::FreezePositionX), f(RigidbodyConstraints::FreezePositionY),
            f(RigidbodyConstraints::FreezePositionZ)};
}

btVector3 AngularFactor(RigidbodyConstraints c) {
    auto f = [&](RigidbodyConstraints bit) { return Any(c & bit) ? 0.0f : 1.0f; };
    return {f(RigidbodyConstraints::FreezeRotationX), f(RigidbodyConstraints::FreezeRotationY),
            f(RigidbodyConstraints::FreezeRotationZ)};
}

}  // namespace

// ---- the world ----------------------------------------------------------------------------

PhysicsWorld* PhysicsWorld::Find() {
    Scene* s = Scene::Current();
    return s ? s->System<PhysicsWorld>() : nullptr;
}

PhysicsWorld::PhysicsWorld(Scene& scene) : m_Scene(&scene), m_Impl(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() = default;

size_t PhysicsWorld::BodyCount() const { return m_Impl->Bodies.size(); }
size_t PhysicsWorld::ColliderCount() const { return m_Impl->Colliders.size(); }
size_t PhysicsWorld::LookAheadContacts() const { return static_cast<size_t>(m_Impl->World.LookAheadCount()); }
size_t PhysicsWorld::LookAheadsDropped() const { return m_Impl->World.LookAheadsDropped(); }

size_t PhysicsWorld::DanglingContacts() const {
    const btCollisionObjectArray& objects = m_Impl->World.getCollisionObjectArray();
    std::unordered_set<const btCollisionObject*> live(objects.size() * 2);
    for (int i = 0; i < objects.size(); ++i) live.insert(objects[i]);
    size_t n = 0;
    // Pointers are only compared here, never followed: a dangling one is what is being counted.
    for (int i = 0, count = m_Impl->Dispatcher.getNumManifolds(); i < count; ++i) {
        const btPersistentManifold* m = m_Impl->Dispatcher.getManifoldByIndexInternal(i);
        if (!live.count(m->getBody0()) || !live.count(m->getBody1())) ++n;
    }
    return n;
}

void PhysicsWorld::PhysicsStep(float dt) {
    Impl& w = *m_Impl;
    w.Flush();
    w.TriggerHits.clear();
    w.Dispatcher.UpdateReach();
    // No sub-steps: the scene already runs a fixed step, and one step per call keeps forces
    // "for one step" exact.
    w.World.stepSimulation(dt, 0, dt);
    w.WriteBack();
    w.CollectAndDispatch();
}

void SpinCappedWorld::integrateTransforms(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || body->getUserIndex() != KindBody) continue;
        const float max = static_cast<const BodyRec*>(body->getUserPointer())->Owner->MaxAngularVelocity();
        const btVector3& w = body->getAngularVelocity();
        if (w.length2() > max * max) body->setAngularVelocity(CapSpin(w, max));
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
}

// The simulation's own bounds (the shape's, widened by the contact threshold, and for a swept
// body also where it was), grown on every side by as far as the body can travel within the
// step. The broadphase then pairs whatever can meet within the step, which the contact reach
// needs: a pair made only once bare bounds touch gets its first contacts too late to stop a
// fast body at the surface, and a heap of bodies jostles.
void SpinCappedWorld::updateAabbs() {
    const btScalar t = gContactBreakingThreshold;
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
        // A static collider's bounds change only when game code moves it (each move is a new
        // revision of its pose) or it re-enters the broadphase.
        if (o->isStaticObject() && o->getUserIndex() == KindCollider) {
            auto* c = static_cast<ColliderRec*>(o->getUserPointer());
            if (c->BoundsRevision == o->getUpdateRevisionInternal()) continue;
            c->BoundsRevision = o->getUpdateRevisionInternal();
        }
        btVector3 lo, hi;
        o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
        if (getDispatchInfo().m_useContinuous && o->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
            !o->isStaticOrKinematicObject()) {
            btVector3 lo2, hi2;
            o->getCollisionShape()->getAabb(o->getInterpolationWorldTransform(), lo2, hi2);
            lo.setMin(lo2);
            hi.setMax(hi2);
        }
        const btScalar pad = t + Travel(o, Time::FixedDeltaTime);
        lo -= btVector3(pad, pad, pad);
        hi += btVector3(pad, pad, pad);
        // Runaway bounds mean a body gone wrong: it leaves the simulation, as the library does.
        if (o->isStaticObject() || (hi - lo).length2() < btScalar(1e12))
            m_broadphasePairCache->setAabb(o->getBroadphaseHandle(), lo, hi, m_dispatcher1);
        else
            o->setActivationState(DISABLE_SIMULATION);
    }
}

void SpinCappedWorld::DropLookAhead(const btCollisionObject* o) {
    for (int i = m_predictiveManifolds.size() - 1; i >= 0; --i) {
        btPersistentManifold* m = m_predictiveManifolds[i];
        if (m->getBody0() != o && m->getBody1() != o) continue;
        m_dispatcher1->releaseManifold(m);
        ++m_Dropped;
        m_predictiveManifolds.swap(i, m_predictiveManifolds.size() - 1);
        m_predictiveManifolds.pop_back();
    }
}

void SpinCappedWorld::removeRigidBody(btRigidBody* body) {
    DropLookAhead(body);
    btDiscreteDynamicsWorld::removeRigidBody(body);
    assert(Unreferenced(body));
}

void SpinCappedWorld::removeCollisionObject(btCollisionObject* object) {
    DropLookAhead(object);
    btDiscreteDynamicsWorld::removeCollisionObject(object);  // calls removeRigidBody for bodies
    assert(Unreferenced(object));
}

bool SpinCappedWorld::Unreferenced(const btCollisionObject* o) const {
    for (int i = 0, n = m_dispatcher1->getNumManifolds(); i < n; ++i) {
        const btPersistentManifold* m = m_dispatcher1->getManifoldByIndexInternal(i);
        if (m->getBody0() == o || m->getBody1() == o) return false;
    }
    return true;
}


bool ObjectPairCache::PairsOf(btBroadphaseProxy* proxy, std::vector<int>& out) {
    out.clear();
    if (!Objects || getNumOverlappingPairs() <= 32 * Objects->size()) return false;
    const btBroadphasePair* first = getOverlappingPairArrayPtr();
    for (int i = 0; i < Objects->size(); ++i) {
        btBroadphaseProxy* other = (*Objects)[i]->getBroadphaseHandle();
        if (!other || other == proxy) continue;
        if (const btBroadphasePair* p = findPair(proxy, other)) out.push_back(static_cast<int>(p - first));
    }
    std::sort(out.begin(), out.end());
    return true;
}

void ObjectPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (!PairsOf(proxy, m_Scratch)) return btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    for (int i : m_Scratch) cleanOverlappingPair(pairs[i], dispatcher);
}

// The walk removes a pair by moving the last pair into its place and looking at that place again;
// so does this, over the proxy's pairs only.
void ObjectPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (!PairsOf(proxy, m_Scratch))
        return btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    std::vector<int>& todo = m_Scratch;  // ascending; the smallest is taken first
    size_t next = 0;
    while (next < todo.size()) {
        const int at = todo[next];
        const int last = pairs.size() - 1;
        const bool lastToo = at != last && todo.back() == last;
        btBroadphasePair& p = pairs[at];
        removeOverlappingPair(p.m_pProxy0, p.m_pProxy1, dispatcher);
        if (lastToo) {
            todo.pop_back();   // the last pair now sits at `at`: look there again
            continue;
        }
        ++next;
    }
}

PhysicsWorld::Impl* detail::CurrentImpl() {
    PhysicsWorld* w = PhysicsWorld::Find();
    return w ? &w->GetImpl() : nullptr;
}

PhysicsWorld::Impl::Impl(PhysicsWorld& owner) : Owner(owner) {
    World.setGravity(ToBt(owner.Gravity()));
    Filter = MakePairFilter();
    std::fill(std::begin(LayerMasks), std::end(LayerMasks), ~0u);
    World.getPairCache()->setOverlapFilterCallback(Filter.get());
    Dispatcher.setNearCallback(NearCallback);
    Dispatcher.Owner = this;
    DiscFuncs = RegisterDiscContacts(Dispatcher, Config);
    Pairs.Objects = &World.getCollisionObjectArray();
}

PhysicsWorld::Impl::~Impl() {
    // Normally empty by now (every component left as its object went); let go of anything left.
    for (auto& c : Colliders) {
        if (c->Own) World.removeCollisionObject(c->Own.get());
        c->Owner->m_Rec = nullptr;
    }
    for (auto& b : Bodies) {
        if (b->InWorld) World.removeRigidBody(b->Body.get());
        b->Owner->m_Rec = nullptr;
    }
    Colliders.clear();
    Bodies.clear();
    World.getPairCache()->setOverlapFilterCallback(nullptr);
}

// ---- bodies -------------------------------------------------------------------------------

void PhysicsWorld::Impl::AddBody(Rigidbody& r) {
    if (r.m_Rec) return;
    auto rec = std::make_unique<BodyRec>();
    rec->Owner = &r;
    rec->Index = static_cast<uint32_t>(Bodies.size());
    btRigidBody::btRigidBodyConstructionInfo info(std::max(r.m_Mass, 1e-4f), nullptr, &Empty,
                                                  rec->UnitInertia * std::max(r.m_Mass, 1e-4f));
    rec->Body = std::make_unique<btRigidBody>(info);
    rec->Body->setUserPointer(rec.get());
    rec->Body->setUserIndex(KindBody);
    Transform& t = r.GetTransform();
    rec->Pos = t.Position();
    rec->Rot = t.Rotation();
    // Placed while still dynamic, so a kinematic body starts with no implied motion.
    rec->Body->setCenterOfMassTransform(btTransform(ToBt(rec->Rot), ToBt(rec->Pos)));
    rec->Body->setLinearVelocity(ToBt(r.m_Velocity));
    rec->Body->setAngularVelocity(ToBt(r.m_AngularVelocity));
    r.m_Rec = rec.get();
    ApplySettings(*rec);
    rec->Dirty = true;  // shape and entry into the simulation wait for the next flush
    Bodies.push_back(std::move(rec));
    Reresolve = true;
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody& r) {
    BodyRec* b = r.m_Rec;
    if (!b) return;
    // Hand the motion back, so a body switched off and on again carries on.
    r.m_Velocity = ToGlm(b->Body->getLinearVelocity());
    r.m_AngularVelocity = ToGlm(b->Body->getAngularVelocity());
    TakeOut(*b);
    for (ColliderRec* c : b->Solids) { c->Body = nullptr; c->NeedsAttach = true; }
    for (ColliderRec* c : b->Triggers) { c->Body = nullptr; c->NeedsAttach = true; }
    r.m_Rec = nullptr;
    uint32_t i = b->Index;
    Bodies[i] = std::move(Bodies.back());
    Bodies[i]->Index = i;
    Bodies.pop_back();
    Reresolve = true;
}

void PhysicsWorld::Impl::TakeOut(BodyRec& b) {
    if (b.InWorld) World.removeRigidBody(b.Body.get());
    b.InWorld = false;
    b.Parked = false;
    b.Dirty = true;
}

// A kinematic body with no solid collider stays out of the simulation: it has nothing to touch
// with, nothing moves it but its Transform, and its triggers are objects of their own that
// follow it. In the simulation it would still be sorted into the broadphase on every move (a
// bot's sight body is one, moving with its bot).
void PhysicsWorld::Impl::PutIn(BodyRec& b) {
    if (b.InWorld) return;
    if (b.Kinematic && b.Solids.empty()) {
        b.Parked = true;
        return;
    }
    if (!HasRoom(*b.Owner)) return;
    const LayerFilter f = FilterOf(b);
    World.addRigidBody(b.Body.get(), f.Group, f.Mask);
    b.Body->forceActivationState(DISABLE_DEACTIVATION);
    b.InWorld = true;
}

void PhysicsWorld::Impl::ApplySettings(BodyRec& b) {
    Rigidbody& r = *b.Owner;
    btRigidBody& body = *b.Body;
    // A body changing between kinematic and dynamic must re-enter for the world to file it
    // under the right list; the other settings would not need it, but they are rare.
    bool wasIn = b.InWorld || b.Parked;
    if (b.InWorld) World.removeRigidBody(&body);
    b.InWorld = false;
    b.Parked = false;

    const bool kinematic = r.m_Kinematic;
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        if (!b.Kinematic) {  // just stopped being dynamic: no leftover motion
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.setInterpolationWorldTransform(body.getWorldTransform());
        }
    } else {
        float m = std::max(r.m_Mass, 1e-4f);
        body.setMassProps(m, b.UnitInertia * m);
    }
    body.updateInertiaTensor();
    body.setGravity(!kinematic && r.m_UseGravity ? ToBt(Owner.Gravity()) : btVector3(0, 0, 0));
    body.setDamping(DragToDamping(r.m_Drag), DragToDamping(r.m_AngularDrag));
    btVector3 lf = LinearFactor(r.m_Constraints), af = AngularFactor(r.m_Constraints);
    body.setLinearFactor(lf);
    body.setAngularFactor(af);
    body.setLinearVelocity(body.getLinearVelocity() * lf);
    body.setAngularVelocity(body.getAngularVelocity() * af);
    // Swept-sphere continuous detection: a body moving more than the sphere's radius in one
    // step is swept, so it stops at a thin wall instead of passing through it.
    float ccd = kinematic ? 0.0f : body.getCcdSweptSphereRadius();
    body.setCcdMotionThreshold(ccd);
    body.forceActivationState(DISABLE_DEACTIVATION);
    b.Kinematic = kinematic;
    if (wasIn) PutIn(b);
}

void PhysicsWorld::Impl::Rebuild(BodyRec& b) {
    TakeOut(b);
    b.Body->setCollisionShape(&Empty);
    b.Compound.reset();

    Transform& t = b.Owner->GetTransform();
    const glm::vec3 pos = t.Position();
    const glm::quat rot = t.Rotation();
    const glm::quat inv = glm::inverse(rot);
    for (ColliderRec* c : b.Solids) PoseInBody(*c, b, pos, inv, c->Pos, c->Rot);

    btCollisionShape* shape = &Empty;
    b.Com = glm::vec3(0);
    b.UnitInertia = btVector3(0.1f, 0.1f, 0.1f);
    float ccdRadius = 0;
    if (!b.Solids.empty()) {
        float total = 0;
        glm::vec3 com(0);
        for (ColliderRec* c : b.Solids) { com += c->Pos * c->Weight; total += c->Weight; }
        com /= total;
        ColliderRec* only = b.Solids.size() == 1 ? b.Solids[0] : nullptr;
        if (only && only->Rot == glm::quat(1, 0, 0, 0)) {
            // One plain shape: used as it is, centred on the centre of mass.
            shape = only->Shape.get();
            b.Com = only->Pos;
            shape->calculateLocalInertia(1, b.UnitInertia);
        } else {
            b.Compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.Solids.size()));
            for (ColliderRec* c : b.Solids)
                b.Compound->addChildShape(btTransform(ToBt(c->Rot), ToBt(c->Pos - com)), c->Shape.get());
            shape = b.Compound.get();
            b.Com = com;
            b.Compound->calculateLocalInertia(1, b.UnitInertia);
        }
        btVector3 mn, mx;
        btTransform id;
        id.setIdentity();
        shape->getAabb(id, mn, mx);
        glm::vec3 e = ToGlm(mx - mn);
        ccdRadius = 0.4f * MinOf(e);
    }
    b.Body->setCollisionShape(shape);
    b.Body->setCcdSweptSphereRadius(ccdRadius);
    ApplySettings(b);
    b.Body->setCenterOfMassTransform(btTransform(ToBt(rot), ToBt(pos + rot * b.Com)));
    b.Pos = pos;
    b.Rot = rot;
    b.Dirty = false;
    PutIn(b);
}

// ---- colliders ----------------------------------------------------------------------------

void PhysicsWorld::Impl::AddCollider(Collider& c) {
    if (c.m_Rec) return;
    auto rec = std::make_unique<ColliderRec>();
    rec->Owner = &c;
    rec->Id = NextId++;
    rec->Index = static_cast<uint32_t>(Colliders.size());
    c.m_Rec = rec.get();
    Colliders.push_back(std::move(rec));
}

void PhysicsWorld::Impl::RemoveCollider(Collider& c) {
    ColliderRec* r = c.m_Rec;
    if (!r) return;
    Detach(*r);
    c.m_Rec = nullptr;
    uint32_t i = r->Index;
    Colliders[i] = std::move(Colliders.back());
    Colliders[i]->Index = i;
    Colliders.pop_back();
}

void PhysicsWorld::Impl::ColliderChanged(Collider& c) {
    if (!c.m_Rec) return;
    c.m_Rec->ShapeDirty = true;
    c.m_Rec->NeedsAttach = true;
}

void PhysicsWorld::Impl::Detach(ColliderRec& c) {
    if (c.Own) {
        World.removeCollisionObject(c.Own.get());
        c.Own.reset();
    }
    if (BodyRec* b = c.Body) {
        auto drop = [&](std::vector<ColliderRec*>& v) {
            auto it = std::find(v.begin(), v.end(), &c);
            if (it == v.end()) return false;
            v.erase(it);
            return true;
        };
        if (drop(b->Solids)) {
            // The body's shape may be this collider's; out it goes until rebuilt.
            TakeOut(*b);
            b->Body->setCollisionShape(&Empty);
            b->Compound.reset();
        }
        drop(b->Triggers);
        c.Body = nullptr;
    }
}

void PhysicsWorld::Impl::Attach(ColliderRec& c, BodyRec* b) {
    c.Trigger = c.Owner->m_Trigger;
    c.Body = b;
    if (!c.Shape) return;
    if (b && !c.Trigger) {
        b->Solids.push_back(&c);
        TakeOut(*b);
        b->Body->setCollisionShape(&Empty);
        b->Compound.reset();
        return;
    }
    // Static colliders and every trigger are objects of their own; a body's trigger is moved
    // with it each step, as a kinematic object that pushes nothing.
    if (b) b->Triggers.push_back(&c);
    c.Own = std::make_unique<btCollisionObject>();
    c.BoundsRevision = -1;
    c.Own->setCollisionShape(c.Shape.get());
    c.Own->setUserPointer(&c);
    c.Own->setUserIndex(KindCollider);
    int flags = b ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.Own->setCollisionFlags(flags);
    c.Own->forceActivationState(DISABLE_DEACTIVATION);
    WorldPose(c, c.Pos, c.Rot);
    c.Own->setWorldTransform(btTransform(ToBt(c.Rot), ToBt(c.Pos)));
    c.Own->setInterpolationWorldTransform(c.Own->getWorldTransform());
    if (!HasRoom(*c.Owner)) return;
    const LayerFilter f = FilterOf(c);
    World.addCollisionObject(c.Own.get(), f.Group, f.Mask);
}

void PhysicsWorld::Impl::PlaceOwn(ColliderRec& c) {
    glm::vec3 p;
    glm::quat q;
    WorldPose(c, p, q);
    if (p == c.Pos && q == c.Rot) return;
    c.Pos = p;
    c.Rot = q;
    c.Own->setWorldTransform(btTransform(ToBt(q), ToBt(p)));
}

BodyRec* PhysicsWorld::Impl::Resolve(const Collider& c) const {
    for (const SceneObject* o = &c.GetSceneObject(); o; o = o->Parent())
        for (auto& comp : o->Components())
            if (auto* r = dynamic_cast<Rigidbody*>(comp.get()); r && r->m_Rec) return r->m_Rec;
    return nullptr;
}

ColliderRec* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int child) const {
    if (o->getUserIndex() == KindCollider) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() != KindBody) return nullptr;
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    if (b->Compound) return child >= 0 && child < static_cast<int>(b->Solids.size()) ? b->Solids[child] : nullptr;
    return b->Solids.empty() ? nullptr : b->Solids[0];
}

// ---- the step -----------------------------------------------------------------------------

void PhysicsWorld::Impl::Flush() {
    ReturnWithdrawn();
    FlushColliders();
    FlushBodies();
}

void PhysicsWorld::Impl::ReturnWithdrawn() {
    // A body or collider taken out at a destruction request whose object then escaped it (moved
    // out of the dying subtree before the frame's end, as a fighter's saw going back to its pool
    // does) takes part again from this step; one that is switched off comes back through its
    // OnEnable as usual.
    for (size_t i = 0; i < Withdrawn.size();) {
        Component* c = Withdrawn[i].Get();
        if (c && c->DestroyRequested()) {
            ++i;
            continue;
        }
        if (c && c->IsActiveAndEnabled()) {
            if (auto* r = dynamic_cast<Rigidbody*>(c)) AddBody(*r);
            else if (auto* col = dynamic_cast<Collider*>(c)) AddCollider(*col);
        }
        Withdrawn[i] = std::move(Withdrawn.back());
        Withdrawn.pop_back();
    }
}

void PhysicsWorld::Impl::FlushColliders() {
    const bool reresolve = Reresolve;
    Reresolve = false;
    for (size_t i = 0; i < Colliders.size(); ++i) {
        ColliderRec& c = *Colliders[i];
        Collider& col = *c.Owner;
        const glm::vec3 scale = col.GetTransform().LossyScale();
        if (scale != c.Scale) c.ShapeDirty = true;
        if (uint64_t chain = ChainOf(col.GetSceneObject()); chain != c.Chain) {
            c.Chain = chain;
            c.NeedsAttach = true;
        }
        if (c.ShapeDirty || (reresolve && Resolve(col) != c.Body)) c.NeedsAttach = true;
        if (!c.NeedsAttach) {
            if (c.Own) PlaceOwn(c);
            continue;
        }
        Detach(c);
        if (c.ShapeDirty) {
            c.Shape = BuildShape(col, scale, c.Weight, c.Offset);
            c.Scale = scale;
            c.ShapeDirty = false;
            if (!c.Shape) Log::ErrorOnce("physics.emptyhull", "A mesh collider on \"", col.GetSceneObject().Name(),
                                         "\" has no points and collides with nothing");
        }
        Attach(c, Resolve(col));
        c.NeedsAttach = false;
    }
}

void PhysicsWorld::Impl::FlushBodies() {
    for (auto& up : Bodies) {
        BodyRec& b = *up;
        Transform& t = b.Owner->GetTransform();
        const glm::vec3 pos = t.Position();
        const glm::quat rot = t.Rotation();
        if (!b.Dirty) {
            // Parts on child objects may have been moved relative to the body by game code.
            const glm::quat inv = glm::inverse(rot);
            for (size_t i = 0; i < b.Solids.size(); ++i) {
                ColliderRec& c = *b.Solids[i];
                glm::vec3 p;
                glm::quat q;
                PoseInBody(c, b, pos, inv, p, q);
                if (p == c.Pos && q == c.Rot) continue;
                if (!b.Compound) { b.Dirty = true; break; }
                c.Pos = p;
                c.Rot = q;
                b.Compound->updateChildTransform(static_cast<int>(i), btTransform(ToBt(q), ToBt(p - b.Com)), true);
            }
        }
        if (b.Dirty) {
            Rebuild(b);
        } else if (pos != b.Pos || rot != b.Rot) {
            // Moved by game code (or a kinematic body following its Transform). A kinematic
            // body keeps its previous pose as the start of this step's motion, which is what
            // gives it the velocity it pushes with.
            b.Body->setCenterOfMassTransform(btTransform(ToBt(rot), ToBt(pos + rot * b.Com)));
            b.Pos = pos;
            b.Rot = rot;
        }
        b.PreStepVelocity = ToGlm(b.Body->getLinearVelocity());
    }
}

void PhysicsWorld::Impl::WriteBack() {
    for (auto& up : Bodies) {
        BodyRec& b = *up;
        if (!b.InWorld || b.Kinematic) continue;
        const btTransform& tr = b.Body->getWorldTransform();
        glm::quat rot = ToGlm(tr.getRotation());
        Transform& t = b.Owner->GetTransform();
        t.SetPosition(ToGlm(tr.getOrigin()) - rot * b.Com);
        t.SetRotation(rot);
        // Read back what the Transform holds, so the next flush sees no change of its own making.
        b.Pos = t.Position();
        b.Rot = t.Rotation();
    }
}


// ---- queries ------------------------------------------------------------------------------

bool PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                           bool hitTriggers) {
    float len = glm::length(direction);
    if (len <= 0 || maxDistance <= 0) return false;
    Impl& w = *m_Impl;
    w.Flush();
    w.World.updateAabbs();
    glm::vec3 d = direction / len;
    btVector3 from = ToBt(origin), to = ToBt(origin + d * maxDistance);

    struct Callback final : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& a, const btVector3& b, bool triggers)
            : ClosestRayResultCallback(a, b), Triggers(triggers) {
            m_collisionFilterGroup = ~0;  // a ray is in every layer: layers filter pairs only
        }
        bool needsCollision(btBroadphaseProxy* p) const override {
            if (!ClosestRayResultCallback::needsCollision(p)) return false;
            auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
            return Triggers || o->hasContactResponse();
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            Child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
        bool Triggers;
        int Child = -1;
    } cb(from, to, hitTriggers);
    w.World.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    ColliderRec* c = w.ColliderOf(cb.m_collisionObject, cb.Child);
    if (!c) return false;
    hit.Hit = c->Owner;
    hit.Point = ToGlm(cb.m_hitPointWorld);
    hit.Normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
    hit.Distance = cb.m_closestHitFraction * maxDistance;
    return true;
}

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit, bool hitTriggers) {
    PhysicsWorld* w = PhysicsWorld::Find();
    return w && w->Raycast(origin, direction, maxDistance, hit, hitTriggers);
}

SceneObject& Collision::OtherObject() const { return Other->GetSceneObject(); }

}  // namespace engine
