#pragma once
// ActivityWatch: a diagnostic for long automated runs. While the player may play it counts the
// frames in which no fighter moved, and keeps the longest such stretch; a level's start or end
// counts as activity. The dump's "activity" section reports it,
// so a run that freezes (everyone stuck, no level ending) can be told from one that plays on.
#include <glm/glm.hpp>

#include <vector>

#include "engine/core/Component.h"

namespace game {

class ActivityWatch final : public engine::ComponentT<ActivityWatch> {
public:
    long long LongestStill() const { return m_LongestStill; }
    long long Still() const { return m_Still; }

protected:
    void LateUpdate() override;

private:
    std::vector<glm::vec3> m_Last;
    bool m_Playing = false, m_Player = false, m_Bots = false;
    long long m_Still = 0, m_LongestStill = 0;
};

}  // namespace game
