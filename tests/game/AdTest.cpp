// The ad facade and the reward button against it: everything reports ready, nothing is shown,
// no reward arrives through an ad, and the no-ads switch grants rewards directly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/services/AdSystem.h"
#include "game/services/RewardedAdButton.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

// Writes down the order in which a grant calls its hook and raises its event.
class LoggingAdButton : public engine::ComponentT<LoggingAdButton, RewardedAdButton> {
public:
    // Not owned. It must be set before a reward is granted, since the hook writes through it
    // unchecked; MakeButton points it at the fixture's log.
    std::vector<std::string>* Log = nullptr;

protected:
    void OnRewarded() override { Log->push_back("OnRewarded"); }
};

// The hook and the event of a button write to one log, so a test can compare their order as well
// as their number.
class AdTest : public GameTest {
protected:
    // Dereferences the instance without a check, so each test calls Boot first.
    AdSystem& Ads() { return *AdSystem::Instance(); }
    // A reward button on the canvas with both indicators, started by one frame.
    LoggingAdButton& MakeButton() {
        // Needs a root named Canvas in the booted scene: without one this stays null and the
        // AddChild below would go through a null pointer.
        engine::SceneObject* canvas = nullptr;
        for (auto& r : scene->Roots())
            if (r->Name() == "Canvas") canvas = r.get();
        engine::SceneObject& o = canvas->AddChild("TestRewardButton");
        o.AddComponent<engine::RectTransform>();
        o.AddComponent<engine::Image>();
        o.AddComponent<engine::Button>();
        engine::SceneObject& loading = o.AddChild("Loading");
        engine::SceneObject& ad = o.AddChild("Ad");
        auto& b = o.AddComponent<LoggingAdButton>();
        b.m_Placement = "test_reward";
        // The indicators are assigned before the button's first frame, so that frame can already
        // set them.
        b.m_Loading = &loading;
        b.m_Ad = &ad;
        b.Log = &log;
        b.Rewarded.Subscribe([this] { log.push_back("Rewarded"); });
        return b;
    }
    std::vector<std::string> log;
};

TEST_F(AdTest, ShowRequestsSucceedForAnyPlacementAndShowNothing) {
    Boot();
    int raised = 0;
    // Takes any arguments, so one counter serves events of different signatures.
    auto count = [&raised](auto&&...) { ++raised; };
    AdSystem& ads = Ads();
    ads.RewardedRequested.Subscribe(count);
    ads.RewardedStarted.Subscribe(count);
    ads.RewardedWatched.Subscribe(count);
    ads.InterstitialRequested.Subscribe(count);
    ads.InterstitialStarted.Subscribe(count);
    ads.InterstitialWatched.Subscribe(count);
    ads.BannerWatched.Subscribe(count);
    ads.NoAdsPurchased.Subscribe(count);
    ads.NoAdsChanged.Subscribe(count);
    bool rewarded = false;
    // An empty placement is accepted like a named one.
    for (const std::string placement : {"", "after_level", "level_reward"}) {
        EXPECT_TRUE(ads.IsInterstitialReady());
        EXPECT_TRUE(ads.IsRewardedReady());
        EXPECT_TRUE(ads.ShowInterstitial(placement)) << "'" << placement << "'";
        EXPECT_TRUE(ads.ShowRewarded(placement, [&rewarded] { rewarded = true; })) << "'" << placement << "'";
    }
    // Time for a callback or event that would come some frames after its request.
    Step(120);
    EXPECT_FALSE(rewarded) << "no ad, so no reward callback";
    EXPECT_EQ(raised, 0) << "the facade raises none of its events";
    EXPECT_FALSE(ads.NoAds());
}

TEST_F(AdTest, NoAdsSurvivesASaveRecordRoundTrip) {
    Boot();
    auto record = std::make_shared<AdSystem::SaveData>();
    record->NoAds = true;
    // The flag goes in through a loaded record, as no purchase is made here; writing a record out
    // again must give it back.
    Ads().Deserialize(record);
    EXPECT_TRUE(Ads().NoAds());
    EXPECT_TRUE(Ads().Serialize()->NoAds);
}

TEST_F(AdTest, AClickOnAReadyButtonAsksForAnAdAndGrantsNothing) {
    Boot();
    LoggingAdButton& b = MakeButton();
    Step();
    ASSERT_TRUE(b.IsAdReady());
    b.GetComponent<engine::Button>()->Press();
    Step(30);
    EXPECT_TRUE(log.empty()) << "neither OnRewarded nor Rewarded";
    // Stops the test when nothing was logged, because the next line reads the last entry and an
    // empty log has none.
    ASSERT_EQ(Count("ShowRewarded"), 1);
    EXPECT_EQ(GameLog::Entries().back().Detail, "test_reward");
}

TEST_F(AdTest, WithNoAdsEveryClickGrantsTheRewardAtOnce) {
    Boot();
    auto record = std::make_shared<AdSystem::SaveData>();
    record->NoAds = true;
    // Set before the button exists, so its first frame already sees the switch.
    Ads().Deserialize(record);
    LoggingAdButton& b = MakeButton();
    Step();
    auto* button = b.GetComponent<engine::Button>();
    button->Press();
    // No frame is stepped between the press and this check: the grant happens within the click,
    // the hook first and then the event.
    EXPECT_EQ(log, (std::vector<std::string>{"OnRewarded", "Rewarded"}));
    button->Press();
    // Two entries a click, so 4 after the second; a button that grants only once would stay at 2.
    EXPECT_EQ(log.size(), 4u) << "once per click";
    EXPECT_EQ(Count("ShowRewarded"), 0) << "no ad is asked for";
}

// Indicators from the button's first frame on: loading while not ready, the ad icon while ready
// and ads are on, never both.
TEST_F(AdTest, IndicatorsShowTheReadyStateFromTheFirstFrame) {
    struct Case { bool noAds; bool loading; bool adIcon; };
    // Loading is false in both cases because the facade always reports ready; only the ad icon
    // depends on the switch.
    for (const Case c : {Case{false, false, true}, Case{true, false, false}}) {
        Boot();
        auto record = std::make_shared<AdSystem::SaveData>();
        record->NoAds = c.noAds;
        Ads().Deserialize(record);
        LoggingAdButton& b = MakeButton();
        Step();
        EXPECT_EQ(b.m_Loading->ActiveSelf(), c.loading) << "noAds " << c.noAds << ", first frame";
        EXPECT_EQ(b.m_Ad->ActiveSelf(), c.adIcon) << "noAds " << c.noAds << ", first frame";
        // A few more frames catch an indicator that starts out right and is then changed by a
        // later update.
        Step(3);
        EXPECT_EQ(b.m_Loading->ActiveSelf(), c.loading) << "noAds " << c.noAds << ", later";
        EXPECT_EQ(b.m_Ad->ActiveSelf(), c.adIcon) << "noAds " << c.noAds << ", later";
        EXPECT_TRUE(b.IsAdReady());
        // The scene goes before the next pass boots its own, so the two never exist together.
        scene.reset();
    }
}

TEST_F(AdTest, AHiddenButtonIgnoresClicks) {
    Boot();
    auto record = std::make_shared<AdSystem::SaveData>();
    // With the switch on, a click on a visible button would grant at once, so an empty log can
    // only come from the button being hidden.
    record->NoAds = true;
    Ads().Deserialize(record);
    LoggingAdButton& b = MakeButton();
    Step();
    // Hidden only after its first frame, so the button has started and would otherwise react to
    // the press.
    b.GetSceneObject().SetActive(false);
    b.GetComponent<engine::Button>()->Press();
    Step();
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace game::test
