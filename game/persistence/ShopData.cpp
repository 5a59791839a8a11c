#include "game/persistence/ShopData.h"

#include "engine/core/Log.h"

namespace game {

ShopData::ShopData(const ShopData& o)
    : Singleton<ShopData>(o),
      ISaveable(o),
      SkinIcons(o.SkinIcons),
      m_PurchasedSkins(std::make_shared<SkinList>(*o.m_PurchasedSkins)),
      m_PlayerSkin(o.m_PlayerSkin) {}

std::shared_ptr<ISaveData> ShopData::Serialize() {
    auto d = std::make_shared<SaveData>();
    d->PurchasedSkins = m_PurchasedSkins;  // the service's own list, not a copy
    d->PlayerSkin = m_PlayerSkin;
    return d;
}

void ShopData::Deserialize(std::shared_ptr<ISaveData> saveData) {
    auto d = OwnRecord<SaveData>(saveData, "ShopData");
    if (!d) return;
    // Adopted as it is; a record without a list would leave every reader with nothing to read.
    m_PurchasedSkins = d->PurchasedSkins ? d->PurchasedSkins : std::make_shared<SkinList>(SkinList{0});
    m_PlayerSkin = d->PlayerSkin;
}

}  // namespace game
