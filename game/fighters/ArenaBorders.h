#pragma once
// ArenaBorders: the trigger volume along the arena's edge. A fighter that crosses it loses
// control, drops under gravity and half a second later is cut in two at waist height, the same
// cut a saw makes. Only "Slice"-tagged fighters count: props, saws, halves and anything else
// passing through are ignored, and a fighter already falling is not taken twice.
//
// The delayed cut runs on the border, which lasts as long as the scene, so it outlives the
// fighter's own components; it re-checks that the fighter and its body still exist (a new level
// set-up in between clears them) and cuts again a body a saw has cut meanwhile.
#include <glm/glm.hpp>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"

namespace engine { class Collider; }

namespace game {

class IPlayer;

class ArenaBorders : public engine::ComponentT<ArenaBorders> {
public:
    static constexpr float FallDelay = 0.5f;
    static constexpr float CutHeight = 0.75f;  // above the fighter's position

    void OnTriggerEnter(engine::Collider& other) override;

    // Fighters fallen and not yet reached by their cut (names, in fall order).
    std::vector<std::string> PendingCuts() const;
    int Falls() const { return m_Falls; }

private:
    engine::Sequence Slice(engine::Ref<IPlayer> fighter);

    struct Pending {
        engine::Ref<IPlayer> Fighter;
        std::string Name;
    };
    std::vector<Pending> m_Pending;
    int m_Falls = 0;
};

}  // namespace game
