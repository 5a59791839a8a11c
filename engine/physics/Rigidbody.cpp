/*
 * Keeps a body's settings and moves it between two states, told apart by whether m_Rec is null.
 * Without a record, settings and velocities rest in the component's own fields; with one,
 * velocities are read from and written to the Bullet body, and a changed setting is also passed on
 * through SettingsChanged. Forces and torques act on the Bullet body alone, so they need the
 * component to be in the simulation and not kinematic.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace detail;

// m_Rec is left out and so starts null: the record belongs to the source's body, and sharing it
// would let the copy steer that body. The velocities copied are the held fields, not those of a
// running body.
Rigidbody::Rigidbody(const Rigidbody& o)
    : ComponentT<Rigidbody>(o), m_Mass(o.m_Mass), m_Drag(o.m_Drag), m_AngularDrag(o.m_AngularDrag),
      m_UseGravity(o.m_UseGravity), m_Kinematic(o.m_Kinematic), m_Constraints(o.m_Constraints),
      m_MaxAngularVelocity(o.m_MaxAngularVelocity), m_Velocity(o.m_Velocity), m_AngularVelocity(o.m_AngularVelocity) {}

// In and out of the simulation as every physics component goes (SimulationLife).
Rigidbody::~Rigidbody() { BodyLife::Leave(*this, m_Rec != nullptr); }
void Rigidbody::OnEnable() { BodyLife::Enable(*this, DestroyRequested()); }
void Rigidbody::OnDestroyRequested() { BodyLife::Withdraw(*this, m_Rec != nullptr); }
void Rigidbody::OnDisable() { BodyLife::Leave(*this, m_Rec != nullptr); }

// Without a record there is nothing to update; the new value simply stays in its field.
void Rigidbody::SettingsChanged() {
    if (m_Rec) CurrentImpl()->ApplySettings(*m_Rec);
}

void Rigidbody::SetMass(float mass) { m_Mass = mass; SettingsChanged(); }
void Rigidbody::SetDrag(float drag) { m_Drag = drag; SettingsChanged(); }
void Rigidbody::SetAngularDrag(float drag) { m_AngularDrag = drag; SettingsChanged(); }

void Rigidbody::SetUseGravity(bool on) {
    if (m_UseGravity == on) return;
    m_UseGravity = on;
    SettingsChanged();
}

void Rigidbody::SetKinematic(bool on) {
    if (m_Kinematic == on) return;
    m_Kinematic = on;
    SettingsChanged();
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    if (m_Constraints == c) return;
    m_Constraints = c;
    SettingsChanged();
}

// Zeroes the components whose flag is set in c: (3, 5, 2) with only the y flag set gives (3, 0,
// 2).
static glm::vec3 Mask(glm::vec3 v, RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y,
                      RigidbodyConstraints z) {
    return {Any(c & x) ? 0.0f : v.x, Any(c & y) ? 0.0f : v.y, Any(c & z) ? 0.0f : v.z};
}

glm::vec3 Rigidbody::Velocity() const { return m_Rec ? ToGlm(m_Rec->Body->getLinearVelocity()) : m_Velocity; }

void Rigidbody::SetVelocity(glm::vec3 v) {
    v = Mask(v, m_Constraints, RigidbodyConstraints::FreezePositionX, RigidbodyConstraints::FreezePositionY,
             RigidbodyConstraints::FreezePositionZ);
    if (!m_Rec) { m_Velocity = v; return; }
    m_Rec->Body->setLinearVelocity(ToBt(v));
}

glm::vec3 Rigidbody::AngularVelocity() const {
    return m_Rec ? ToGlm(m_Rec->Body->getAngularVelocity()) : m_AngularVelocity;
}

void Rigidbody::SetAngularVelocity(glm::vec3 w) {
    w = Mask(w, m_Constraints, RigidbodyConstraints::FreezeRotationX, RigidbodyConstraints::FreezeRotationY,
             RigidbodyConstraints::FreezeRotationZ);
    // Capping comes after masking so that a frozen axis uses up none of the cap. With x frozen and
    // a cap of 7, (30, 0, 4) masks to (0, 0, 4) and stays; capped first, its z would shrink to
    // about 0.93.
    w = ToGlm(CapSpin(ToBt(w), m_MaxAngularVelocity));
    if (!m_Rec) { m_AngularVelocity = w; return; }
    m_Rec->Body->setAngularVelocity(ToBt(w));
}

void Rigidbody::SetMaxAngularVelocity(float max) {
    // !(max > 0) also catches NaN, which would otherwise let every spin through.
    m_MaxAngularVelocity = max > 0 ? std::max(max, MinMaxAngularVelocity) : MinMaxAngularVelocity;
    if (!m_Rec) { m_AngularVelocity = ToGlm(CapSpin(ToBt(m_AngularVelocity), m_MaxAngularVelocity)); return; }
    if (m_Kinematic) return;  // its spin is its Transform's motion, not ours to clamp
    btRigidBody& b = *m_Rec->Body;
    b.setAngularVelocity(CapSpin(b.getAngularVelocity(), m_MaxAngularVelocity));
}

// A force added outside the simulation is dropped, not held for later as a velocity is.
void Rigidbody::AddForce(glm::vec3 f, ForceMode mode) {
    if (!m_Rec || m_Kinematic) return;  // a kinematic body is moved by its Transform alone
    btRigidBody& b = *m_Rec->Body;
    switch (mode) {
    case ForceMode::Force: b.applyCentralForce(ToBt(f)); break;
    // Multiplying by the mass cancels Bullet's division by it. The floor keeps a zero or negative
    // mass from cancelling or reversing the push.
    case ForceMode::Acceleration: b.applyCentralForce(ToBt(f * std::max(m_Mass, 1e-4f))); break;
    case ForceMode::Impulse: b.applyCentralImpulse(ToBt(f)); break;
    // Setting a velocity bypasses the linear factor that Bullet applies to forces and impulses, so
    // it is multiplied in here.
    case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + ToBt(f) * b.getLinearFactor()); break;
    }
}

void Rigidbody::AddTorque(glm::vec3 t, ForceMode mode) {
    if (!m_Rec || m_Kinematic) return;
    btRigidBody& b = *m_Rec->Body;
    switch (mode) {
    case ForceMode::Force: b.applyTorque(ToBt(t)); break;
    // Inertia times angular acceleration gives the torque: with an inertia of 3 about the axis, 2
    // becomes 6, which Bullet divides back to 2.
    case ForceMode::Acceleration: b.applyTorque(b.getInvInertiaTensorWorld().inverse() * ToBt(t)); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(ToBt(t)); break;
    case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + ToBt(t) * b.getAngularFactor()); break;
    }
}

// Body axes are the Transform's: game code may have turned it since the last step.
void Rigidbody::AddRelativeForce(glm::vec3 f, ForceMode mode) { AddForce(GetTransform().Rotation() * f, mode); }
void Rigidbody::AddRelativeTorque(glm::vec3 t, ForceMode mode) { AddTorque(GetTransform().Rotation() * t, mode); }

// Outside the simulation this is the object's position, whatever its colliders' shape.
glm::vec3 Rigidbody::WorldCenterOfMass() const {
    return m_Rec ? ToGlm(m_Rec->Body->getCenterOfMassPosition()) : GetTransform().Position();
}

}  // namespace engine
