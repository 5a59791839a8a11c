#pragma once
// Player: turns the stick into the person's fighter's movement and throws, and reports its
// death. It sits on the player character beside the saw collector, grower, cuttable body and
// skin switcher it works with; the level set-up clones the character and calls Init at once.
//
// Control runs only while the controller lets the player play and the fighter is not falling.
// Movement has two states, idle and running; "Idle" and "Run" are played only on the
// transitions, and any push of the stick runs at the full speed of 5 units a second. A throw is
// armed by any touch during play and fires on the first play frame with no finger down.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/core/IPlayer.h"

namespace engine {
class Animator;
class Collider;
class Rigidbody;
}  // namespace engine

namespace game {

class Joystick;
class SawCollector;
class Skins;

class Player : public engine::ComponentT<Player>, public IPlayer {
public:
    static constexpr float Speed = 5;
    static constexpr float FallPitch = 80;    // degrees forward the model tips once off the arena
    static constexpr float FallTumble = 0.45f;  // seconds to tip over, about the fall before the cut

    // Configured on the template.
    engine::Ref<SawCollector> m_SawCollector;
    engine::Ref<Grower> m_Grower;
    engine::Ref<SlicedObject> m_Sliced;
    engine::Ref<engine::SceneObject> m_Circle;
    engine::Ref<engine::Collider> m_Collider;
    engine::Ref<Skins> m_Skins;
    engine::Ref<engine::SceneObject> m_Crown;

    // The skin index is not read: the player always wears the shop's chosen skin.
    void Init(engine::Ref<Joystick> joystick, int skinIndex, engine::Ref<engine::SceneObject> sawTutorial);
    // Shows the chosen skin and rebinds animation and the body's mesh to it.
    void UpdateSkin();

    engine::Event<IPlayer*>& Dead() override { return m_Dead; }
    engine::SceneObject* Crown() const override { return m_Crown.Get(); }
    Grower* GetGrower() const override;
    bool IsPlayer() const override { return true; }
    SlicedObject* Sliced() const override;
    bool Falling() const override { return m_Falling; }
    void SetFalling(bool falling) override { m_Falling = falling; }

    Joystick* GetJoystick() const;
    SawCollector* GetSawCollector() const;
    engine::Animator* GetAnimator() const;
    engine::Rigidbody* Body() const;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void FireStep();
    void MoveStep();
    void OnSliced();
    void OnLevelPassed();

    engine::Event<IPlayer*> m_Dead;
    bool m_Falling = false;
    bool m_FallShown = false;  // the fall's look (the tumble, the ring gone) has been started
    void ShowFall();
    engine::Ref<Joystick> m_Joystick;
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<engine::Rigidbody> m_RB;
    bool m_WasInput = false;
    bool m_CanFire = false;
    bool m_Subscribed = false;
};

}  // namespace game
