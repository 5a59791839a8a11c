#include "game/fighters/CameraFollower.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "game/core/GameController.h"
#include "game/core/Grower.h"
#include "game/saws/SawCollector.h"

namespace game {

Grower* CameraFollower::Target() const { return m_Grower.Get(); }

glm::vec3 CameraFollower::Offset() const {
    return {m_StartOffset.x, m_StartOffset.y + m_OffsetY, m_StartOffset.z - BackPerHeight * m_OffsetY};
}

float CameraFollower::TargetY() const {
    Grower* g = m_Grower.Get();
    SawCollector* c = m_SawCollector.Get();
    float sawScale = c ? c->SawScale() : 1.0f;
    return m_StartOffset.y + static_cast<float>(g ? g->Level() : 0) + (sawScale - 1) * 0.5f;
}

void CameraFollower::Init(Grower* player, glm::vec3 startOffset) {
    // Every set-up calls this; removing first keeps exactly one subscription.
    GameController& gc = *GameController::Instance();
    gc.LevelPassed.Unsubscribe(this, &CameraFollower::OnLevelPassed);
    gc.LevelPassed.Subscribe(this, &CameraFollower::OnLevelPassed);

    m_FloorY = player ? player->GetTransform().Position().y : 0.0f;  // he starts on the floor
    m_Grower = player;
    m_SawCollector = player ? player->GetComponent<SawCollector>() : nullptr;
    m_StartOffset = startOffset;
    GetTransform().SetLocalEulerAngles({Tilt, 0, 0});
    m_OffsetY = 0;
    m_Stop = false;
}

void CameraFollower::LateUpdate() {
    if (m_Stop) return;
    Grower* g = m_Grower.Get();
    if (!g) return;  // the followed fighter was destroyed and no new one was handed over
    engine::Transform& t = GetTransform();
    // Never below the arena's floor: a fighter falling off the edge drops out of the picture
    // instead of being followed down into the sky.
    glm::vec3 at = g->GetTransform().Position();
    at.y = std::max(at.y, m_FloorY);
    t.SetPosition(at + Offset());

    // The new extra height is used by next frame's placement.
    float height = t.Position().y;
    float target = TargetY();
    float dt = engine::Time::DeltaTime();
    if (target - height > HeightDeadBand + HeightTolerance) m_OffsetY += HeightRate * dt;
    else if (height - target > HeightDeadBand + HeightTolerance) m_OffsetY -= HeightRate * dt;
}

void CameraFollower::OnLevelPassed() {
    m_Stop = true;
    engine::Transform& t = GetTransform();
    glm::vec3 p = t.Position();
    // Undoing the growth offset lands the close-up at the same place whatever the player grew to.
    glm::vec3 end{p.x, p.y - CloseUpDown - m_OffsetY, p.z + CloseUpForward + BackPerHeight * m_OffsetY};
    engine::Tween::Move(t, end, CloseUpDuration);
    engine::Tween::Rotate(t, glm::vec3(CloseUpTilt, 0, 0), CloseUpDuration, engine::RotateMode::Fast);
}

}  // namespace game
