#include "game/services/AdSystem.h"

#include "game/core/GameLog.h"

namespace game {

bool AdSystem::ShowInterstitial(const std::string& placement) {
    GameLog::Record("ShowInterstitial", placement);
    return true;
}

bool AdSystem::ShowRewarded(const std::string& placement, std::function<void()> apllyReward) {
    // The reward callback belongs to a network that would call it after the ad; there is none.
    (void)apllyReward;
    GameLog::Record("ShowRewarded", placement);
    return true;
}

std::shared_ptr<AdSystem::SaveData> AdSystem::Serialize() const {
    auto data = std::make_shared<SaveData>();
    data->NoAds = m_NoAds;
    return data;
}

void AdSystem::Deserialize(const std::shared_ptr<ISaveData>& saveData) {
    if (auto* data = dynamic_cast<const SaveData*>(saveData.get())) m_NoAds = data->NoAds;
}

}  // namespace game
