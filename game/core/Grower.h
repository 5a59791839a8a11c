#pragma once
// Grower: a fighter's level and size. Every kill by one of its saws raises the level; the
// fighter's root scales to its start size plus a quarter per level (a quick tween, then a small
// punch), so the size depends on the level alone, never on how it was reached.
// Growed is raised at once, before the tween has run: readers of Level see the new value.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace game {

class IPlayer;

class Grower : public engine::ComponentT<Grower> {
public:
    static constexpr float ScalePerLevel = 0.25f;
    static constexpr float GrowDuration = 0.25f;
    static constexpr float PunchAmount = 0.2f;
    static constexpr float PunchDuration = 0.1f;

    engine::Event<IPlayer*> Growed;

    int Level() const { return m_Level; }
    // toLevel -1 means one level up. Called by a saw after its cut.
    void Grow(int toLevel);
    float StartScale() const { return m_StartScale; }

protected:
    void Start() override;

private:
    float m_StartScale = 1;
    int m_Level = 0;
    engine::Ref<IPlayer> m_Player;
    engine::TweenHandle m_ScaleTween, m_PunchTween;
};

}  // namespace game
