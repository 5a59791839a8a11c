#pragma once
// AnalyticSystem: the game's analytics events, sent through engine::Analytics (an outbox file
// unless a backend is installed). It runs first of all components (execution order -15000), so
// the launch is reported before anything else is set up.
//
// Events, parameters in the order they are added:
//   "technical"          step_name, first_start                       flushed
//   "level_start"        level_number, level_name, level_count         flushed
//   "level_finish"       level_number, level_name, level_count, result ("win"/"lose"), time   flushed
//   "video_ads_available" / "video_ads_started" / "video_ads_watch"
//                        ad_type, placement, result, connection
//   "rate_us"            rate_result (5 rated, 0 not)
// - Technical steps ("01_appLaunch" at creation, "02_fbInit" when the social layer is ready,
//   "03_levelStart" at the first level start of a run) send the step's first-run marker, the
//   preferences value under the step's name (1 when missing), and then store 0 there.
// - level_number is the current level index + 1: on a win the index has already moved on, so a
//   win reports the level after the one won. "time" is whole seconds since the level started,
//   truncated. level_count is levels started over the life of the save.
// - "connection" is the machine's network reachability when the event is built.
// - A failure anywhere in a handler drops that event silently (a marker not yet written stays as
//   it was, so the step is reported again with it next time); a failure of the analytics layer
//   itself is logged, and the handler goes on.
// - The ad handlers listen to the ad facade's events, which nothing raises while no ad network
//   is connected; the rating and the two SDK-init handlers are prepared and called by nothing.
#include <string>

#include <nlohmann/json.hpp>

#include "game/core/Singleton.h"

namespace game {

class AnalyticSystem : public Singleton<AnalyticSystem> {
public:
    static inline const std::string AppLaunch = "01_appLaunch";
    static inline const std::string FBInit = "02_fbInit";
    static inline const std::string AppMetricaInit = "02_appMetricaInit";
    static inline const std::string LevelStart = "03_levelStart";
    static inline const std::string ApplovinInit = "04_applovinInit";

    int ExecutionOrder() const override { return -15000; }

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Prepared handlers: nothing in the game calls them yet.
    void OnAppMetricaInit();
    void OnApplovinInit();
    void OnRateUs(bool rated);
    void NoAdsPurchased() {}

    // Wired to the ad facade's events of the same names.
    void OnInterstitialRequested(std::string placement, bool success);
    void OnInterstitialStarted(std::string placement);
    void OnInterstitialWatched(std::string placement);
    void OnRewardedRequested(std::string placement, bool success);
    void OnRewardedStarted(std::string placement);
    void OnRewardedWatched(std::string placement, bool success);
    void OnBannerWatched();

protected:
    void OnAwake() override;
    void Start() override;

private:
    using Params = nlohmann::ordered_json;

    int LevelNumber() const;
    std::string LevelID() const;
    int LevelCount() const;

    void SendAppMetricaEvent(const std::string& ID, const Params& dic, bool forceSend);
    void TechnicalStep(const std::string& step);
    void LevelFinish(const char* result);
    void AdEvent(const char* name, const char* adType, const std::string& placement, const char* result);

    void OnAppLaunch();
    void OnFBInit();
    void OnFirstLevelStart();
    void OnLevelStarted();
    void OnLevelPassed();
    void OnLevelFailed();

    bool m_LevelStartCalled = false;
    double m_StartLevelTime = 0;  // game time of the last level start
};

}  // namespace game
