/*
 * Guards spending against the balance and copies the balance to and from its save record.
 */
#include "game/persistence/CoinsSystem.h"

#include "engine/core/Log.h"

namespace game {

bool CoinsSystem::TryToSpend(int count) {
    // From 50 coins, spending 50 succeeds and leaves 0; 51 is refused.
    if (count < 0 || m_Coins < count) return false;
    if (count != 0) m_Coins -= count;
    CoinsSpent.Raise();
    return true;
}

std::shared_ptr<ISaveData> CoinsSystem::Serialize() {
    auto d = std::make_shared<SaveData>();
    d->Coins = m_Coins;
    return d;
}

void CoinsSystem::Deserialize(std::shared_ptr<ISaveData> saveData) {
    auto d = OwnRecord<SaveData>(saveData, "CoinsSystem");
    // Without a usable record the current balance stays.
    if (!d) return;
    m_Coins = d->Coins;
}

}  // namespace game
