#pragma once
// Crown: the leader's golden crown, five points with balls on their tips and a gem under each.
// Origin at the centre of its base, about 0.32 across and 0.24 tall; the fighter template
// floats it over the head (FighterMounts::Crown).
#include "content/art/ArtTypes.h"
#include "engine/assets/Mesh.h"

#include <vector>

namespace content {

enum class CrownSlot : int { Gold = 0, Gems };
engine::Mesh MakeCrownMesh();
std::vector<MaterialDesc> CrownMaterials();  // by CrownSlot

}  // namespace content
