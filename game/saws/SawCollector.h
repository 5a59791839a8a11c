#pragma once
// SawCollector: every fighter's saws. It picks up the saws its fighter touches, keeps one loaded
// in the weapon slot in front of the fighter and stacks the rest in the pack on its back (0.35
// apart, first at the bottom), throws the loaded one on request and reloads from the top of the
// pack. The fighter decides when to throw; the collector decides what is thrown.
//
// Invariant: the pack holds saws only while one is loaded (a new saw is loaded when the slot is
// empty and packed otherwise; a throw reloads at once). m_MySaws holds every saw taken and not
// yet back from its flight, so a saw is never taken twice, yet can be taken again once a spawn
// point puts it out anew. For the player it also shows the saw hint once, at the first pickup.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace game {

class IPlayer;
class Saw;

class SawCollector : public engine::ComponentT<SawCollector> {
public:
    static constexpr float PackSpacing = 0.35f;
    static constexpr float PackTweenTime = 0.15f;

    // Configured on the template; the weapon slot sits right under the fighter's root.
    engine::Ref<engine::Transform> m_SawPack;
    engine::Ref<engine::Transform> m_Weapon;

    // The loaded saw, or none.
    game::Saw* Saw() const;
    // Packed saws plus the loaded one.
    int Count() const;
    // The loaded saw's local x scale; 1 with nothing loaded.
    float SawScale() const;
    const std::vector<engine::Ref<game::Saw>>& SawsInPack() const { return m_SawsInPack; }
    bool Owns(const game::Saw* saw) const;
    engine::SceneObject* SawTutorial() const { return m_SawTutorial.Get(); }

    void FireSaw();
    void Hide();
    void SetSawTutorial(engine::SceneObject* sawTutorial) { m_SawTutorial = sawTutorial; }

    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void LoadWeapon(game::Saw& saw);
    void AddInPack(game::Saw& saw);
    void OnSawDestroyed(game::Saw* saw);
    void HideTutorial();

    engine::Ref<game::Saw> m_Saw;
    engine::Ref<IPlayer> m_Owner;
    engine::Ref<engine::SceneObject> m_SawTutorial;
    bool m_SawTutorialTriggered = true;
    bool m_TutorialSubscribed = false;
    std::vector<engine::Ref<game::Saw>> m_SawsInPack;
    std::vector<engine::Ref<game::Saw>> m_MySaws;  // a set: each saw at most once
};

}  // namespace game
