#pragma once
// EnemyVision: a bot's sight, a trigger volume around it that remembers the last saw spot
// (tagged "SawSpawn") and the last cuttable thing (tagged "Slice") that came into view. It keeps
// them after they have been emptied, cut or switched off; leaving the volume changes nothing.
//
// The volume sits on its own kinematic body under the bot, so its contacts are its own and do
// not reach the bot's saw collector. For the same reason it also meets its own bot's body, which
// it ignores: a bot never takes itself for a target.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

class EnemyVision : public engine::ComponentT<EnemyVision> {
public:
    engine::Transform* Saw() const { return m_Saw.Get(); }
    engine::Transform* Slice() const { return m_Slice.Get(); }

    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Ref<engine::Transform> m_Saw;
    engine::Ref<engine::Transform> m_Slice;
};

}  // namespace game
