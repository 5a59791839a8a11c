#pragma once
// ArenaColorController: gives the arena a random matching pair of centre and edge materials.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/Renderers.h"
#include "game/core/Singleton.h"

namespace game {

class ArenaColorController : public Singleton<ArenaColorController> {
public:
    // Configured in the scene; edge entry i matches centre entry i.
    std::vector<engine::MaterialPtr> m_Centers;
    std::vector<engine::MaterialPtr> m_Edges;
    engine::Ref<engine::MeshRenderer> m_Center;
    engine::Ref<engine::MeshRenderer> m_Edge;

    void SetupArena();
};

}  // namespace game
