#pragma once
// Enemy: a computer-controlled fighter. It never stands still: every play frame it runs straight
// ahead at 3.5 units a second, and at random moments (0 to 3 s apart) it picks a new intention
// and turns to a target within 0.15 s:
//
//   intention  drawn when                     target                        on the end of the turn
//   FindSaw    always while it holds no saw   the last saw spot seen        nothing
//   Partol     one in three with saws         a random point near the middle nothing
//   Attack     one in three with saws         the last cuttable thing seen  throws the loaded saw
//
// A missing or vanished target turns it to a random point within 5 units of the arena's middle.
// What it has seen comes from its EnemyVision. The rest of the fighter (saws, growth, body,
// skins, crown) lives in companions on the same character, as on the player's.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/core/IPlayer.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

namespace game {

class EnemyVision;
class SawCollector;
class Skins;

class Enemy : public engine::ComponentT<Enemy>, public IPlayer {
public:
    enum class State { FindSaw = 0, Partol = 1, Attack = 2 };
    static const char* StateName(State s);

    static constexpr float Speed = 3.5f;
    static constexpr float DecisionInterval = 3;  // the longest gap between two decisions
    static constexpr float TurnTime = 0.15f;
    static constexpr float WanderRadius = 5;
    // Full skins appear from this level number on, for about half of the bots.
    static constexpr int FullSkinsFromLevel = 6;

    // Configured on the template.
    engine::Ref<SawCollector> m_SawCollector;
    engine::Ref<Grower> m_Grower;
    engine::Ref<SlicedObject> m_Sliced;
    engine::Ref<EnemyVision> m_Vision;
    engine::Ref<Skins> m_Skins;        // the full set
    engine::Ref<Skins> m_SimpleSkins;  // the simple set
    engine::Ref<engine::SceneObject> m_Crown;

    // Called once by the spawner right after cloning.
    void Init();

    engine::Event<IPlayer*>& Dead() override { return m_Dead; }
    engine::SceneObject* Crown() const override { return m_Crown.Get(); }
    Grower* GetGrower() const override;
    bool IsPlayer() const override { return false; }
    SlicedObject* Sliced() const override;
    bool Falling() const override { return m_Falling; }
    void SetFalling(bool falling) override { m_Falling = falling; }

    // For the dump and tests: the intention of the latest decision (none before the first), the
    // animator and body in use, and the saws.
    std::optional<State> CurrentState() const { return m_State; }
    engine::Animator* GetAnimator() const;
    engine::Rigidbody* Body() const;
    SawCollector* GetSawCollector() const;
    EnemyVision* Vision() const;

protected:
    void Update() override;

private:
    friend struct EnemyTestAccess;
    void FindTarget();
    void OnSliced();

    engine::Event<IPlayer*> m_Dead;
    bool m_Falling = false;
    engine::Ref<engine::Rigidbody> m_RB;
    engine::Ref<engine::Animator> m_Animator;
    float m_NextChangeTarget = 0;
    bool m_RunTrigger = true;
    std::vector<State> m_States{State::FindSaw, State::Partol, State::Attack};
    std::optional<State> m_State;
};

}  // namespace game
