#pragma once
// SawSpawnPoint: a fixed place on the arena holding at most one saw pickup. When a fighter takes
// it, the point waits a random 3 to 5 s and puts out the next one from the pool; every level
// set-up refills an empty point at once, so each level begins with a saw on every point.
//
// Points live in the scene, outside the level root, for the whole run (their set-up
// subscription is never removed), and the pickups they hold are their children: a pickup nobody
// took stays on its point from one level to the next. A taken saw belongs to its collector; the
// point never takes it back.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class Saw;

class SawSpawnPoint : public engine::ComponentT<SawSpawnPoint> {
public:
    static constexpr float MinRespawn = 3;
    static constexpr float MaxRespawn = 5;

    Saw* SawInstance() const { return m_SawInstance.Get(); }
    double NextSpawnTime() const { return m_NextSpawnTime; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SpawnSaw();
    void OnSawCollected();

    engine::Ref<Saw> m_SawInstance;
    double m_NextSpawnTime = 0;
};

}  // namespace game
