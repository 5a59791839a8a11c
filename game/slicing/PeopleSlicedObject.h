#pragma once
// PeopleSlicedObject: a fighter's body. Its cut face shows the flesh colour picked once on the
// first frame, its halves spin about the body's right axis, and after the Sliced listeners have
// run (they end the fighter) the cut throws a blood burst and a floor stain of that colour.
#include <vector>

#include "game/slicing/Flesh.h"
#include "game/slicing/SlicedObject.h"

namespace game {

class PeopleSlicedObject : public engine::ComponentT<PeopleSlicedObject, SlicedObject> {
public:
    static constexpr float BurstHeight = 0.5f;
    static constexpr float FloorStainHeight = -0.2f;

    // Configured in the template; must not be empty.
    std::vector<Flesh> m_FleshPresets;

    const Flesh& Current() const { return m_Current; }

protected:
    glm::vec3 Torque() const override;
    void Start() override;
    void OnSliced() override;

private:
    Flesh m_Current;
};

}  // namespace game
