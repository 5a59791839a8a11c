// Analytics on the real scene: what is sent when, with which values, and what a failure costs.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Analytics.h"
#include "engine/platform/Network.h"
#include "engine/platform/Social.h"
#include "game/diagnostics/StateDump.h"
#include "game/fighters/Enemy.h"
#include "game/services/AdSystem.h"
#include "game/services/AnalyticSystem.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

using nlohmann::ordered_json;

// Stands in for the analytics layer: keeps what it is told, in order ("flush" for a send-now),
// and can be told to fail.
class RecordingBackend : public engine::AnalyticsBackend {
public:
    // Holds its own copies of the name and parameters, so a record does not depend on the event
    // passed to ReportEvent staying alive.
    struct Call {
        std::string Name;  // "flush" for SendEventsBuffer
        ordered_json Params;
    };
    std::vector<Call> Calls;
    bool FailReports = false, FailFlushes = false;
    // Runs inside the game's own report, so a test can read the state of the game at the very
    // moment an event is sent.
    std::function<void(const engine::AnalyticsEvent&)> OnReport;

    // The hook comes first, so it also sees an event that is then refused. The throw comes before
    // the push, so Calls holds only accepted events.
    void ReportEvent(const engine::AnalyticsEvent& e) override {
        if (OnReport) OnReport(e);
        if (FailReports) throw std::runtime_error("sdk refused " + e.Name);
        Calls.push_back({e.Name, e.Params});
    }
    // A failed flush leaves no entry in Calls, just as a refused report does.
    void SendEventsBuffer() override {
        if (FailFlushes) throw std::runtime_error("sdk cannot send");
        Calls.push_back({"flush", {}});
    }
};

class AnalyticsTest : public GameTest {
protected:
    // The tests keep their backend as a local, which is already destroyed when this runs. The
    // pointer is cleared before the base class tears the scene down, so that nothing reported on
    // the way out reaches a dead object.
    void TearDown() override {
        engine::Analytics::SetBackend(nullptr);
        GameTest::TearDown();
    }
    const std::vector<engine::AnalyticsEvent>& Sent() const { return engine::Analytics::Sent(); }
    // The pointers lead into the vector behind Sent(), so they hold only until the next event is
    // sent or the list is reset. Call this again after each further step rather than keeping the
    // result.
    std::vector<const engine::AnalyticsEvent*> Named(const std::string& name) const {
        std::vector<const engine::AnalyticsEvent*> out;
        for (auto& e : Sent())
            if (e.Name == name) out.push_back(&e);
        return out;
    }
    // Turns each "technical" event into one string, such as "01_appLaunch=1", so that a single
    // comparison checks the steps, their order and their first-start flags.
    std::vector<std::string> Steps() const {
        std::vector<std::string> out;
        for (auto* e : Named("technical")) out.push_back(e->Params["step_name"].get<std::string>() + "=" +
                                                         std::to_string(e->Params["first_start"].get<int>()));
        return out;
    }
    // A tap on the start screen, then the frame on which the level loop sees it.
    void StartLevel() {
        Tap({540, 960});
        Step();
        // A fatal assertion in a helper ends only the helper: the calling test is marked as failed
        // but runs on.
        ASSERT_TRUE(Controller().CanPlayPlayer()) << "the level started";
    }
    // A new run on the same device: the old scene quits (saving the preferences) and a new one loads.
    void Relaunch() {
        // The order matters. Quitting comes first so that the preferences are saved and anything
        // sent on the way out is cleared by the reset; booting comes last because the launch is
        // reported during the load and must land in the emptied list.
        scene->Quit();
        engine::Analytics::Reset();
        engine::Social::Reset();
        Boot();
    }
    // Joins the keys in the order they were inserted, which ordered_json keeps, so a comparison
    // with the result also fixes the order of the parameters. No parameters give an empty string.
    static std::string Keys(const ordered_json& params) {
        std::string k;
        for (auto& [key, v] : params.items()) k += (k.empty() ? "" : ",") + key;
        return k;
    }
};

TEST_F(AnalyticsTest, AFreshRunReportsTheStepsInOrderAndMarksThemDone) {
    Boot();
    ASSERT_EQ(Steps(), (std::vector<std::string>{"01_appLaunch=1"})) << "the launch is reported at load";
    // The default of 1 makes a missing key fail here: only a 0 that was really written passes.
    EXPECT_EQ(engine::Preferences::GetInt(AnalyticSystem::AppLaunch, 1), 0);
    Step();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"01_appLaunch=1", "02_fbInit=1"}))
        << "the social layer answers on a later frame";
    StartLevel();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"01_appLaunch=1", "02_fbInit=1", "03_levelStart=1"}));
    ASSERT_EQ(Sent().back().Name, "level_start") << "the first-start step comes before the level's own event";
    EXPECT_EQ(Keys(Sent().back().Params), "level_number,level_name,level_count");
    EXPECT_EQ(Sent().back().Params,
              (ordered_json{{"level_number", 1}, {"level_name", "Level 1"}, {"level_count", 1}}));

    Relaunch();
    Step();
    StartLevel();
    // The list was emptied by the relaunch, so these three are the second run's alone. Their 0
    // comes from the markers the first run left in the preferences.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"01_appLaunch=0", "02_fbInit=0", "03_levelStart=0"}))
        << "every later run sends 0";
    EXPECT_EQ(Sent().back().Params["level_count"], 2) << "levels started over the life of the save";
}

TEST_F(AnalyticsTest, TheLaunchIsReportedBeforeTheSaveIsRead) {
    Boot();
    StartLevel();
    Relaunch();  // the save now holds one level started
    ASSERT_EQ(Levels().LevelCount, 1);
    RecordingBackend backend;
    // Below zero means no step has been seen yet. The first "technical" event replaces it with a
    // count of 0 or more, so later steps no longer match; if no step were reported, the -1 would
    // stay and fail the check below.
    int levelCountAtLaunch = -1;
    backend.OnReport = [&](const engine::AnalyticsEvent& e) {
        if (e.Name == "technical" && levelCountAtLaunch < 0) levelCountAtLaunch = LevelsSystem::Instance()->LevelCount;
    };
    engine::Analytics::SetBackend(&backend);
    scene->Quit();
    engine::Analytics::Reset();
    // Set once more after the reset, so the backend is surely in place for the launch event that
    // Boot sends.
    engine::Analytics::SetBackend(&backend);
    Boot();
    EXPECT_EQ(levelCountAtLaunch, 0) << "analytics runs first, before the save service restores the counters";
    EXPECT_EQ(Levels().LevelCount, 1);
}

TEST_F(AnalyticsTest, AFinishNamesTheNextLevelOnAWinAndThePlayedOneOnALoss) {
    struct Case {
        const char* result;
        int number;
        const char* name;
    };
    for (const Case c : {Case{"win", 2, "Level 2"}, Case{"lose", 1, "Level 1"}}) {
        SCOPED_TRACE(c.result);
        // Drops the previous case's events, so that exactly one finish is expected in each round.
        engine::Analytics::Reset();
        Boot();
        StartLevel();
        if (std::string(c.result) == "win") Controller().WinLevel();
        else Controller().LoseLevel();
        auto finish = Named("level_finish");
        ASSERT_EQ(finish.size(), 1u);
        EXPECT_EQ(Keys(finish[0]->Params), "level_number,level_name,level_count,result,time");
        EXPECT_EQ(finish[0]->Params["level_number"], c.number);
        EXPECT_EQ(finish[0]->Params["level_name"], c.name);
        EXPECT_EQ(finish[0]->Params["result"], c.result);
        // Both rounds expect 1, so each has to begin with no level started in its save.
        EXPECT_EQ(finish[0]->Params["level_count"], 1) << "a finish does not count a level";
        // The outbox's writer lets go of the directory before it goes (it could still be
        // writing there, and the removal then failed now and then).
        ForgetSaves();
    }
}

TEST_F(AnalyticsTest, TimeIsWholeSecondsSinceTheStartCutTowardZero) {
    struct Case {
        int frames;  // of 1/60 s between the start and the loss
        int seconds;
    };
    Boot();
    // 59 frames are 0.98 s and 3594 frames are 59.9 s. Rounding to the nearest second would give 1
    // and 60, so these two cases tell cutting from rounding, while 60 frames give exactly 1.
    for (const Case c : {Case{59, 0}, Case{60, 1}, Case{3594, 59}}) {
        SCOPED_TRACE(c.frames);
        StartLevel();
        // The bots sit out the wait so nothing but the test ends the level.
        std::vector<Enemy*> bots;
        scene->FindObjectsOfType<Enemy>(bots);
        for (auto* b : bots) b->GetSceneObject().SetActive(false);
        Step(c.frames);
        Controller().LoseLevel();
        ASSERT_FALSE(Named("level_finish").empty());
        // All cases share one scene and one event list, so the newest finish is the one that
        // belongs to this case.
        EXPECT_EQ(Named("level_finish").back()->Params["time"], c.seconds);
        Controller().Restart();
        Step();
    }
}

TEST_F(AnalyticsTest, ThreeStartsInOneRunSendTheFirstStartStepOnce) {
    Boot();
    for (int i = 0; i < 3; ++i) {
        StartLevel();
        Controller().LoseLevel();
        Controller().Restart();
        Step();
    }
    EXPECT_EQ(Steps(), (std::vector<std::string>{"01_appLaunch=1", "02_fbInit=1", "03_levelStart=1"}));
    auto starts = Named("level_start");
    ASSERT_EQ(starts.size(), 3u);
    // The count goes up 1, 2, 3 although every level was lost: it follows starts, not wins.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(starts[i]->Params["level_count"], i + 1);
    EXPECT_EQ(Named("level_finish").size(), 3u);
}

TEST_F(AnalyticsTest, ReturningFromTheBackgroundActivatesAndInitialisesOnlyWhilePending) {
    // Already initialised: an activation, no second initialisation.
    Boot();
    Step();
    ASSERT_TRUE(engine::Social::IsInitialized());
    EXPECT_EQ(engine::Social::Activations(), 1);
    scene->Pause(true);
    scene->Pause(false);
    Step(3);
    EXPECT_EQ(engine::Social::Activations(), 2);
    EXPECT_EQ(engine::Social::InitRequests(), 1);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"01_appLaunch=1", "02_fbInit=1"}));

    // Still pending: asked again, and each answer reports the step.
    scene->Quit();
    engine::Analytics::Reset();
    engine::Social::Reset();
    // Has to follow the reset and precede Boot, which makes the first request. With five frames to
    // an answer, that request is still open after the single step below, when the game returns
    // from the background.
    engine::Social::SetInitFrames(5);
    Boot();
    Step();
    scene->Pause(true);
    scene->Pause(false);
    EXPECT_EQ(engine::Social::PendingInits(), 2);
    Step(10);
    // Ten frames are enough for both requests to be answered, and each answer sends the step. The
    // flags are 0 because the first half of this test already stored the markers.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"01_appLaunch=0", "02_fbInit=0", "02_fbInit=0"}));
    EXPECT_EQ(engine::Social::Activations(), 2) << "one per completed initialisation";
}

TEST_F(AnalyticsTest, LevelAndStepEventsAreFlushedAdEventsAreNot) {
    RecordingBackend backend;
    // Installed before Boot, otherwise the launch step and its flush would be absent from the
    // record.
    engine::Analytics::SetBackend(&backend);
    Boot();
    Step();
    StartLevel();
    Controller().WinLevel();
    auto* ads = AdSystem::Instance();
    // The flag says whether an ad was at hand: true becomes "success" and false "not_available" in
    // the table below. For a watched rewarded ad it chooses between "watched" and "canceled".
    ads->InterstitialRequested.Raise("after_level", true);
    ads->RewardedRequested.Raise("shop", false);
    ads->InterstitialStarted.Raise("after_level");
    ads->RewardedStarted.Raise("shop");
    ads->InterstitialWatched.Raise("after_level");
    ads->RewardedWatched.Raise("shop", true);
    ads->RewardedWatched.Raise("shop", false);
    ads->BannerWatched.Raise();
    // Adds no row to the table: the banner's event is followed directly by the first rating.
    ads->NoAdsPurchased.Raise();
    AnalyticSystem::Instance()->OnRateUs(true);
    AnalyticSystem::Instance()->OnRateUs(false);

    // Read from the machine instead of being fixed, so the expected values fit with or without a
    // connection.
    const bool net = engine::Network::IsReachable();
    auto ad = [net](const char* type, const char* placement, const char* result) {
        return ordered_json{{"ad_type", type}, {"placement", placement}, {"result", result}, {"connection", net}};
    };
    // The finish has a time of 0 because the win follows the start with no frame between. No flush
    // follows the ad and rating rows, and the size check below would catch an extra one.
    std::vector<std::pair<std::string, ordered_json>> expected = {
        {"technical", {{"step_name", "01_appLaunch"}, {"first_start", 1}}},
        {"flush", {}},
        {"technical", {{"step_name", "02_fbInit"}, {"first_start", 1}}},
        {"flush", {}},
        {"technical", {{"step_name", "03_levelStart"}, {"first_start", 1}}},
        {"flush", {}},
        {"level_start", {{"level_number", 1}, {"level_name", "Level 1"}, {"level_count", 1}}},
        {"flush", {}},
        {"level_finish",
         {{"level_number", 2}, {"level_name", "Level 2"}, {"level_count", 1}, {"result", "win"}, {"time", 0}}},
        {"flush", {}},
        {"video_ads_available", ad("interstitial", "after_level", "success")},
        {"video_ads_available", ad("rewarded", "shop", "not_available")},
        {"video_ads_started", ad("interstitial", "after_level", "start")},
        {"video_ads_started", ad("rewarded", "shop", "start")},
        {"video_ads_watch", ad("interstitial", "after_level", "watched")},
        {"video_ads_watch", ad("rewarded", "shop", "watched")},
        {"video_ads_watch", ad("rewarded", "shop", "canceled")},
        {"video_ads_watch", ad("banner", "main_scene", "watched")},
        {"rate_us", {{"rate_result", 5}}},
        {"rate_us", {{"rate_result", 0}}},
    };
    ASSERT_EQ(backend.Calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(backend.Calls[i].Name, expected[i].first);
        if (expected[i].first == "flush") continue;
        // Compared as text, so a changed order of the keys fails as well as a changed value.
        EXPECT_EQ(backend.Calls[i].Params.dump(), expected[i].second.dump()) << "values and their order";
    }
}

TEST_F(AnalyticsTest, AFailingSdkIsLoggedAndTheGameGoesOn) {
    RecordingBackend backend;
    backend.FailReports = true;
    engine::Analytics::SetBackend(&backend);
    engine::Log::Captured().clear();
    Boot();
    Step();
    StartLevel();
    int logged = 0;
    // Counts the launch, social and level-start steps. The refused "level_start" event is logged
    // under its own name and does not match, so the total is 3 and not 4.
    for (auto& l : engine::Log::Captured()) logged += l.find("Analytics: technical: sdk refused technical") != std::string::npos;
    EXPECT_EQ(logged, 3) << "each failed report is logged";
    // A refused event never enters the list of sent ones.
    EXPECT_TRUE(Sent().empty());
    // The handler goes on after a failed send: the markers are written all the same.
    EXPECT_EQ(engine::Preferences::GetInt(AnalyticSystem::AppLaunch, 1), 0);
    EXPECT_EQ(engine::Preferences::GetInt(AnalyticSystem::LevelStart, 1), 0);

    // A failing send-now after a good report: the event is kept, the failure logged.
    backend.FailReports = false;
    backend.FailFlushes = true;
    engine::Log::Captured().clear();
    Controller().LoseLevel();
    ASSERT_EQ(Named("level_finish").size(), 1u);
    bool flushLogged = false;
    for (auto& l : engine::Log::Captured()) flushLogged |= l.find("Analytics: level_finish: sdk cannot send") != std::string::npos;
    EXPECT_TRUE(flushLogged);
    Controller().Restart();
    Step();
    StartLevel();
    // The first start was refused and so was never listed; the one found here is the start after
    // the restart, sent although its flush fails too.
    EXPECT_EQ(Named("level_start").size(), 1u) << "still reporting";
}

TEST_F(AnalyticsTest, TheDumpListsTheEventsSentWithTheirParameters) {
    Boot();
    Step();
    StartLevel();
    const ordered_json a = StateDump::Build()["analytics"];
    // Fatal, because the loop below indexes both lists with the same number.
    ASSERT_EQ(a["events"].size(), Sent().size());
    for (size_t i = 0; i < Sent().size(); ++i) {
        EXPECT_EQ(a["events"][i]["name"], Sent()[i].Name);
        EXPECT_EQ(a["events"][i]["params"].dump(), Sent()[i].Params.dump());
    }
    EXPECT_EQ(a["events"].back()["name"], "level_start");
    EXPECT_EQ(a["connection"], engine::Network::IsReachable());
    EXPECT_EQ(a["social"]["initialized"], true);
    EXPECT_EQ(a["dropped"], 0);
}

}  // namespace
}  // namespace game::test
