#pragma once
// SlicedObject: anything a saw can cut in two. The cut itself arrives with the slicing work;
// props carry it now so that the props spawner can scatter them.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace game {

class SlicedObject : public engine::ComponentT<SlicedObject> {
public:
    engine::Event<> Sliced;
};

}  // namespace game
