#pragma once
// ShopData: the wardrobe. Which skins the player owns (in the order they were obtained), which one
// the player wears, and the icon of every skin for the shop's cells.
//
// The owned-skins list is one shared object: Serialize hands the save system the service's own
// list, and Deserialize adopts the record's list itself, so both sides see later changes. The
// shop keeps the invariants (0 is owned, no duplicates, indices below SkinCount, the worn skin is
// owned); this service does not check them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"
#include "game/core/Singleton.h"
#include "game/core/ISaveable.h"

namespace game {

class ShopData : public Singleton<ShopData>, public ISaveable {
public:
    using SkinList = std::vector<int32_t>;
    static constexpr int SkinCount = 9;  // skins 0 to 8, one per shop cell

    struct SaveData : ISaveData {
        std::shared_ptr<SkinList> PurchasedSkins = std::make_shared<SkinList>(SkinList{0});
        int32_t PlayerSkin = 0;
    };

    // Configured in the scene: the icon of each skin, by skin index (cell i shows entry i).
    std::vector<engine::SpritePtr> SkinIcons;

    ShopData() = default;
    // A clone gets a list of its own; only the save records share a service's list.
    ShopData(const ShopData& o);

    SkinList& PurchasedSkins() const { return *m_PurchasedSkins; }
    int PlayerSkin() const { return m_PlayerSkin; }
    void PlayerSkin(int skin) { m_PlayerSkin = skin; }

    std::shared_ptr<ISaveData> Serialize() override;
    void Deserialize(std::shared_ptr<ISaveData> saveData) override;

private:
    std::shared_ptr<SkinList> m_PurchasedSkins = std::make_shared<SkinList>(SkinList{0});
    int32_t m_PlayerSkin = 0;
};

}  // namespace game
