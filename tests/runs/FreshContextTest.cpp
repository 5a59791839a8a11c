// One reset puts every owner of run state back as a fresh program has it: each owner is dirtied
// through its own calls, as a played run leaves it, and after the front ends' reset each reads as
// new. The objects still alive at the reset keep their slots.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "content/BotContent.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Social.h"
#include "engine/systems/DefaultSystems.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "game/core/GameLog.h"
#include "game/diagnostics/RunReset.h"
#include "game/diagnostics/StateDump.h"
#include "game/services/Vibrator.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// Fills each owner of process-wide state with leftovers, calls game::ResetRun once, and then
// checks them one by one. A table pairs a step that dirties an owner with one that expects it
// fresh; both passes walk the table in the same order. The checks share the state left by that
// single reset, so each sees what the checks before it did, and those that build scenes and run
// frames come last. A second test covers the opposite case, where an object lives through the
// reset and references to it and to a dead one must stay right.
struct Thing : Object {};

struct CountingAnalytics : AnalyticsBackend {
    int Reports = 0;
    void ReportEvent(const AnalyticsEvent&) override { ++Reports; }
    void SendEventsBuffer() override {}
};
// Reports no support, unlike the recorder expected after the reset, so the answer of
// Haptics::IsSupported tells which of the two is in use.
struct CountingHaptics : HapticsBackend {
    int Impacts = 0;
    bool Supported() override { return false; }
    void Impact(HapticImpact) override { ++Impacts; }
};
// Kept outside the fixture, so a listener that outlived a test would still have a valid counter to
// raise. Only differences are compared, never the total.
int g_Changes = 0;

class FreshContextTest : public ::testing::Test {
protected:
    // The reset comes first because earlier tests in this process may have left state behind. The
    // process id in the directory name keeps test programs running side by side apart, and the
    // removal clears what an earlier process with the same id may have left.
    void SetUp() override {
        game::ResetRun();
        Log::SetQuiet(true);
        dir = fs::temp_directory_path() / ("buzzcut-fresh-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // The scene goes before the reset, so its objects are not alive during it. The reset also has
    // to precede the end of the fixture, since the analytics and haptics backends handed out by
    // pointer are its members.
    void TearDown() override {
        scene.reset();
        game::ResetRun();
        fs::remove_all(dir);
    }
    Scene& NewScene() {
        // Assignment alone would build the new scene while the old one still existed. The
        // reference returned is good until the next call or scene.reset(), and the caller adds its
        // objects before calling Load.
        scene.reset();  // one scene at a time
        scene = std::make_unique<Scene>();
        DefaultSystems(*scene);
        return *scene;
    }
    // Runs whole frames of 1/60 s, rounded to the nearest count: 0.5 s gives 30 frames and 1 s
    // gives 60. A scene must exist.
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) scene->Frame(1.0f / 60);
    }
    fs::path dir;
    std::unique_ptr<Scene> scene;
    CountingAnalytics analytics;
    CountingHaptics haptics;
};

// Steps that build a scene drop it again before they return, because the reset and the checks that
// follow expect none. Name labels the failures of both passes.
struct Owner {
    const char* Name;
    std::function<void()> Dirty;        // as a played run leaves it
    std::function<void()> ExpectFresh;  // after the reset, with no scene
};

TEST_F(FreshContextTest, EveryOwnerOfRunStateReadsAsNewAfterTheReset) {
    // Worked out with the standard generator itself, so the check does not depend on Random to say
    // what its own first value is. It holds only while no earlier check draws a number.
    const uint64_t firstBits = std::mt19937_64(Random::DefaultSeed)();
    const Owner owners[] = {
        {"input",
         [] {
             Input::SetScreenSize({300, 400});
             // No step lifts this finger or releases the key below.
             Input::FingerDown(3, {10, 20});
             Input::KeyDown(Key::W);
             Input::PressBack();
             Input::SetPadStick({0.5f, 0});
             Input::SetNavigating(true);
         },
         [] {
             EXPECT_EQ(Input::ScreenSize(), glm::vec2(1080, 1920));
             EXPECT_EQ(Input::TouchCount(), 0);
             EXPECT_FALSE(Input::GetKey(Key::W));
             EXPECT_FALSE(Input::BackPressed());
             EXPECT_EQ(Input::PadStick(), glm::vec2(0));
             EXPECT_FALSE(Input::Navigating());
             EXPECT_TRUE(Input::NavMoves().empty());
             EXPECT_EQ(Input::LastDevice(), InputDevice::Touch);
         }},
        {"time",
         [this] {
             NewScene().Load();
             Seconds(0.5f);
             scene.reset();
         },
         [] {
             EXPECT_EQ(Time::Now(), 0);
             EXPECT_EQ(Time::FrameCount(), -1);
         }},
        {"random", [] { Random::Seed(99); (void)Random::Bits(); }, [&] { EXPECT_EQ(Random::Bits(), firstBits); }},
        {"log",
         [] {
             Log::Warning("noise");
             Log::ErrorOnce("once", "said once a run");
         },
         [] {
             EXPECT_TRUE(Log::Captured().empty());
             Log::SetQuiet(true);
             // Same key and text as before the reset: were the key still remembered, nothing would
             // be captured and the size would be 0.
             Log::ErrorOnce("once", "said once a run");
             EXPECT_EQ(Log::Captured().size(), 1u) << "a once-a-run error is said again in a new run";
         }},
        {"application",
         [] {
             Application::Quit();
             Application::SetHeadless(false);
             Application::SetTargetFrameRate(30);
         },
         [] {
             EXPECT_FALSE(Application::QuitRequested());
             EXPECT_TRUE(Application::IsHeadless());
             EXPECT_EQ(Application::TargetFrameRate(), -1);
         }},
        {"files",
         [this] {
             Files::SetApplicationName("buzzcut-fresh");
             Files::SetDataDirectory(dir.string());
             Files::SetChangeListener([] { ++g_Changes; });
         },
         [] {
             EXPECT_EQ(Files::DataDirectory(), "") << "unnamed and not set: no data directory";
             const int before = g_Changes;
             Files::NotifyChanged();
             EXPECT_EQ(g_Changes, before) << "the old run's listener is gone";
         }},
        {"preferences",
         [this] {
             Files::SetDataDirectory(dir.string());
             Preferences::SetInt("Leftover", 5);  // in memory only, never saved
         },
         [this] {
             Files::SetDataDirectory(dir.string());
             EXPECT_EQ(Preferences::GetInt("Leftover", -1), -1);
             EXPECT_EQ(Preferences::KeptAsidePath(), "");
             Files::SetDataDirectory("");
         }},
        {"haptics",
         [this] {
             Haptics::SetActive(false);
             Haptics::SetRecorderSupported(false);
             (void)Haptics::IsSupported();
             Haptics::SetBackend(&haptics);
         },
         [this] {
             EXPECT_TRUE(Haptics::Active());
             // Read before IsSupported is called below, while no check has asked yet.
             EXPECT_EQ(Haptics::SupportQueries(), 0);
             EXPECT_TRUE(Haptics::IsSupported()) << "the recorder again, supported";
             Haptics::Impact(HapticImpact::Light);
             EXPECT_EQ(Haptics::Recorded(), std::vector<HapticImpact>{HapticImpact::Light});
             // Counts from the start of the test, so it also shows that the Vibrator step, which
             // ran with this backend set and haptics inactive, sent nothing to it.
             EXPECT_EQ(haptics.Impacts, 0) << "the old run's backend is gone";
         }},
        {"analytics",
         [this] {
             Analytics::SetBackend(&analytics);
             Analytics::ReportEvent("leftover", nlohmann::ordered_json::object());
         },
         [] {
             EXPECT_TRUE(Analytics::Sent().empty());
             EXPECT_EQ(Analytics::DroppedEvents(), 0u);
         }},
        {"social",
         [] {
             Social::SetInitFrames(7);
             Social::Init([] {});
             Social::ActivateApp();
         },
         [] {
             EXPECT_FALSE(Social::IsInitialized());
             EXPECT_EQ(Social::Activations(), 0);
             EXPECT_EQ(Social::InitRequests(), 0);
             EXPECT_EQ(Social::InitFrames(), 1);
         }},
        {"ui",
         [] {
             SafeArea::SetInsets({10, 20, 30, 40});
             UiLayoutVersion::Bump();
         },
         [] {
             EXPECT_EQ(SafeArea::Insets(), glm::vec4(0));
             EXPECT_EQ(UiLayoutVersion::Value(), 1u);
         }},
        {"game log and dump",
         [] {
             // Recorded before keeping is switched off, so that there is an entry for the reset to
             // forget.
             game::GameLog::Record("LevelStarted");
             game::GameLog::SetKeeping(false);
             game::StateDump::Register("leftover", [] { return nlohmann::ordered_json(1); });
         },
         [] {
             EXPECT_TRUE(game::GameLog::Entries().empty());
             EXPECT_TRUE(game::GameLog::Keeping());
             EXPECT_FALSE(game::StateDump::Build().contains("leftover"));
         }},
        {"bot count", [] { content::Bots::SetCount(9); }, [] { EXPECT_EQ(content::Bots::Count(), content::Bots::DefaultCount); }},
        // With a scene of its own from here on (time and the scene graph are checked above).
        {"scene graph: slots, re-parentings, tweens",
         [this] {
             Scene& s = NewScene();
             SceneObject& a = s.CreateObject("a");
             SceneObject& b = s.CreateObject("b");
             b.GetTransform().SetParent(&a.GetTransform());
             s.Load();
             (void)Tween::Move(a.GetTransform(), {1, 0, 0}, 1);
             (void)Tween::Move(b.GetTransform(), {1, 0, 0}, 1);
             scene.reset();
         },
         [this] {
             {
                 // Scoped so that it is gone before the scene below is built. Slot 1 is free only
                 // because nothing was alive at the reset and no earlier check creates an object.
                 Thing t;
                 EXPECT_EQ(t.SlotIndex(), 1u) << "a fresh slot table: the first object takes the first slot";
                 EXPECT_EQ(t.Generation(), 1u);
             }
             EXPECT_EQ(Transform::HierarchyVersion(), 1u);
             Scene& s = NewScene();
             SceneObject& a = s.CreateObject("a");
             s.Load();
             // The dirty step started two tweens, so a counter that ran on would give a higher id.
             EXPECT_EQ(Tween::Move(a.GetTransform(), {1, 0, 0}, 1).Id(), 1u) << "tween ids start again";
             scene.reset();
         }},
        // Dirtied by the service's run (its slot filled, support asked, an impact at 1 s); after
        // the reset the service is looked for anew, support asked again and the first impact
        // after 0.2 s felt.
        {"services and vibration",
         [this] {
             Scene& s = NewScene();
             s.CreateObject("Vibrator").AddComponent<game::Vibrator>();
             s.Load();
             // A failure here leaves this closure only; the scene then goes with the next NewScene
             // or TearDown.
             ASSERT_NE(game::Vibrator::Instance(), nullptr);
             Seconds(1);
             game::Vibrator::Instance()->Vibrate(false);
             scene.reset();
         },
         [this] {
             // The same build order with no service: a stale slot would find whatever now sits
             // where the old service was.
             Scene& s = NewScene();
             s.CreateObject("Vibrator").AddChild("child").AddChild("grandchild");
             s.Load();
             EXPECT_EQ(game::Vibrator::Instance(), nullptr);
             scene.reset();

             Scene& s2 = NewScene();
             s2.CreateObject("Vibrator").AddComponent<game::Vibrator>();
             s2.Load();
             // Half a second is past the 0.2 s wait but short of the old impact at 1 s. Had that
             // time been kept, the new impact would seem to come 0.5 s before it and be held back.
             Seconds(0.5f);
             // Compared as a difference, since the haptics check has already asked for support
             // after the reset.
             const int queries = Haptics::SupportQueries();
             game::Vibrator::Instance()->Vibrate(true);
             EXPECT_EQ(Haptics::SupportQueries(), queries + 1) << "support is asked again in a new run";
             // The record still holds the Light impact from the haptics check, so only the last
             // entry is compared, and the list is not empty even if this impact is missing.
             EXPECT_EQ(Haptics::Recorded().back(), HapticImpact::Heavy);
             scene.reset();
         }},
    };
    // All owners are dirty together before the one reset, so a leftover of one cannot be hidden by
    // a reset made for another.
    for (const Owner& o : owners) {
        SCOPED_TRACE(o.Name);
        o.Dirty();
    }
    game::ResetRun();
    for (const Owner& o : owners) {
        SCOPED_TRACE(o.Name);
        o.ExpectFresh();
    }
}

TEST_F(FreshContextTest, AnObjectAliveAtTheResetKeepsItsSlotAndDeadOnesStayDead) {
    auto dead = std::make_unique<Thing>();
    const Ref<Thing> gone(dead.get());
    dead.reset();
    Thing alive;
    const Ref<Thing> kept(&alive);
    const uint32_t slot = alive.SlotIndex();

    game::ResetRun();
    EXPECT_EQ(kept.Get(), &alive);
    EXPECT_EQ(alive.SlotIndex(), slot);
    EXPECT_FALSE(gone) << "the slot of an object gone before the reset is not dealt again as its own";
    // A newcomer may be given the dead object's slot. If its generation then matched the old one,
    // `gone` would come alive pointing at `next`, so it is checked again with `next` in place.
    Thing next;
    EXPECT_FALSE(gone);
    // The living object's slot must count as taken after the reset, or two objects would share it.
    EXPECT_NE(next.SlotIndex(), alive.SlotIndex());
}

}  // namespace
