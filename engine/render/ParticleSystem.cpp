/*
 * Runs one particle effect as a small state machine. Play clears the state and marks the burst as
 * due; each Update then emits that burst, moves the particles, adds the ones owed by the rate and
 * checks for the end. Burst particles therefore move in the step that makes them, while rate
 * particles first move in the next one. Stop and Finish both empty the list, but only Finish
 * notifies the object's components.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/maths/Maths.h"

namespace engine {

namespace {
constexpr float Pi = 3.14159265358979f;
constexpr float G = 9.81f;

// Sorts the ends first, so a range entered as (3, 1) draws the same values as (1, 3).
float Draw(glm::vec2 range) { return Random::Range(std::min(range.x, range.y), std::max(range.x, range.y)); }

// Slices of equal height on a sphere have equal area, so a uniform height and a uniform angle
// spread directions evenly. The max keeps rounding from handing sqrt a negative number.
glm::vec3 UnitSphere() {
    const float z = Random::Range(-1.0f, 1.0f);
    const float phi = Random::Range(0.0f, 2 * Pi);
    const float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * engine::maths::Cos(phi), z, r * engine::maths::Sin(phi)};
}
}  // namespace

float ParticleSystem::TotalDuration() const { return Duration + std::max(Lifetime.x, Lifetime.y); }

void ParticleSystem::OnEnable() {
    if (PlayOnAwake) Play();
}

void ParticleSystem::Play() {
    m_Particles.clear();
    m_Playing = true;
    m_Time = 0;
    m_EmitCarry = 0;
    m_BurstDue = true;
}

void ParticleSystem::Stop() {
    m_Playing = false;
    m_BurstDue = false;
    m_Particles.clear();
}

void ParticleSystem::Emit(int count) {
    const Transform& t = GetTransform();
    // Particles over the cap are dropped, not postponed: with 495 alive and a cap of 500, a burst
    // of 20 adds 5.
    for (int i = 0; i < count && static_cast<int>(m_Particles.size()) < MaxParticles; ++i) {
        glm::vec3 dir(0, 1, 0), pos(0);
        switch (Shape) {
            case ShapeType::Sphere:
            case ShapeType::Hemisphere:
                dir = UnitSphere();
                if (Shape == ShapeType::Hemisphere) dir.y = std::abs(dir.y);
                pos = dir * (Radius * Random::Value());
                break;
            case ShapeType::Cone: {
                // Uniform over the spherical cap of the cone's angle about +y.
                const float cosMax = engine::maths::Cos(glm::radians(std::clamp(ConeAngle, 0.0f, 180.0f)));
                const float y = Random::Range(cosMax, 1.0f);
                const float phi = Random::Range(0.0f, 2 * Pi);
                const float r = std::sqrt(std::max(0.0f, 1 - y * y));
                dir = {r * engine::maths::Cos(phi), y, r * engine::maths::Sin(phi)};
                // The square root spreads points evenly over the disc: a draw of 0.25 gives half
                // the radius, which encloses a quarter of the area.
                const float rr = Radius * std::sqrt(Random::Value());
                const float a = Random::Range(0.0f, 2 * Pi);
                pos = {rr * engine::maths::Cos(a), 0, rr * engine::maths::Sin(a)};
                break;
            }
        }
        Particle p;
        p.Velocity = dir * Draw(StartSpeed);
        p.Position = pos;
        if (WorldSpace) {
            p.Position = t.TransformPoint(pos);
            p.Velocity = t.TransformDirection(p.Velocity);
        }
        // The floor keeps the division by Lifetime in Simulate away from zero.
        p.Lifetime = std::max(1e-3f, Draw(Lifetime));
        p.StartSize = Draw(StartSize);
        p.Size = p.StartSize * StartSizeMultiplier;
        p.Color = StartColor;
        m_Particles.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    glm::vec3 fall(0, -G * Gravity, 0);
    // Local-space particles need the world's down expressed in the object's axes, or a tilted
    // object would make them fall sideways.
    if (!WorldSpace) fall = GetTransform().InverseTransformDirection(fall);
    for (Particle& p : m_Particles) {
        p.Age += dt;
        p.Velocity += fall * dt;
        p.Position += p.Velocity * dt;
        const float life = std::clamp(p.Age / p.Lifetime, 0.0f, 1.0f);
        p.Size = p.StartSize * (StartSizeMultiplier + (EndSizeMultiplier - StartSizeMultiplier) * life);
        p.Color = glm::mix(StartColor, EndColor, life);
    }
    m_Particles.erase(std::remove_if(m_Particles.begin(), m_Particles.end(),
                                     [](const Particle& p) { return p.Age >= p.Lifetime; }),
                      m_Particles.end());
}

void ParticleSystem::Update() {
    if (!m_Playing) return;
    const float dt = Time::DeltaTime();
    const float before = m_Time;
    m_Time += dt;
    if (m_BurstDue) {
        m_BurstDue = false;
        Emit(BurstCount);
    }
    Simulate(dt);
    // Emission over time: the share of this step that lies inside the emitting window.
    const float emitEnd = Looping ? m_Time : std::min(m_Time, Duration);
    if (RateOverTime > 0 && emitEnd > before) {
        // With Duration 1, a step from 0.95 to 1.05 counts only 0.05 s; at 30 a second that owes
        // 1.5 particles, so one is emitted and 0.5 carried over.
        m_EmitCarry += RateOverTime * (emitEnd - before);
        const int n = static_cast<int>(m_EmitCarry);
        m_EmitCarry -= static_cast<float>(n);
        Emit(n);
    }
    // Float steps fall a hair short of round durations; the slack keeps a one-second effect from
    // ending a frame late.
    if (!Looping && m_Time >= TotalDuration() - 1e-5f) Finish();
}

// State is cleared before the hooks run, so a hook that calls Play starts a fresh run that nothing
// here wipes afterwards.
void ParticleSystem::Finish() {
    m_Playing = false;
    m_Particles.clear();
    if (StopAction != StopActionType::Callback) return;
    // The hooks may deactivate the object (a pool taking its effect back) or add components;
    // each one present now is told once, if it is still there.
    std::vector<Ref<Component>> told;
    for (auto& c : GetSceneObject().Components()) told.emplace_back(c.get());
    for (auto& r : told)
        if (Component* c = r.Get()) c->OnParticleSystemStopped();
}

}  // namespace engine
