#include "game/core/Grower.h"

#include "engine/tween/Tween.h"
#include "game/core/GameLog.h"
#include "game/core/IPlayer.h"

namespace game {

void Grower::Start() {
    m_StartScale = GetTransform().LocalScale().x;
    m_Player = GetComponent<IPlayer>();
}

void Grower::Grow(int toLevel) {
    if (toLevel == -1) toLevel = m_Level + 1;
    m_Level = toLevel;
    // A growth that overtakes the previous one's tween or punch stops them where they stand:
    // otherwise the older punch, which ends on the scale it started from, could land after the
    // newer tween and leave the fighter at an in-between size for good.
    m_ScaleTween.Kill();
    m_PunchTween.Kill();
    engine::Transform& t = GetTransform();
    engine::Ref<Grower> self(this);
    m_ScaleTween = engine::Tween::Scale(t, m_StartScale + ScalePerLevel * static_cast<float>(toLevel), GrowDuration)
                       .OnComplete([self] {
                           if (Grower* g = self.Get())
                               g->m_PunchTween = engine::Tween::PunchScale(g->GetTransform(), glm::vec3(PunchAmount),
                                                                           PunchDuration, 10, 1);
                       });
    GameLog::Record("Growed", GetSceneObject().Name() + " " + std::to_string(m_Level));
    Growed.Raise(m_Player.Get());
}

}  // namespace game
