#pragma once
// Skins: the looks a fighter can wear. A skin is one material per FighterSlot plus any head
// accessories, so every skin shares the one fighter mesh, skeleton and clips. Three sets:
//  - PlayerSkins: the nine shop skins, in shop index order (0 is the starter look);
//  - BotSimpleSkins: plain colour variants, for early levels;
//  - BotFullSkins: dressed-up variants with accessories, for later levels.
#include "content/art/Accessories.h"
#include "content/art/ArtTypes.h"
#include "content/art/Fighter.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace content {

struct AccessoryDesc {
    Accessory Kind = Accessory::Cap;
    std::string Bone = "Head";               // parented here, at identity
    std::shared_ptr<const engine::Mesh> Mesh;  // shared by every skin wearing this kind
    std::vector<MaterialDesc> Materials;     // one per sub-mesh
};

struct SkinDesc {
    std::string Name;
    std::array<MaterialDesc, kFighterSlotCount> Materials;  // by FighterSlot
    std::vector<AccessoryDesc> Accessories;
};

inline constexpr int kPlayerSkinCount = 9;

std::vector<SkinDesc> PlayerSkins();
std::vector<SkinDesc> BotSimpleSkins();
std::vector<SkinDesc> BotFullSkins();

}  // namespace content
