#pragma once
// AdSystem: the one door the screens knock on for ads. No ad network stands behind it: both kinds
// of ad always report ready, a show request succeeds at once without showing anything (a
// rewarded ad's callback never runs, so no reward is granted that way), and none of the
// lifecycle events is ever raised. The events exist so listeners such as analytics can be
// wired the day a network is connected.
//
// Show requests are written to the game log ("ShowInterstitial" / "ShowRewarded" with the
// placement), so runs and tests can see which requests the screens made.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "game/core/Singleton.h"
#include "game/core/ISaveable.h"

namespace game {

class AdSystem : public Singleton<AdSystem> {
public:
    struct SaveData : ISaveData {
        bool NoAds = false;
    };

    engine::Event<std::string, bool> RewardedRequested;   // placement, success
    engine::Event<std::string> RewardedStarted;           // placement
    engine::Event<std::string, bool> RewardedWatched;     // placement, success
    engine::Event<std::string, bool> InterstitialRequested;
    engine::Event<std::string> InterstitialStarted;
    engine::Event<std::string> InterstitialWatched;
    engine::Event<> BannerWatched;
    engine::Event<> NoAdsPurchased;
    engine::Event<> NoAdsChanged;

    bool IsRewardedReady() const { return true; }
    bool IsInterstitialReady() const { return true; }
    bool NoAds() const { return m_NoAds; }

    // Both return true for any placement, the empty one included, and show nothing.
    bool ShowInterstitial(const std::string& placement);
    bool ShowRewarded(const std::string& placement, std::function<void()> apllyReward);

    // The facade is not one of the saved services: nothing calls these, so NoAds stays false
    // for a whole run unless a caller restores it on purpose.
    std::shared_ptr<SaveData> Serialize() const;
    void Deserialize(const std::shared_ptr<ISaveData>& saveData);

    int m_InterstitialPeriod = 60;  // configured; no operation reads it while no network is connected

private:
    bool m_NoAds = false;
};

}  // namespace game
