#pragma once
// Saw: the spinning blade, the game's only weapon. One pooled saw lives through these roles:
//
//   role     entered by                       parent            colliders          owner
//   idle     SawPool.Push                     the pool          as left            as left
//   pickup   activation at a spawn point      spawn point       pickup on, box off none
//   packed   a collector packs it             fighter's pack    both off           none
//   loaded   a collector loads it (SetOwner)  weapon slot       both off           the fighter
//   thrown   Fire                             level root        box on             the fighter
//
// A thrown saw flies straight along its own forward axis for 3 s (15 units/s for the player's,
// 10 for a bot's), cutting every "Slice" object it touches except its thrower, then goes back to
// the pool and raises Destroyed. A loaded saw whose fighter has moved grows up to m_MaxSize, so a
// saw carried around is thrown bigger. The spin animation turns a child blade, never the root,
// whose forward axis is the flight direction.
#include <limits>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {
class Animator;
class BoxCollider;
class SphereCollider;
}  // namespace engine

namespace game {

class IPlayer;

class Saw : public engine::ComponentT<Saw> {
public:
    enum class Role { Idle, Pickup, Packed, Loaded, Thrown };
    static constexpr float FlightTime = 3;
    static constexpr float PlayerSpeed = 15;
    static constexpr float BotSpeed = 10;

    engine::Event<> Collected;
    engine::Event<Saw*> Destroyed;

    // Configured on the template.
    float m_MaxSize = 3;
    float m_StartRadius = 0;
    float m_StartScale = 1;
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<engine::SphereCollider> m_CollectCollider;
    engine::Ref<engine::BoxCollider> m_BoxCollider;
    engine::Ref<engine::SceneObject> m_Trail;

    float StartRadius() const { return m_StartRadius; }
    float StartScale() const { return m_StartScale; }
    engine::Animator* Animator() const;
    bool CanCollect() const;

    void InvokeCollected();
    void SetMoved(bool moved) { m_Moved = moved; }
    void SetOwner(IPlayer* owner);
    void Fire();

    IPlayer* Owner() const;
    bool Fired() const { return m_Fired; }
    bool Moved() const { return m_Moved; }
    float Speed() const { return m_Speed; }
    double TimeToDestroy() const { return m_TimeToDestroy; }
    Role CurrentRole() const;
    static const char* RoleName(Role r);

    void OnCollisionEnter(const engine::Collision& collision) override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    float RealSize() const;
    void TryGrow(std::optional<int> lvl, bool killed);

    engine::Ref<IPlayer> m_Owner;
    bool m_Fired = false;
    bool m_Moved = false;
    float m_Speed = 0;
    double m_TimeToDestroy = std::numeric_limits<double>::infinity();
};

}  // namespace game
