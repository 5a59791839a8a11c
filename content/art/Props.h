#pragma once
// Props: the sliceable clutter scattered over the arena. Each is a closed static mesh standing
// on y = 0, 0.6 to 1.5 units tall, with one or two sub-meshes and a material per sub-mesh.
#include "content/art/ArtTypes.h"
#include "engine/assets/Mesh.h"

#include <string>
#include <vector>

namespace content {

struct PropDesc {
    std::string Name;
    engine::Mesh Mesh;
    std::vector<MaterialDesc> Materials;  // one per sub-mesh
};

PropDesc MakeBarrel();
PropDesc MakeCrate();
PropDesc MakeTrafficCone();
PropDesc MakeCactus();
PropDesc MakeVase();
// All of the above.
std::vector<PropDesc> MakeProps();

}  // namespace content
