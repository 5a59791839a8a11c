/*
 * Drives a level through its whole life on the real scene and checks the log, the flags and the
 * counters at each stage: set up, waiting, started, won or lost, set up again. Tests boot the
 * scene, then either send touches or call the controller directly. A start request is only a flag
 * until the next step, so the tests step after StartLevel before ending a level. Win and lose act
 * at once and count only in a running level, while Restart builds the new level immediately and
 * the old one goes at the end of the frame.
 */
#include <gmock/gmock.h>

#include "engine/core/SceneObject.h"
#include "game/fighters/Player.h"
#include "game/persistence/CoinsSystem.h"
#include "game/persistence/SaveSystem.h"
#include "game/ui/StartScreen.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

TEST_F(GameTest, FirstLevelIsSetUpAtCreationAndWaitsForATap) {
    Boot();
    EXPECT_EQ(Count("LevelSetuped"), 1);
    EXPECT_EQ(FrameOf("LevelSetuped"), -1);  // inside the creation hooks, before frame 0
    // Half a minute's worth is not needed: thirty idle frames show that nothing starts the level
    // without a tap. The attempt counter also stays at 0, as it rises on a start and not on a
    // set-up.
    Step(30);
    EXPECT_FALSE(Controller().CanPlayPlayer());
    EXPECT_FALSE(Controller().CanPlayBots());
    EXPECT_EQ(Count("LevelStarted"), 0);
    EXPECT_EQ(Levels().LevelCount, 0);
}

TEST_F(GameTest, ATapStartsTheLevelOnTheFollowingFrame) {
    Boot();
    Step(2);
    engine::Input::FingerDown(0, {540, 960});
    Step();  // frame 2: press
    engine::Input::FingerUp(0);
    Step();  // frame 3: release = click; the flag is raised in this frame
    EXPECT_FALSE(Controller().CanPlayPlayer()) << "never in the frame of the tap";
    auto* start = scene->FindObjectOfType<StartScreen>();
    ASSERT_NE(start, nullptr) << "the start screen stays up until the level starts";
    Step();
    EXPECT_TRUE(Controller().CanPlayPlayer());
    EXPECT_TRUE(Controller().CanPlayBots());
    // Frames count from 0: two idle steps are 0 and 1, the press is 2, the release 3, and the
    // start 4.
    EXPECT_EQ(FrameOf("LevelStarted"), 4);
    EXPECT_EQ(Levels().LevelCount, 1);
    EXPECT_EQ(scene->FindObjectOfType<StartScreen>(), nullptr) << "hidden once the level started";
}

TEST_F(GameTest, ATapBeforeSetUpDoesNotCount) {
    Boot();
    Controller().StartLevel();
    Controller().StartLevel();  // a second tap changes nothing either
    Step();
    EXPECT_TRUE(Controller().CanPlayPlayer());  // this tap came while waiting: it counts
    Controller().LoseLevel();
    // Without the clearing in the set-up, this request would survive Restart and start the new
    // level by itself within the five steps below. The count of 1 is the first start alone.
    Controller().StartLevel();  // a stale tap from the finished level
    Controller().Restart();     // the new set-up clears it
    Step(5);
    EXPECT_FALSE(Controller().CanPlayPlayer());
    EXPECT_EQ(Count("LevelStarted"), 1);
    EXPECT_NE(scene->FindObjectOfType<StartScreen>(), nullptr) << "shown again after the new set-up";
}

struct EndCase {
    const char* name;
    std::vector<std::string> calls;  // "win" / "lose", in order, all in one frame
    // Expected log counts, and the level index after the calls. The index is compared directly
    // because a fresh boot begins at 0.
    int passed, failed, levelIndexGain;
};

class LevelEnd : public GameTest, public ::testing::WithParamInterface<EndCase> {};

// All the calls run with no step between them, so the first one must close the level by itself.
// For win then lose: one pass, no failure, index 1 and 50 coins more; for lose then win the coins
// and index stay put.
TEST_P(LevelEnd, EndsExactlyOnce) {
    const EndCase& c = GetParam();
    Boot();
    Controller().StartLevel();
    Step();
    // Read before the calls, so the check holds whatever balance the run starts with.
    int coins = CoinsSystem::Instance()->Coins();
    for (auto& call : c.calls) {
        if (call == "win") Controller().WinLevel();
        else Controller().LoseLevel();
    }
    EXPECT_EQ(Count("LevelPassed"), c.passed);
    EXPECT_EQ(Count("LevelFailed"), c.failed);
    EXPECT_EQ(Levels().CurrentLevelIndex, c.levelIndexGain);
    EXPECT_EQ(CoinsSystem::Instance()->Coins(), coins + 50 * c.passed);
    EXPECT_FALSE(Controller().CanPlayPlayer());
    EXPECT_TRUE(Controller().CanPlayBots()) << "the bots keep acting after the end";
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelEnd,
                         ::testing::Values(EndCase{"win", {"win"}, 1, 0, 1}, EndCase{"win_twice", {"win", "win"}, 1, 0, 1},
                                           EndCase{"win_then_lose", {"win", "lose"}, 1, 0, 1},
                                           EndCase{"lose_then_win", {"lose", "win"}, 0, 1, 0},
                                           EndCase{"lose_twice", {"lose", "lose"}, 0, 1, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

// StartLevel is never called here, so the level is set up but not running and both endings must be
// ignored.
TEST_F(GameTest, WinOrLoseWhileWaitingDoesNothing) {
    Boot();
    Step();
    Controller().WinLevel();
    Controller().LoseLevel();
    EXPECT_EQ(Count("LevelPassed") + Count("LevelFailed"), 0);
    EXPECT_EQ(Levels().CurrentLevelIndex, 0);
}

TEST_F(GameTest, LossKeepsTheLevelNumberButCountsTheAttempt) {
    Boot();
    Controller().StartLevel();
    Step();
    Controller().LoseLevel();
    // The shown number is the index plus one, so 0 gives 1 before and after the loss. LevelCount
    // rises with each start and reaches 2.
    EXPECT_EQ(Levels().TotalLevelNumber(), 1);
    Controller().Restart();
    Controller().StartLevel();
    Step();
    EXPECT_EQ(Levels().TotalLevelNumber(), 1);
    EXPECT_EQ(Levels().LevelCount, 2);
}

TEST_F(GameTest, SetUpReplacesTheLevelRootAtTheEndOfTheFrame) {
    Boot();
    Step();
    // These references turn false once their object is destroyed, which lets the test watch the
    // old level go without touching freed memory.
    engine::Ref<engine::Transform> oldRoot(Levels().GlobalRoot());
    engine::Ref<Player> oldPlayer(Levels().PlayerInstance());
    Controller().StartLevel();
    Step();
    Controller().LoseLevel();
    Controller().Restart();
    // Within the set-up frame both roots exist, and the service already points at the new ones.
    EXPECT_TRUE(oldRoot);
    EXPECT_NE(Levels().GlobalRoot(), oldRoot.Get());
    EXPECT_NE(Levels().PlayerInstance(), oldPlayer.Get());
    EXPECT_EQ(&Levels().PlayerInstance()->GetTransform().Parent()->GetSceneObject(), &Levels().GlobalRoot()->GetSceneObject());
    // The end of this frame removes the old root together with the player under it, leaving
    // exactly one player in the scene.
    Step();
    EXPECT_FALSE(oldRoot);
    EXPECT_FALSE(oldPlayer);
    std::vector<Player*> players;
    scene->FindObjectsOfType(players);
    EXPECT_EQ(players.size(), 1u);
}

}  // namespace
}  // namespace game::test
