#pragma once
// ParticlesPool<TSelf>: a pool of one kind of one-shot effect. Play pops an effect at a place,
// activated (activation starts it), listens for its end and pushes it back then. Each play
// subscribes once and each return unsubscribes once, so an idle effect carries no listener and
// a stray stop report from it changes nothing. An effect that never stops is never returned;
// the pool grows instead.
//
// The fifteen effect pools below add nothing but their type: each is its own service.
#include <glm/glm.hpp>

#include "game/core/ObjectPool.h"
#include "game/slicing/Particle.h"

namespace game {

template <class TSelf>
class ParticlesPool : public ObjectPool<Particle, TSelf> {
public:
    void Play(glm::vec3 position) {
        Particle* p = this->Pop(position, ActivateAfterPop);
        p->Stopped.Subscribe(this, &ParticlesPool::OnStopped);
        p->Destroyed.Subscribe(this, &ParticlesPool::OnStopped);
        OnPlay(position, p);
    }

protected:
    ParticlesPool() = default;  // only the concrete pools are made

    virtual void OnPlay(glm::vec3 position, Particle* particle) {}

    void OnStopped(Particle* particle) {
        particle->Stopped.Unsubscribe(this, &ParticlesPool::OnStopped);
        particle->Destroyed.Unsubscribe(this, &ParticlesPool::OnStopped);
        this->Push(particle);
    }

    bool ActivateAfterPop = true;
};

// Blood bursts, by flesh colour.
class PinkBloodExplosion : public ParticlesPool<PinkBloodExplosion> {};
class DarkBlueBloodExplosion : public ParticlesPool<DarkBlueBloodExplosion> {};
class LightBlueBloodExplosion : public ParticlesPool<LightBlueBloodExplosion> {};
class PurpleBloodExplosion : public ParticlesPool<PurpleBloodExplosion> {};
class GreenBloodExplosion : public ParticlesPool<GreenBloodExplosion> {};
class YellowBloodExplosion : public ParticlesPool<YellowBloodExplosion> {};
// Floor stains, by flesh colour.
class PinkFloorBloodPool : public ParticlesPool<PinkFloorBloodPool> {};
class DarkBlueFloorBloodPool : public ParticlesPool<DarkBlueFloorBloodPool> {};
class LightBlueFloorBloodPool : public ParticlesPool<LightBlueFloorBloodPool> {};
class PurpleFloorBloodPool : public ParticlesPool<PurpleFloorBloodPool> {};
class GreenFloorBloodPool : public ParticlesPool<GreenFloorBloodPool> {};
class YellowFloorBloodPool : public ParticlesPool<YellowFloorBloodPool> {};
// The smoke puff that takes cut halves away.
class PoofPool : public ParticlesPool<PoofPool> {};
// Generic blood effects: nothing plays them, yet they exist and fill up like the others.
class BloodExplosionPool : public ParticlesPool<BloodExplosionPool> {};
class BloodOnTheFloorPool : public ParticlesPool<BloodOnTheFloorPool> {};

}  // namespace game
