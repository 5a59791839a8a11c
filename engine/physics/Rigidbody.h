#pragma once
// Rigidbody: puts its object under physics. The colliders on its object and on its children
// (down to the next Rigidbody) form its shape; a collider with no Rigidbody above it is static.
//
// Invariants:
//   - The Transform is the truth for game code. Before each physics step a pose moved by game
//     code is pushed to the simulation (a moved dynamic body keeps its velocity); after the
//     step a dynamic body writes its pose back. A kinematic body only follows its Transform:
//     forces and gravity do nothing to it, yet it pushes dynamic bodies (with the velocity its
//     motion implies) and reports contacts.
//   - Only while enabled on an active object does it exist in the simulation; velocities set
//     before that are kept and handed over when it enters.
//   - Forces in ForceMode::Force and ForceMode::Acceleration act during the next physics step
//     only, then are gone: a force F on mass m changes the velocity by F / m × 0.02.
//   - The centre of mass is the volume-weighted centre of its solid colliders (the object's
//     origin when it has none); forces act there.
//   - A dynamic body never spins faster than MaxAngularVelocity (7 rad/s unless set). The world
//     clamps the spin inside each step, once torques, impulses and contacts have all been
//     resolved and before the body is turned, so even one step of a huge torque turns it by at
//     most the cap times the step, and the spin read after the step is within the cap. The clamp
//     keeps the axis and shortens the vector. SetAngularVelocity clamps at once; torques and
//     impulses added between steps are summed unclamped until the step. Kinematic bodies are
//     not clamped: they turn as their Transform does.
#include <glm/glm.hpp>

#include <cstdint>

#include "engine/core/Component.h"

namespace engine {

namespace detail { struct BodyRec; }

enum class ForceMode : uint8_t {
    Force,           // continuous: F for one step, scaled by 1 / mass
    Acceleration,    // continuous, ignores mass
    Impulse,         // at once, scaled by 1 / mass
    VelocityChange,  // at once, ignores mass
};

// Bit flags, combinable with | & ~.
enum class RigidbodyConstraints : uint8_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint8_t(a) | uint8_t(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint8_t(a) & uint8_t(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return RigidbodyConstraints(~uint8_t(a) & uint8_t(RigidbodyConstraints::FreezeAll));
}
constexpr bool Any(RigidbodyConstraints a) { return uint8_t(a) != 0; }

class Rigidbody final : public ComponentT<Rigidbody> {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& o);  // a copy has the settings, not the simulation state
    ~Rigidbody() override;

    float Mass() const { return m_Mass; }
    void SetMass(float mass);
    // Drag slows the body by a factor 1 / (1 + drag × step) each step.
    float Drag() const { return m_Drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool on);
    bool IsKinematic() const { return m_Kinematic; }
    void SetKinematic(bool on);
    RigidbodyConstraints Constraints() const { return m_Constraints; }
    void SetConstraints(RigidbodyConstraints c);

    // World space, metres per second and radians per second. Frozen axes read and stay zero.
    glm::vec3 Velocity() const;
    void SetVelocity(glm::vec3 v);
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(glm::vec3 w);  // clamped to MaxAngularVelocity
    // Radians per second. A value <= 0 (or NaN) becomes MinMaxAngularVelocity, which all but
    // stops the spin; lowering the cap clamps the present spin at once.
    float MaxAngularVelocity() const { return m_MaxAngularVelocity; }
    void SetMaxAngularVelocity(float max);
    static constexpr float DefaultMaxAngularVelocity = 7;
    static constexpr float MinMaxAngularVelocity = 1e-6f;

    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(glm::vec3 force, ForceMode mode = ForceMode::Force);  // body axes
    void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);  // body axes

    // Centre of mass in world space, as of the last physics step.
    glm::vec3 WorldCenterOfMass() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroyRequested() override;

private:
    friend struct detail::BodyRec;
    friend class PhysicsWorld;
    void SettingsChanged();

    float m_Mass = 1;
    float m_Drag = 0;
    float m_AngularDrag = 0.05f;
    bool m_UseGravity = true;
    bool m_Kinematic = false;
    RigidbodyConstraints m_Constraints = RigidbodyConstraints::None;
    float m_MaxAngularVelocity = DefaultMaxAngularVelocity;
    glm::vec3 m_Velocity{0};         // held while outside the simulation
    glm::vec3 m_AngularVelocity{0};
    detail::BodyRec* m_Rec = nullptr;  // owned by the world while in the simulation
};

}  // namespace engine
