#pragma once
// CameraFollower: the scene camera's follower. Each set-up hands it the new player's Grower and
// the camera's starting offset from the spawn point.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class Grower;

class CameraFollower : public engine::ComponentT<CameraFollower> {
public:
    void Init(Grower* player, glm::vec3 startOffset);
    Grower* Target() const;
    glm::vec3 StartOffset() const { return m_StartOffset; }

private:
    engine::Ref<Grower> m_Player;
    glm::vec3 m_StartOffset{0};
};

}  // namespace game
