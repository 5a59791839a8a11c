#pragma once
// ParticleSystem: a one-shot effect (a blood burst, a floor stain, a puff of smoke) simulated
// on the CPU as plain state; the GL backend only draws Particles().
//
// Invariants:
// - It plays from its start whenever its object becomes active (or the component enabled) with
//   PlayOnAwake set, and on Play(). A play emits BurstCount particles on its first step, then
//   RateOverTime a second until Duration has passed. The burst waits for that step so that the
//   place and settings given just after activation (a pool placing its effect, a component
//   configured right after AddComponent) are the ones used.
// - It advances in Update with game dt: particles age, fall by Gravity and die at the end of
//   their lifetime.
// - A non-looping effect is over once Duration plus the longest lifetime it can give a particle
//   (Lifetime.y) has passed, fixed in advance whatever the draws were. It then stops, and with
//   StopAction::Callback calls OnParticleSystemStopped() on every component of its object, once
//   a play.
// - Deactivating the object, disabling the component or Stop() ends the effect at once, clears
//   its particles and calls nothing: only an effect that ran its course reports.
// - Every random draw comes from engine::Random, so a seeded run repeats exactly.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class ParticleSystem final : public ComponentT<ParticleSystem> {
public:
    struct Particle {
        glm::vec3 Position{0};  // world space, or the object's local space when !WorldSpace
        glm::vec3 Velocity{0};
        float Age = 0;
        float Lifetime = 1;
        float StartSize = 1;
        float Size = 1;        // StartSize × the size-over-life multiplier
        glm::vec4 Color{1};    // StartColor → EndColor over the particle's life
    };
    enum class ShapeType { Sphere, Hemisphere, Cone };
    enum class StopActionType { None, Callback };
    // How each particle's quad is laid: facing the camera, or flat in the plane through the
    // particle whose normal is PlaneNormal (world space), as a stain lies on the floor.
    enum class RenderModeType { Billboard, Flat };

    // Timing
    float Duration = 1;        // seconds of emission
    bool Looping = false;      // emits for ever and never stops on its own
    bool PlayOnAwake = true;   // play on activation
    // Emission
    int BurstCount = 20;       // particles at the start of a play
    float RateOverTime = 0;    // particles a second while emitting
    int MaxParticles = 500;
    // Per particle: ranges are (min, max), each draw uniform between them
    glm::vec2 Lifetime{0.5f, 1.0f};
    glm::vec2 StartSpeed{1.0f, 3.0f};
    glm::vec2 StartSize{0.1f, 0.3f};
    glm::vec4 StartColor{1, 1, 1, 1};
    glm::vec4 EndColor{1, 1, 1, 0};
    float StartSizeMultiplier = 1;  // size over life: StartSize × this at birth...
    float EndSizeMultiplier = 1;    // ... and × this at death
    float Gravity = 0;              // multiples of 9.81 m/s² downwards (world -y)
    // Shape: where particles start and which way they fly, about the object's local axes.
    // Sphere: any direction from a point inside Radius; Hemisphere: the upper half (+y);
    // Cone: within ConeAngle degrees of +y, from a disc of Radius.
    ShapeType Shape = ShapeType::Sphere;
    float Radius = 0.1f;
    float ConeAngle = 25;
    bool WorldSpace = true;  // particles stay where they were emitted when the object moves
    StopActionType StopAction = StopActionType::Callback;
    // Drawing
    RenderModeType RenderMode = RenderModeType::Billboard;
    glm::vec3 PlaneNormal{0, 1, 0};  // Flat only: world up is the floor

    void Play();
    void Stop();
    bool IsPlaying() const { return m_Playing; }
    float PlayTime() const { return m_Time; }  // seconds since the play began
    // Duration + Lifetime.y: when a non-looping play is over.
    float TotalDuration() const;
    const std::vector<Particle>& Particles() const { return m_Particles; }

protected:
    void OnEnable() override;
    void OnDisable() override { Stop(); }
    void Update() override;

private:
    void Emit(int count);
    void Simulate(float dt);
    void Finish();

    bool m_Playing = false;
    float m_Time = 0;
    float m_EmitCarry = 0;  // fraction of a particle owed by RateOverTime
    bool m_BurstDue = false;
    std::vector<Particle> m_Particles;
};

}  // namespace engine
