// The spawner on the real scene: bots and markers per spawn point, the count of the living, the
// win after the last kill, and nothing left over from an earlier level.
#include <string>
#include <vector>

#include "game/core/GameLog.h"
#include "game/core/Grower.h"
#include "game/saws/Saw.h"
#include "tests/game/EnemyTestSupport.h"

namespace game::test {
namespace {

// Bots per spawn point: as many as points, each at its point and facing, under the new level
// root, each with a marker following it. No points, no bots, and nothing ever wins the level.
TEST_F(BotTest, OneBotAndOneMarkerPerSpawnPoint) {
    Boot();
    ASSERT_EQ(Spawner().m_SpawnPoints.size(), 4u) << "the scene's own";
    const auto all = Spawner().m_SpawnPoints;
    for (size_t points : {4u, 1u, 0u, 3u}) {
        SCOPED_TRACE(std::to_string(points) + " points");
        Spawner().m_SpawnPoints.assign(all.begin(), all.begin() + static_cast<long>(points));
        NextLevel();
        std::vector<Enemy*> bots = Bots();
        ASSERT_EQ(bots.size(), points);
        EXPECT_EQ(Spawner().EnemiesCount(), static_cast<int>(points));
        EXPECT_EQ(ActiveMarkers().size(), points);
        for (size_t i = 0; i < points; ++i) {
            engine::Transform& t = bots[i]->GetTransform();
            EXPECT_EQ(t.Parent(), Levels().GlobalRoot());
            EXPECT_LT(glm::length(t.Position() - all[i]->Position()), 1e-4f);
            EXPECT_GT(glm::dot(t.Forward(), all[i]->Forward()), 0.9999f);
            EXPECT_NE(MarkerOf(bots[i]), nullptr);
        }
        Step();
    }
    // Three points after none: the level with no bots was lost and nothing won it.
    EXPECT_EQ(Count("LevelPassed"), 0);
}

// Kills are counted one by one, each announced, and the last one wins the level: the index goes
// up by one, LevelPassed fires once, after the last EnemyDead. Cutting a dead bot again counts
// nothing.
TEST_F(BotTest, EveryKillIsCountedAndTheLastOneWinsTheLevel) {
    Boot();
    Start();
    std::vector<std::string> order;
    Spawner().EnemyDead.Subscribe([&] { order.push_back("EnemyDead " + std::to_string(Spawner().EnemiesCount())); });
    Controller().LevelPassed.Subscribe([&] { order.push_back("LevelPassed"); });
    std::vector<Enemy*> bots = Bots();
    ASSERT_EQ(bots.size(), 4u);
    for (int i = 0; i < 3; ++i) { ASSERT_TRUE(Cut(*bots[static_cast<size_t>(i)])); }
    ASSERT_TRUE(Cut(*bots[1]));  // again
    EXPECT_EQ(order, (std::vector<std::string>{"EnemyDead 3", "EnemyDead 2", "EnemyDead 1"}));
    EXPECT_EQ(Spawner().EnemiesCount(), 1);
    EXPECT_EQ(Levels().CurrentLevelIndex, 0);
    ASSERT_TRUE(Cut(*bots[3]));
    EXPECT_EQ(order, (std::vector<std::string>{"EnemyDead 3", "EnemyDead 2", "EnemyDead 1", "EnemyDead 0", "LevelPassed"}));
    EXPECT_EQ(Levels().CurrentLevelIndex, 1);
    EXPECT_EQ(Count("LevelPassed"), 1);
    EXPECT_EQ(Count("Dead"), 5) << "each cut reports, the repeat too";
    Step(30);
    EXPECT_EQ(Count("LevelPassed"), 1);
    EXPECT_EQ(Count("LevelFailed"), 0);
}

// The whole road of a win through real throws: the player's saw flies into each bot in turn.
TEST_F(BotTest, APlayerWhoCutsEveryBotWithThrownSawsWinsTheLevel) {
    Boot();
    Step();
    Start();
    SawCollector& mine = *P().GetSawCollector();
    int kills = 0;
    for (Enemy* bot : Bots()) {
        // Stand the player 3 units from the bot, facing it, with a fresh saw, and throw.
        glm::vec3 at = bot->GetTransform().Position();
        glm::vec3 from = at - glm::normalize(glm::vec3(at.x, 0, at.z)) * 3.0f;
        P().GetTransform().SetPosition(from);
        P().GetTransform().SetRotation(engine::Transform::FromEuler({0, glm::degrees(std::atan2(at.x - from.x, at.z - from.z)), 0}));
        GiveSaw(mine);
        Step();
        mine.FireSaw();
        for (int f = 0; f < 40 && bot->GetSceneObject().ActiveSelf(); ++f) Step();
        EXPECT_FALSE(bot->GetSceneObject().ActiveSelf()) << "cut by the thrown saw";
        kills += !bot->GetSceneObject().ActiveSelf();
        if (kills < 4) { EXPECT_EQ(Count("LevelPassed"), 0); }
    }
    EXPECT_EQ(Count("Dead"), 4);
    EXPECT_EQ(Count("LevelPassed"), 1);
    EXPECT_EQ(Levels().CurrentLevelIndex, 1);
    EXPECT_EQ(P().GetGrower()->Level(), 4) << "one level per kill of a level-0 bot";
    for (auto& e : GameLog::Entries()) {
        if (e.Name == "Dead") { EXPECT_NE(e.Detail.find("Enemy"), std::string::npos) << "the bot's name"; }
    }
}

TEST_F(BotTest, APlayerCutBeforeTheLastBotDoesNotWin) {
    Boot();
    Start();
    ASSERT_TRUE(Cut(P()));
    for (Enemy* bot : Bots()) { ASSERT_TRUE(Cut(*bot)); }
    EXPECT_EQ(Spawner().EnemiesCount(), 0);
    EXPECT_EQ(Count("LevelFailed"), 1);
    EXPECT_EQ(Count("LevelPassed"), 0);
    EXPECT_EQ(Levels().CurrentLevelIndex, 0);
}

// A second set-up in the same scene: the old bots are let go before the new ones come, so an old
// bot's death (it lives until the end of the frame) counts nothing.
TEST_F(BotTest, ANewSetUpLeavesNoBotOfTheOldLevelBehind) {
    Boot();
    Start();
    std::vector<engine::Ref<Enemy>> old;
    for (Enemy* e : Bots()) old.emplace_back(e);
    int deaths = 0;
    Spawner().EnemyDead.Subscribe([&] { ++deaths; });
    NextLevel();
    ASSERT_EQ(Spawner().EnemiesCount(), 4);
    for (auto& o : old) {
        ASSERT_TRUE(o) << "still there until the end of the frame";
        for (IPlayer* e : Spawner().Enemies()) { EXPECT_NE(e, static_cast<IPlayer*>(o.Get())); }
        o->Dead().Raise(o.Get());
    }
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(Spawner().EnemiesCount(), 4);
    Step();
    for (auto& o : old) { EXPECT_FALSE(o) << "gone with the old level"; }
    EXPECT_EQ(Spawner().EnemiesCount(), 4);
    EXPECT_EQ(Count("LevelPassed"), 0);
}

}  // namespace
}  // namespace game::test
