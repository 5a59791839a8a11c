/*
 * Turns game, advertising and rating events into analytics reports. Handlers build a parameter
 * object inside DropOnFailure and pass it to SendAppMetricaEvent, which reports it and, for
 * technical steps and level events, flushes the buffer at once. Ad and rating events ask for no
 * flush; a later forced event, a pause or a quit does that. Level start and finish share
 * m_StartLevelTime, so a finish is timed from the latest start.
 */
#include "game/services/AnalyticSystem.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Network.h"
#include "engine/platform/Preferences.h"
#include "game/core/GameController.h"
#include "game/core/LevelsSystem.h"
#include "game/services/AdSystem.h"
#include "game/services/FacebookManager.h"

namespace game {

namespace {
// Every handler runs its whole body under this: an event that cannot be built or sent is
// dropped without a word, and the game goes on.
template <class F>
void DropOnFailure(F&& body) {
    // The body runs at once, and exceptions of any type stop here, so none travels back into the
    // code that raised the event.
    try {
        body();
    } catch (...) {
    }
}
}  // namespace

void AnalyticSystem::OnAwake() {
    OnAppLaunch();
    if (auto* fb = FacebookManager::Instance()) fb->Initialized.Subscribe(this, &AnalyticSystem::OnFBInit);
    // Subscribed here and not in Start, so a level that starts between the two calls still counts
    // as the first.
    if (auto* gc = GameController::Instance()) gc->LevelStarted.Subscribe(this, &AnalyticSystem::OnFirstLevelStart);
}

void AnalyticSystem::Start() {
    // A service that is absent at this point is skipped, and its events go unreported for the life
    // of this object, since nothing here subscribes later.
    if (auto* gc = GameController::Instance()) {
        gc->LevelStarted.Subscribe(this, &AnalyticSystem::OnLevelStarted);
        gc->LevelPassed.Subscribe(this, &AnalyticSystem::OnLevelPassed);
        gc->LevelFailed.Subscribe(this, &AnalyticSystem::OnLevelFailed);
    }
    if (auto* ads = AdSystem::Instance()) {
        ads->InterstitialRequested.Subscribe(this, &AnalyticSystem::OnInterstitialRequested);
        ads->InterstitialStarted.Subscribe(this, &AnalyticSystem::OnInterstitialStarted);
        ads->InterstitialWatched.Subscribe(this, &AnalyticSystem::OnInterstitialWatched);
        ads->RewardedRequested.Subscribe(this, &AnalyticSystem::OnRewardedRequested);
        ads->RewardedStarted.Subscribe(this, &AnalyticSystem::OnRewardedStarted);
        ads->RewardedWatched.Subscribe(this, &AnalyticSystem::OnRewardedWatched);
        ads->BannerWatched.Subscribe(this, &AnalyticSystem::OnBannerWatched);
        ads->NoAdsPurchased.Subscribe(this, &AnalyticSystem::NoAdsPurchased);
    }
}

// Going to the background may be the last thing the process does on a phone, and a quit is:
// make what was reported durable.
void AnalyticSystem::OnApplicationPause(bool paused) {
    if (!paused) return;
    DropOnFailure([&] { engine::Analytics::SendEventsBuffer(); });
}

void AnalyticSystem::OnApplicationQuit() { DropOnFailure([&] { engine::Analytics::SendEventsBuffer(); }); }

namespace {
// A scene without the level service is a configuration fault; here it only costs the event.
const LevelsSystem& Levels() {
    const LevelsSystem* levels = LevelsSystem::Instance();
    // The three getters below pass this exception on, so a caller outside DropOnFailure has to be
    // ready for it.
    if (!levels) throw std::runtime_error("no LevelsSystem");
    return *levels;
}
}  // namespace

// The index counts from 0 and reports count from 1: index 0 gives number 1 and the name "Level 1".
int AnalyticSystem::LevelNumber() const { return Levels().CurrentLevelIndex + 1; }
std::string AnalyticSystem::LevelID() const { return "Level " + std::to_string(LevelNumber()); }
int AnalyticSystem::LevelCount() const { return Levels().LevelCount; }

// Failures are logged with the event's name and not rethrown, so callers carry on as if the report
// had gone out. If ReportEvent throws, the flush is skipped.
void AnalyticSystem::SendAppMetricaEvent(const std::string& ID, const Params& dic, bool forceSend) {
    try {
        engine::Analytics::ReportEvent(ID, dic);
        if (forceSend) engine::Analytics::SendEventsBuffer();
    } catch (const std::exception& e) {
        engine::Log::Error("Analytics: ", ID, ": ", e.what());
    } catch (...) {
        engine::Log::Error("Analytics: ", ID, ": unknown failure");
    }
}

// The step name is also the preference key. A missing key reads as 1, so the first report carries
// first_start 1 and later ones 0. Renaming a step makes a new key, and it counts as a first start
// again.
void AnalyticSystem::TechnicalStep(const std::string& step) {
    Params dic = Params::object();
    dic["step_name"] = step;
    dic["first_start"] = engine::Preferences::GetInt(step, 1);
    SendAppMetricaEvent("technical", dic, true);
    // Written after the value has been read for the report. It is reached even when reporting
    // failed, because SendAppMetricaEvent keeps its exceptions to itself.
    engine::Preferences::SetInt(step, 0);
}

void AnalyticSystem::OnAppLaunch() { DropOnFailure([&] { TechnicalStep(AppLaunch); }); }
void AnalyticSystem::OnFBInit() { DropOnFailure([&] { TechnicalStep(FBInit); }); }
void AnalyticSystem::OnAppMetricaInit() { DropOnFailure([&] { TechnicalStep(AppMetricaInit); }); }
void AnalyticSystem::OnApplovinInit() { DropOnFailure([&] { TechnicalStep(ApplovinInit); }); }

void AnalyticSystem::OnFirstLevelStart() {
    // The subscription stays in place, so this flag is what limits the step to one report per run
    // of this object. It is set last: if the step throws, the next level start tries again.
    if (m_LevelStartCalled) return;
    DropOnFailure([&] { TechnicalStep(LevelStart); m_LevelStartCalled = true; });
}

void AnalyticSystem::OnLevelStarted() {
    DropOnFailure([&] {
        // Taken before anything that can throw, so the finish event has a valid start time even if
        // this report is dropped.
        m_StartLevelTime = engine::Time::Now();
        Params dic = Params::object();
        dic["level_number"] = LevelNumber();
        dic["level_name"] = LevelID();
        dic["level_count"] = LevelCount();
        SendAppMetricaEvent("level_start", dic, true);
    });
}

void AnalyticSystem::LevelFinish(const char* result) {
    Params dic = Params::object();
    // The level is looked up when the result arrives, so the report names whatever
    // CurrentLevelIndex holds at that moment.
    dic["level_number"] = LevelNumber();
    dic["level_name"] = LevelID();
    dic["level_count"] = LevelCount();
    dic["result"] = result;
    // Whole seconds with the fraction cut off: a start at 12.5 and an end at 75.25 give 62.75,
    // reported as 62.
    dic["time"] = static_cast<int>(std::trunc(engine::Time::Now() - m_StartLevelTime));
    SendAppMetricaEvent("level_finish", dic, true);
}

void AnalyticSystem::OnLevelPassed() { DropOnFailure([&] { LevelFinish("win"); }); }
void AnalyticSystem::OnLevelFailed() { DropOnFailure([&] { LevelFinish("lose"); }); }

void AnalyticSystem::AdEvent(const char* name, const char* adType, const std::string& placement, const char* result) {
    Params dic = Params::object();
    dic["ad_type"] = adType;
    dic["placement"] = placement;
    dic["result"] = result;
    // Reachability is sampled when the event is reported, so the started and watched events of one
    // ad can differ.
    dic["connection"] = engine::Network::IsReachable();
    SendAppMetricaEvent(name, dic, false);
}

void AnalyticSystem::OnInterstitialRequested(std::string placement, bool success) {
    // A request is reported as availability: the flag tells whether an ad could be had, not
    // whether it was shown.
    DropOnFailure([&] { AdEvent("video_ads_available", "interstitial", placement, success ? "success" : "not_available"); });
}
void AnalyticSystem::OnInterstitialStarted(std::string placement) {
    DropOnFailure([&] { AdEvent("video_ads_started", "interstitial", placement, "start"); });
}
void AnalyticSystem::OnInterstitialWatched(std::string placement) {
    // The interstitial event carries no success flag, so its result is fixed, while a rewarded ad
    // can also end as "canceled".
    DropOnFailure([&] { AdEvent("video_ads_watch", "interstitial", placement, "watched"); });
}
void AnalyticSystem::OnRewardedRequested(std::string placement, bool success) {
    DropOnFailure([&] { AdEvent("video_ads_available", "rewarded", placement, success ? "success" : "not_available"); });
}
void AnalyticSystem::OnRewardedStarted(std::string placement) {
    DropOnFailure([&] { AdEvent("video_ads_started", "rewarded", placement, "start"); });
}
void AnalyticSystem::OnRewardedWatched(std::string placement, bool success) {
    DropOnFailure([&] { AdEvent("video_ads_watch", "rewarded", placement, success ? "watched" : "canceled"); });
}
void AnalyticSystem::OnBannerWatched() {
    // The banner event brings no placement with it, so a fixed one fills the field.
    DropOnFailure([&] { AdEvent("video_ads_watch", "banner", "main_scene", "watched"); });
}

void AnalyticSystem::OnRateUs(bool rated) {
    DropOnFailure([&] {
        Params dic = Params::object();
        // Only the two ends of the scale are sent: 5 for a player who rated, 0 for one who did
        // not.
        dic["rate_result"] = rated ? 5 : 0;
        SendAppMetricaEvent("rate_us", dic, false);
    });
}

}  // namespace game
