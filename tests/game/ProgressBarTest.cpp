// The level progress bar on the real scene: its level numbers, the fill's shares and smooth
// chase, the opponents-left line, and when it is shown.
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/LevelProgress.h"
#include "tests/game/EnemyTestSupport.h"

namespace game::test {
namespace {

class ProgressBarTest : public BotTest {
protected:
    LevelProgress& Bar() {
        LevelProgress* found = nullptr;
        scene->Walk([&](engine::SceneObject& o) { if (!found) found = o.GetComponent<LevelProgress>(); });
        return *found;
    }
    bool Shown() { return Bar().GetSceneObject().ActiveInHierarchy(); }
    float Fill() { return Bar().m_Fill->FillAmount(); }
    std::string Left() { return Bar().m_EnemiesLeft->GetText(); }
    // Plays a fresh level with the first `bots` spawn points.
    void PlayWith(size_t bots) {
        const auto all = Spawner().m_SpawnPoints;
        Spawner().m_SpawnPoints.assign(all.begin(), all.begin() + static_cast<long>(bots));
        NextLevel();
        Start();
        Spawner().m_SpawnPoints = all;
    }
};

TEST_F(ProgressBarTest, OpponentsLeftWording) {
    struct Case { int left; const char* text; };
    for (const Case& c : {Case{5, "5 players left"}, Case{2, "2 players left"}, Case{1, "1 player left"},
                          Case{0, "0 player left"}})
        EXPECT_EQ(LevelProgress::EnemiesLeftText(c.left), c.text);
}

// Hidden from the first frame until the level starts; then both ends, an empty bar and the count.
TEST_F(ProgressBarTest, StartsHiddenThenShowsTheLevelNumbersAndAllOpponents) {
    Boot();
    Step(3);
    EXPECT_FALSE(Shown());
    Start();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Bar().m_Prev->GetText(), "1");
    EXPECT_EQ(Bar().m_Next->GetText(), "2");
    EXPECT_EQ(Fill(), 0.0f);
    EXPECT_EQ(Bar().TargetFill(), 0.0f);
    EXPECT_EQ(Left(), "4 players left");
}

// Every kill adds one share of the bots counted at the start and lowers the count; the line
// switches to the singular at one opponent. The last kill wins, which hides the bar at once.
TEST_F(ProgressBarTest, EachKillAddsOneShareAndCountsDown) {
    Boot();
    struct Row { size_t bots; std::vector<std::string> lines; };  // lines[k]: after k kills
    for (const Row& r : {Row{4, {"4 players left", "3 players left", "2 players left", "1 player left", "0 player left"}},
                         Row{2, {"2 players left", "1 player left", "0 player left"}},
                         Row{1, {"1 player left", "0 player left"}}}) {
        SCOPED_TRACE(std::to_string(r.bots) + " bots");
        PlayWith(r.bots);
        std::vector<Enemy*> bots = Bots();
        ASSERT_EQ(bots.size(), r.bots);
        EXPECT_EQ(Left(), r.lines[0]);
        for (size_t k = 1; k <= r.bots; ++k) {
            ASSERT_TRUE(Cut(*bots[k - 1]));
            EXPECT_NEAR(Bar().TargetFill(), static_cast<float>(k) / static_cast<float>(r.bots), 1e-6f);
            EXPECT_EQ(Left(), r.lines[k]);
            EXPECT_EQ(Shown(), k < r.bots) << "hidden in the same frame as the winning kill";
        }
    }
}

// Two kills in one frame: the target jumps two shares, the bar still fills at one bar per second
// and stops exactly on the target.
TEST_F(ProgressBarTest, FillChasesTheTargetAtOneBarPerSecondWithoutOvershoot) {
    Boot();
    Start();
    std::vector<Enemy*> bots = Bots();
    ASSERT_TRUE(Cut(*bots[0]));
    ASSERT_TRUE(Cut(*bots[1]));
    EXPECT_FLOAT_EQ(Bar().TargetFill(), 0.5f);
    EXPECT_EQ(Fill(), 0.0f) << "nothing moves before the next frame";
    Step(6);
    EXPECT_NEAR(Fill(), 6.0f / 60, 1e-4f);
    Step(18);
    EXPECT_NEAR(Fill(), 24.0f / 60, 1e-4f);
    Step(10);
    EXPECT_FLOAT_EQ(Fill(), 0.5f);
    Step(30);
    EXPECT_FLOAT_EQ(Fill(), 0.5f);
}

// After a loss the bar hides, the bots fight on and their deaths still count; the next start
// throws all of it away and reads the level numbers afresh.
TEST_F(ProgressBarTest, LossHidesItAndTheNextStartResetsEverything) {
    Boot();
    Start();
    std::vector<Enemy*> bots = Bots();
    ASSERT_TRUE(Cut(*bots[0]));
    Step(40);
    Controller().LoseLevel();
    EXPECT_FALSE(Shown());
    ASSERT_TRUE(Cut(*bots[1]));
    EXPECT_EQ(Bar().EnemiesDead(), 2);
    EXPECT_FLOAT_EQ(Bar().TargetFill(), 0.5f);
    EXPECT_EQ(Left(), "2 players left");

    Levels().CurrentLevelIndex = 6;
    Controller().Restart();
    Start();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Fill(), 0.0f) << "emptied at once, not drained";
    EXPECT_EQ(Bar().TargetFill(), 0.0f);
    EXPECT_EQ(Bar().EnemiesDead(), 0);
    EXPECT_EQ(Bar().EnemiesCount(), 4);
    EXPECT_EQ(Left(), "4 players left");
    EXPECT_EQ(Bar().m_Prev->GetText(), "7");
    EXPECT_EQ(Bar().m_Next->GetText(), "8");
}

}  // namespace
}  // namespace game::test
