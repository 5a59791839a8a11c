#pragma once
// CoinsSystem: the coin balance. Wins add to it directly through Coins(int) (no event); the shop
// spends through TryToSpend, which raises CoinsSpent on success so the coin labels refresh.
// The balance is a saved value: the save system replaces the scene's starting balance at start-up.
#include <cstdint>
#include <climits>
#include <memory>

#include "engine/core/Event.h"
#include "game/core/Singleton.h"
#include "game/core/ISaveable.h"

namespace game {

class CoinsSystem : public Singleton<CoinsSystem>, public ISaveable {
public:
    struct SaveData : ISaveData {
        int32_t Coins = 0;
    };
    // A balance is never negative; a saved one below 0 is clamped on load, and additions stop at
    // the type's top instead of wrapping.
    static constexpr int32_t MaxCoins = INT32_MAX;

    engine::Event<> CoinsSpent;  // after every successful TryToSpend, also of 0 coins

    int Coins() const { return m_Coins; }
    void Coins(int value) { m_Coins = value; }  // no event, no check
    // False, with nothing changed and nothing raised, for a negative amount or one above the
    // balance.
    bool TryToSpend(int count);

    std::shared_ptr<ISaveData> Serialize() override;
    void Deserialize(std::shared_ptr<ISaveData> saveData) override;

private:
    // The scene's starting balance for a first start; set by content through Coins(int).
    int32_t m_Coins = 0;
};

}  // namespace game
