#include "game/fighters/CameraFollower.h"

#include "game/fighters/Grower.h"

namespace game {

Grower* CameraFollower::Target() const { return m_Player.Get(); }

void CameraFollower::Init(Grower* player, glm::vec3 startOffset) {
    m_Player = player;
    m_StartOffset = startOffset;
}

}  // namespace game
