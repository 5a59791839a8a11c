#pragma once
// Particle: sits on the root of every effect template and tells its pool when the effect has
// run its course (the particle system's stop report) or when the object is destroyed, so the
// pool can take it back or forget it.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace game {

class Particle : public engine::ComponentT<Particle> {
public:
    engine::Event<Particle*> Stopped;
    engine::Event<Particle*> Destroyed;

    void OnParticleSystemStopped() override { Stopped.Raise(this); }

protected:
    void OnDestroy() override { Destroyed.Raise(this); }
};

}  // namespace game
