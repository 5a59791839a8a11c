// Crowds of bots at set-up, and a player lost before the level starts. However many bots a
// level has, none touches another, the player, a prop or the rim when it is set up, so nothing
// moves until the first touch; a player who is cut or falls off before it gets the level set
// up again, never a level started (and then won by the bots) without them.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "content/BotContent.h"
#include "content/Layout.h"
#include "engine/core/Transform.h"
#include "game/core/GameLog.h"
#include "game/persistence/CoinsSystem.h"
#include "tests/game/EnemyTestSupport.h"

namespace game::test {
namespace {

constexpr float Capsule = 0.35f;    // a fighter's capsule radius at full size
constexpr float PlayerSide = 4.0f;  // no bot's centre nearer the player's at set-up

// Through the middle, as a saw would.
bool CutThrough(IPlayer& p) {
    glm::vec3 at = dynamic_cast<engine::Component&>(p).GetTransform().Position() + glm::vec3(0, 0.9f, 0);
    return p.Sliced()->Slice(at, {0, 1, 0.1f});
}

// The bot count is read when the scene is built; every test here sets its own and puts the
// default back for the tests that follow in this program.
class CrowdTest : public BotTest {
protected:
    void TearDown() override {
        content::Bots::SetCount(content::Bots::DefaultCount);
        BotTest::TearDown();
    }
    static glm::vec2 Flat(const engine::Transform& t) { return {t.Position().x, t.Position().z}; }
};

class CrowdSize : public CrowdTest, public ::testing::WithParamInterface<int> {};

TEST_P(CrowdSize, NobodyTouchesAnybodyAtSetUpAndNothingMovesBeforeTheStart) {
    const int n = GetParam();
    content::Bots::SetCount(n);
    Boot();
    const std::vector<Enemy*> bots = Bots();
    ASSERT_EQ(static_cast<int>(bots.size()), n);
    EXPECT_EQ(static_cast<int>(ActiveMarkers().size()), n);

    const glm::vec2 player = Flat(P().GetTransform());
    std::vector<glm::vec2> at;
    std::vector<float> body;  // each bot's capsule radius, at its size
    for (Enemy* b : bots) {
        at.push_back(Flat(b->GetTransform()));
        body.push_back(Capsule * b->GetTransform().LossyScale().x);
    }
    for (size_t i = 0; i < bots.size(); ++i) {
        const std::string who = "bot " + std::to_string(i) + " of " + std::to_string(n);
        EXPECT_GT(body[i], 0.1f) << who << ": still a fighter one can see";
        EXPECT_LE(glm::length(at[i]) + body[i], content::Arena::Radius) << who << ": on the floor";
        EXPECT_GE(glm::distance(at[i], player), PlayerSide) << who << ": on the player's side";
        for (size_t j = 0; j < i; ++j)
            ASSERT_GT(glm::distance(at[i], at[j]), body[i] + body[j]) << who << " overlaps bot " << j;
    }

    // Two seconds with no touch: the level waits, and a crowd that overlapped anything (a bot,
    // a prop, the player) would have been pushed apart by now.
    Step(120);
    ASSERT_FALSE(Controller().CanPlayBots());
    EXPECT_LT(glm::distance(Flat(P().GetTransform()), player), 1e-4f) << "the player was pushed";
    EXPECT_FALSE(P().Falling());
    for (size_t i = 0; i < bots.size(); ++i) {
        EXPECT_LT(glm::distance(Flat(bots[i]->GetTransform()), at[i]), 1e-4f) << "bot " << i << " of " << n << " was pushed";
        EXPECT_FALSE(bots[i]->Falling()) << "bot " << i << " of " << n;
    }
    EXPECT_EQ(Count("Dead"), 0);
    EXPECT_EQ(Count("LevelSetuped"), 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, CrowdSize, ::testing::Values(1, 2, 5, 50, 200, 1000),
                         [](const auto& info) { return "Bots" + std::to_string(info.param); });

// The default four keep their four places, whatever the other counts do.
TEST_F(CrowdTest, TheFourBotsKeepTheirPlaces) {
    Boot();
    const std::vector<Enemy*> bots = Bots();
    ASSERT_EQ(bots.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const float a = content::Bots::SpawnAngles[i] / glm::degrees(1.0f);
        const glm::vec3 want(content::Bots::SpawnRadius * std::sin(a), 0, content::Bots::SpawnRadius * std::cos(a));
        EXPECT_EQ(bots[i]->GetTransform().Position(), want) << "bot " << i;
        EXPECT_EQ(bots[i]->GetTransform().LocalScale(), glm::vec3(1)) << "bot " << i;
    }
}

// A player lost while the level waits for its first touch: cut by a saw, or over the rim (and
// then cut by the border). The touch that would start the level sets it up again instead, with
// a fresh player and bots and no stale markers, and nothing is lost or won for the lost player;
// the next touch starts the new level, which is won (and paid) only through its own play.
struct LostCase {
    const char* name;
    void (*lose)(Player&);
    int framesBeforeTheTap;  // 0: the tap comes in the frame of the loss
};

void PrintTo(const LostCase& c, std::ostream* os) { *os << c.name; }

class LostBeforeStart : public CrowdTest, public ::testing::WithParamInterface<LostCase> {};

TEST_P(LostBeforeStart, TheFirstTouchSetsTheLevelUpAgain) {
    const LostCase& c = GetParam();
    Boot();
    Step(3);
    Player* lost = &P();
    const int coins = CoinsSystem::Instance()->Coins();
    c.lose(*lost);
    Step(c.framesBeforeTheTap);
    EXPECT_EQ(Count("LevelSetuped"), 1) << c.name << ": the level waits as before";
    ASSERT_TRUE(!lost->GetSceneObject().ActiveInHierarchy() || lost->Falling()) << c.name << ": lost by the tap";
    if (c.framesBeforeTheTap == 10) {
        ASSERT_TRUE(lost->Falling() && lost->GetSceneObject().ActiveInHierarchy()) << c.name << ": not cut yet";
    }
    Controller().StartLevel();  // the start screen's tap
    Step();
    EXPECT_EQ(Count("PlayerLostBeforeStart"), 1) << c.name;
    EXPECT_EQ(Count("LevelSetuped"), 2) << c.name;
    EXPECT_EQ(Count("LevelStarted"), 0) << c.name << ": no level starts for a lost player";
    EXPECT_EQ(Count("LevelFailed"), 0) << c.name;
    EXPECT_FALSE(Controller().CanPlayBots()) << c.name;
    Step();
    ASSERT_NE(&P(), lost) << c.name << ": a new player";
    EXPECT_TRUE(P().GetSceneObject().ActiveInHierarchy());
    EXPECT_FALSE(P().Falling());
    EXPECT_EQ(Bots().size(), 4u);
    EXPECT_EQ(ActiveMarkers().size(), 4u) << c.name << ": one marker a bot, none left on the old ones";
    for (PlayerUI* m : ActiveMarkers()) EXPECT_NE(m->Player(), nullptr) << c.name;

    Step(60);  // the old player's pending cut, if any, finds nobody; nothing starts untouched
    EXPECT_EQ(Count("LevelSetuped"), 2) << c.name;
    EXPECT_FALSE(Controller().CanPlayBots()) << c.name;
    Tap({540, 960});
    Step();
    ASSERT_TRUE(Controller().CanPlayPlayer()) << c.name;
    EXPECT_EQ(Count("LevelStarted"), 1);
    for (Enemy* b : Bots()) ASSERT_TRUE(Cut(*b));
    EXPECT_EQ(Count("LevelPassed"), 1) << c.name << ": won by the living player";
    EXPECT_EQ(CoinsSystem::Instance()->Coins(), coins + GameController::LevelReward);
}

void PutOverTheRim(Player& p) { p.GetTransform().SetPosition({0, 0, content::Arena::Radius + 1.2f}); }

INSTANTIATE_TEST_SUITE_P(Ways, LostBeforeStart, ::testing::Values(
    LostCase{"cut, a second before the tap", [](Player& p) { ASSERT_TRUE(CutThrough(p)); }, 60},
    LostCase{"cut as the tap comes", [](Player& p) { ASSERT_TRUE(CutThrough(p)); }, 0},
    LostCase{"over the rim, falling at the tap", PutOverTheRim, 10},
    LostCase{"over the rim, cut by the border before the tap", PutOverTheRim, 60}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A player cut once play is on loses the level as before; the bots' last kill then wins nothing.
TEST_F(CrowdTest, APlayerCutInPlayLosesAndTheBotsWinNothing) {
    Boot();
    Start();
    ASSERT_TRUE(Cut(P()));
    EXPECT_EQ(Count("LevelFailed"), 1);
    for (Enemy* b : Bots()) ASSERT_TRUE(Cut(*b));
    Step(60);
    EXPECT_EQ(Count("LevelPassed"), 0);
    EXPECT_EQ(Count("LevelSetuped"), 1) << "no set-up until the lose screen asks";
}

}  // namespace
}  // namespace game::test
