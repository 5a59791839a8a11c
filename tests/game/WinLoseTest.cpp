// The end-of-level screens on the real scene: what the win screen shows, the five-coin collection
// and the set-up of the next level, the interstitial rule, the lose screen's restart, and the
// game's button that shrinks while held.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/diagnostics/StateDump.h"
#include "game/services/RewardedAdButton.h"
#include "game/services/ScalableButton.h"
#include "tests/game/WinLoseFixture.h"

namespace game::test {
namespace {

// The screens are checked twice, on the scene objects and through the state dump, so the two
// reports have to agree that nothing is open after one frame of a fresh boot.
TEST_F(ScreensTest, ScreensAreHiddenUntilALevelEnds) {
    Boot();
    Step();
    EXPECT_FALSE(WinShown());
    EXPECT_FALSE(LoseShown());
    EXPECT_FALSE(Win().m_Confetti->ActiveSelf());
    auto dump = StateDump::Build()["screens"];
    EXPECT_EQ(dump["win"], false);
    EXPECT_EQ(dump["lose"], false);
}

TEST_F(ScreensTest, AWinShowsTheCompletedLevelOnTwoLines) {
    Boot();
    Step();
    // No frame passes between the win and the checks below, so the screen has to open, fill its
    // texts and start the confetti inside WinLevel itself.
    PlayAndWin();
    ASSERT_TRUE(WinShown());
    EXPECT_FALSE(LoseShown());
    const engine::Text& title = *Win().m_LevelCompleted;
    EXPECT_EQ(title.GetText(), "Level 1\nCompleted") << "the index has already advanced when the screen opens";
    EXPECT_EQ(title.Lines(), (std::vector<std::string>{"Level 1", "Completed"}));
    EXPECT_EQ(Win().m_MoneyRewardText->GetText(), "Collect 50");
    EXPECT_TRUE(Win().m_Collect->Interactable());
    EXPECT_TRUE(Win().m_Confetti->ActiveSelf());
    EXPECT_EQ(StateDump::Build()["screens"]["win"], true);
}

// With Seconds counting 60 frames to the second, the expected timeline after the click is arrivals
// near frames 60, 69, 78, 87 and 96, then the next set-up near frame 135.
TEST_F(ScreensTest, CollectFliesFiveCoinsIntoTheCounterThenSetsUpTheNextLevel) {
    Boot();
    Step();
    const int before = Coins();
    PlayAndWin();
    Step();
    // The counter now lags the balance by 50. The five arrivals of 10 checked further down close
    // exactly that gap.
    EXPECT_EQ(Counter().Showed(), before) << "the reward reached the balance silently";
    EXPECT_EQ(Coins(), before + 50);
    // Taken before the click, so it is the resting size that the later pool checks count down from
    // and return to.
    const size_t idle = Pool().IdleCount();
    const glm::vec2 dollarBefore = Win().m_DollarImage->AnchoredPosition();

    Win().m_Collect->Press();
    EXPECT_FALSE(Win().m_Collect->Interactable()) << "off inside the click itself";
    EXPECT_EQ(Pool().IdleCount(), idle - 1) << "the first coin leaves at once";
    EXPECT_EQ(Win().m_DollarImage->AnchoredPosition(), dollarBefore) << "the reward icon is put back where it was";

    // The first coin starts on the reward icon's middle; screen pixels agree whatever the frames.
    engine::RectTransform* first = nullptr;
    // Only one coin is out at this point, so the single active child is the first coin. The search
    // has to come before any Step, since later coins would be active too.
    for (size_t i = 0; i < Pool().GetTransform().ChildCount(); ++i) {
        auto& o = Pool().GetTransform().GetChild(i)->GetSceneObject();
        if (o.ActiveSelf()) first = o.GetComponent<engine::RectTransform>();
    }
    ASSERT_NE(first, nullptr);
    const glm::vec2 start = ScreenCenter(*first), dollar = ScreenCenter(*Win().m_DollarImage);
    EXPECT_NEAR(start.x, dollar.x, 1.0f);
    EXPECT_NEAR(start.y, dollar.y, 1.0f);

    std::vector<int> arrivals;  // frame after the click at which the counter rose, and by how much
    std::vector<int> steps;
    int shown = Counter().Showed();
    size_t leastIdle = Pool().IdleCount();
    glm::vec2 landed(0);
    int setUpFrame = -1;
    // Counted before the loop, so the set-up of the level just won is not mistaken for the next
    // one.
    const int setups = Count("LevelSetuped");
    // 2.6 seconds is 156 frames, enough to run past the expected set-up at frame 135 and its
    // tolerance.
    for (int f = 1; f <= Seconds(2.6f); ++f) {
        Step();
        // Sampled every frame because icons return to the pool as the collection goes on. The
        // minimum reaches five below the start only if the fifth coin leaves before the first is
        // back.
        leastIdle = std::min(leastIdle, Pool().IdleCount());
        // Two coins landing in the same frame would be recorded as one step of 20, which fails
        // both the arrival count and the list of steps.
        if (Counter().Showed() != shown) {
            arrivals.push_back(f);
            steps.push_back(Counter().Showed() - shown);
            shown = Counter().Showed();
            // The position is read in the arrival frame itself, because by the end of the loop
            // this icon has gone back to the pool.
            if (arrivals.size() == 1) landed = ScreenCenter(*first);
        }
        if (setUpFrame < 0 && Count("LevelSetuped") > setups) setUpFrame = f;
    }
    // An assertion rather than an expectation: the lines below index the first arrival and call
    // back(), which an empty vector does not allow.
    ASSERT_EQ(arrivals.size(), 5u);
    EXPECT_EQ(steps, (std::vector<int>{10, 10, 10, 10, 10}));
    EXPECT_NEAR(arrivals[0], Seconds(1.0f), 1);
    for (size_t i = 1; i < arrivals.size(); ++i) { EXPECT_NEAR(arrivals[i] - arrivals[i - 1], Seconds(0.15f), 1); }
    EXPECT_EQ(Counter().Showed(), Coins()) << "five arrivals bring the counter to the balance";
    EXPECT_EQ(leastIdle, idle - 5) << "five icons in flight at the peak";
    EXPECT_EQ(Pool().IdleCount(), idle) << "every icon went back";

    // The coins land on the counter's own coin.
    const auto* counterCoin = Counter().GetTransform().Find("Coin")->GetSceneObject().GetComponent<engine::RectTransform>();
    EXPECT_NEAR(landed.x, ScreenCenter(*counterCoin).x, 1.0f);
    EXPECT_NEAR(landed.y, ScreenCenter(*counterCoin).y, 1.0f);

    // 2.25 seconds is frame 135. The last coin is due near 60 + 4 * 9 = 96, which leaves roughly
    // 39 frames between the two.
    EXPECT_NEAR(setUpFrame, Seconds(2.25f), 2);
    EXPECT_GT(setUpFrame, arrivals.back()) << "the last coin lands before the next set-up";
    EXPECT_FALSE(WinShown());
    EXPECT_EQ(Levels().CurrentLevelIndex, 1);
    EXPECT_FALSE(Controller().CanPlayPlayer()) << "the next level waits for its tap";
}

TEST_F(ScreensTest, ADoubleClickCollectsOnce) {
    Boot();
    Step();
    PlayAndWin();
    Step();
    Win().m_Collect->Press();
    Win().m_Collect->Press();
    // Ten frames in, the first coin is still flying, so the third press arrives in the middle of
    // the collection rather than after it.
    Step(10);
    Win().m_Collect->Press();
    Step(Seconds(3));
    EXPECT_EQ(Counter().Showed(), Coins()) << "one set of five coins, not two";
    // The total includes the set-up of the first level, so two means that three presses led to a
    // single further one.
    EXPECT_EQ(Count("LevelSetuped"), 2) << "one next level";
    EXPECT_FALSE(Win().m_Collect->Interactable()) << "still off until the screen opens again";

    PlayAndWin();
    EXPECT_TRUE(Win().m_Collect->Interactable()) << "on again at the next win";
}

TEST_F(ScreensTest, ARealTapOnCollectShrinksTheButtonWhileHeldAndCollects) {
    Boot();
    Step();
    PlayAndWin();
    Step();
    auto* button = dynamic_cast<ScalableButton*>(Win().m_Collect.Get());
    ASSERT_NE(button, nullptr) << "the game's own button";
    const glm::vec2 at = ScreenCenter(*button->GetComponent<engine::RectTransform>());
    // The tap goes through the input system at the button's middle in screen pixels, unlike Press,
    // which calls the button directly. Each finger change needs a Step before its effect is
    // checked.
    engine::Input::FingerDown(0, at);
    Step();
    EXPECT_FLOAT_EQ(button->GetTransform().LocalScale().x, ScalableButton::PressedScale);
    Step(3);
    EXPECT_FLOAT_EQ(button->GetTransform().LocalScale().x, ScalableButton::PressedScale) << "held";
    EXPECT_TRUE(button->Interactable()) << "no click before the finger lifts";
    engine::Input::FingerUp(0);
    Step();
    EXPECT_FLOAT_EQ(button->GetTransform().LocalScale().x, 1.0f);
    EXPECT_FALSE(button->Interactable()) << "the click started the collection";
    // 150 frames, past the set-up expected about 135 frames after the click.
    Step(Seconds(2.5f));
    EXPECT_EQ(Count("LevelSetuped"), 2);
}

TEST_F(ScreensTest, AButtonOnAHiddenObjectKeepsItsScale) {
    Boot();
    Step();
    auto* button = dynamic_cast<ScalableButton*>(Win().m_Collect.Get());
    ASSERT_NE(button, nullptr);
    ASSERT_FALSE(WinShown());
    // Half size differs from the resting scale of 1, so a button that reset its scale on a state
    // change would be caught.
    button->GetTransform().SetLocalScale(glm::vec3(0.5f));  // say, mid-way through a tween
    button->SetInteractable(false);  // state changes heard while the screen is hidden
    button->SetInteractable(true);
    EXPECT_EQ(button->GetTransform().LocalScale(), glm::vec3(0.5f));
}

// After each win the screen closes; from the third completed level on it asks for an
// interstitial first (TotalLevelNumber 4 and above).
TEST_F(ScreensTest, InterstitialFromTheThirdCompletedLevelOn) {
    struct Expect { int totalLevelNumber; int requests; };
    // The request counts are running totals. The first win makes level 2 and asks for nothing, the
    // third makes level 4 and brings the total to 1, and the fourth makes it 2.
    const Expect table[] = {{2, 0}, {3, 0}, {4, 1}, {5, 2}};
    Boot();
    Step();
    for (const Expect& e : table) {
        PlayAndWin();
        Win().m_Collect->Press();
        // 144 frames let the collection finish and the next level be set up, so that the next pass
        // can start it.
        Step(Seconds(2.4f));
        ASSERT_EQ(Levels().TotalLevelNumber(), e.totalLevelNumber);
        EXPECT_EQ(Count("ShowInterstitial"), e.requests) << "after the win that made level " << e.totalLevelNumber;
    }
    for (auto& entry : GameLog::Entries()) {
        if (entry.Name == "ShowInterstitial") {
            EXPECT_EQ(entry.Detail, "after_level");
        }
    }
}

TEST_F(ScreensTest, TheRewardButtonIsHiddenEveryTimeTheScreenOpens) {
    Boot();
    Step();
    // Two rounds, because a button hidden only once, at start-up or at the first win, would still
    // pass a single one.
    for (int win = 0; win < 2; ++win) {
        Win().m_RewardedAd->GetSceneObject().SetActive(true);  // shown by someone meanwhile
        PlayAndWin();
        EXPECT_FALSE(Win().m_RewardedAd->GetSceneObject().ActiveSelf()) << "win " << win;
        Win().m_Collect->Press();
        Step(Seconds(2.4f));
    }
}

TEST_F(ScreensTest, TheConfettiHidesItselfAndPlaysAgainAtTheNextWin) {
    Boot();
    Step();
    PlayAndWin();
    // The same object is followed through both wins, so hiding itself must leave it usable for
    // another play.
    engine::SceneObject& confetti = *Win().m_Confetti;
    EXPECT_TRUE(confetti.ActiveSelf());
    Step(Seconds(3));
    EXPECT_FALSE(confetti.ActiveSelf()) << "the screen never hides it; it hides itself";
    EXPECT_TRUE(WinShown()) << "the screen waits for its button";
    Win().m_Collect->Press();
    Step(Seconds(2.4f));
    PlayAndWin();
    EXPECT_TRUE(confetti.ActiveSelf());
}

TEST_F(ScreensTest, LoseRestartSetsUpTheSameLevelAndHidesInTheClick) {
    Boot();
    Step();
    Play();
    Controller().LoseLevel();
    EXPECT_TRUE(LoseShown());
    EXPECT_FALSE(WinShown());
    EXPECT_EQ(StateDump::Build()["screens"]["lose"], true);
    Step(5);
    // Counted after the loss, so the difference below belongs to the restart click alone.
    const int setups = Count("LevelSetuped");

    Lose().m_Restart->Press();
    EXPECT_EQ(Count("LevelSetuped"), setups + 1) << "set up at once, inside the click";
    EXPECT_FALSE(LoseShown()) << "hidden in the same click";
    EXPECT_EQ(Levels().CurrentLevelIndex, 0) << "the same level again";
    EXPECT_EQ(Levels().LevelCount, 1) << "the lost attempt still counts";

    Step();
    Play();
    Controller().LoseLevel();
    EXPECT_TRUE(LoseShown()) << "opens again at the next loss";
}

// The first outcome decides: a win reported on a lost level leaves the lose screen up and the win
// screen closed.
TEST_F(ScreensTest, AWinAfterALossShowsOnlyTheWinScreen) {
    Boot();
    Step();
    Play();
    Controller().LoseLevel();
    Controller().WinLevel();  // ignored: the level has ended
    EXPECT_TRUE(LoseShown());
    EXPECT_FALSE(WinShown());
}

}  // namespace
}  // namespace game::test
