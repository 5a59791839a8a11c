#pragma once
// Accessories: small closed static meshes worn on the fighter's head (caps, helmets, ears,
// horns...). Each is modelled in the Head bone's space at the bind pose (origin at the head
// bone's rest position, the fighter's axes), so parenting it to the head bone at identity puts
// it in place, and it follows every head turn of every clip. Two sub-meshes: main and accent.
#include "engine/assets/Mesh.h"

namespace content {

enum class Accessory : int { Cap = 0, Helmet, CatEars, BunnyEars, HairBun, Mohawk, Horns, Halo, Antennae };
inline constexpr int kAccessoryCount = 9;
const char* AccessoryName(Accessory a);
engine::Mesh MakeAccessoryMesh(Accessory a);

}  // namespace content
