#include "game/saws/SawSpawnPoint.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/core/GameController.h"
#include "game/saws/Saw.h"
#include "game/saws/SawPool.h"

namespace game {

void SawSpawnPoint::Start() {
    // The first level was set up before any first frame, so this fills the point for it.
    SpawnSaw();
    GameController::Instance()->LevelSetuped.Subscribe(this, &SawSpawnPoint::SpawnSaw);
}

void SawSpawnPoint::SpawnSaw() {
    if (m_SawInstance) return;
    Saw* saw = SawPool::Instance()->Pop(GetTransform().Position(), false);
    m_SawInstance = saw;
    saw->GetTransform().SetParent(&GetTransform(), true);
    // Activation resets it: start scale, no rotation (lined up with the point), pickup trigger on.
    saw->GetSceneObject().SetActive(true);
    saw->Collected.Subscribe(this, &SawSpawnPoint::OnSawCollected);
}

void SawSpawnPoint::OnSawCollected() {
    if (Saw* saw = m_SawInstance.Get()) saw->Collected.Unsubscribe(this, &SawSpawnPoint::OnSawCollected);
    m_SawInstance = nullptr;
    m_NextSpawnTime = engine::Time::Now() + engine::Random::Range(MinRespawn, MaxRespawn);
}

void SawSpawnPoint::Update() {
    if (!m_SawInstance && engine::Time::Now() > m_NextSpawnTime) SpawnSaw();
}

void SawSpawnPoint::OnDestroy() {
    if (Saw* saw = m_SawInstance.Get()) saw->Collected.Unsubscribe(this, &SawSpawnPoint::OnSawCollected);
}

}  // namespace game
