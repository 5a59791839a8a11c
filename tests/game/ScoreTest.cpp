// The crown: who wears it as fighters grow and are cut, on the real scene with stand-in bots.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/diagnostics/StateDump.h"
#include "game/fighters/EnemySpawner.h"
#include "game/core/Grower.h"
#include "game/core/IPlayer.h"
#include "game/fighters/Player.h"
#include "game/fighters/ScoreController.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

struct Bot : engine::ComponentT<Bot>, IPlayer {
    engine::Event<IPlayer*> m_Dead;
    engine::Ref<engine::SceneObject> m_Crown;
    engine::Event<IPlayer*>& Dead() override { return m_Dead; }
    engine::SceneObject* Crown() const override { return m_Crown.Get(); }
    Grower* GetGrower() const override { return GetComponent<Grower>(); }
    bool IsPlayer() const override { return false; }
    SlicedObject* Sliced() const override { return nullptr; }
    bool Falling() const override { return false; }
    void SetFalling(bool) override {}
};

class ScoreTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Boot();
        fighters["P"] = Levels().PlayerInstance();
        // The scene's own bots step aside: the stand-ins below are the level's bots here.
        EnemySpawner::Instance()->m_Enemies.clear();
        for (const char* name : {"B1", "B2", "B3"}) {
            engine::SceneObject& o = scene->CreateObject(name, &Levels().GlobalRoot()->GetSceneObject());
            engine::SceneObject& crown = o.AddChild("Crown");
            crown.SetActive(false);
            auto& bot = o.AddComponent<Bot>();
            bot.m_Crown = &crown;
            o.AddComponent<Grower>();
            EnemySpawner::Instance()->m_Enemies.emplace_back(static_cast<IPlayer*>(&bot));
            fighters[name] = &bot;
        }
        Score().Subscribe();  // as the set-up does once the bots exist
        Step();
    }
    void TearDown() override {
        if (auto* s = EnemySpawner::Instance()) s->m_Enemies.clear();
        GameTest::TearDown();
    }
    ScoreController& Score() { return *ScoreController::Instance(); }
    std::string Wearer() {
        IPlayer* w = Score().PlayerWithCrown();
        for (auto& [n, p] : fighters)
            if (p == w) return n;
        return w ? "?" : "-";
    }
    std::vector<std::string> CrownsShown() {
        std::vector<std::string> out;
        for (auto& [n, p] : fighters)
            if (p->Crown() && p->Crown()->ActiveSelf()) out.push_back(n);
        return out;
    }
    std::map<std::string, IPlayer*> fighters;
};

// Steps: "B1 3" grows B1 to level 3, "B1 +" grows it one level, "B1 x" cuts it. After each step,
// the expected wearer ("-" for nobody).
TEST_F(ScoreTest, TheCrownGoesToTheHighestLevelAndPassesOnWhenItsWearerIsCut) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> steps;  // step, wearer after it
    };
    const Case cases[] = {
        {"nobody until the first growth, which always takes it", {{"B2 +", "B2"}}},
        {"reaching the wearer's level is not enough; passing it is", {{"B1 2", "B1"}, {"B2 2", "B1"}, {"B2 3", "B2"}}},
        {"the wearer growing keeps it", {{"P +", "P"}, {"P +", "P"}, {"B3 2", "P"}}},
        {"wearer cut, two others tied at 3: the later registered", {{"B1 3", "B1"}, {"B2 3", "B1"}, {"B3 4", "B3"}, {"B3 x", "B2"}}},
        {"wearer cut, the rest at 0: the last registered left", {{"B1 1", "B1"}, {"B1 x", "B3"}}},
        {"the player loses a tie to any bot", {{"P 2", "P"}, {"B1 2", "P"}, {"B2 5", "B2"}, {"B2 x", "B1"}}},
        {"a fighter that is not wearing it is cut: nothing moves", {{"B1 1", "B1"}, {"B2 x", "B1"}, {"B3 x", "B1"}}},
        {"the last fighter cut while wearing it: nobody", {{"B1 x", "-"}, {"B2 x", "-"}, {"B3 x", "-"}, {"P +", "P"}, {"P x", "-"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EXPECT_EQ(Wearer(), "-");
        EXPECT_TRUE(CrownsShown().empty());
        std::vector<std::string> cut;
        for (auto& [step, wearer] : c.steps) {
            SCOPED_TRACE(step);
            std::string who = step.substr(0, step.find(' '));
            std::string what = step.substr(step.find(' ') + 1);
            IPlayer* p = fighters.at(who);
            if (what == "x") {
                p->Dead().Raise(p);
                cut.push_back(who);
            } else {
                p->GetGrower()->Grow(what == "+" ? -1 : std::stoi(what));
            }
            EXPECT_EQ(Wearer(), wearer);
            // Only the wearer's crown shows, apart from crowns cut fighters wore (they went
            // dark with their bodies, which these stand-ins only pretend).
            for (auto& shown : CrownsShown())
                if (std::find(cut.begin(), cut.end(), shown) == cut.end()) { EXPECT_EQ(shown, wearer); }
            if (wearer != "-") {
                auto shown = CrownsShown();
                EXPECT_NE(std::find(shown.begin(), shown.end(), wearer), shown.end());
            }
        }
    }
}

TEST_F(ScoreTest, ACutFighterIsDroppedAndANewSetUpStartsEverybodyOver) {
    IPlayer* b1 = fighters.at("B1");
    EXPECT_EQ(Score().RegisteredCount(), 4u);
    b1->Dead().Raise(b1);
    EXPECT_EQ(Score().RegisteredCount(), 3u);
    EXPECT_EQ(Score().StoredLevel(b1), -1);
    b1->GetGrower()->Grow(7);
    EXPECT_EQ(Wearer(), "-") << "a cut fighter is never registered again";
    fighters.at("B2")->GetGrower()->Grow(2);
    EXPECT_EQ(Score().StoredLevel(fighters.at("B2")), 2);
    EXPECT_EQ(Score().PlayerWithCrown(), fighters.at("B2"));
    // A new set-up: old fighters are let go before the new ones are registered.
    EnemySpawner::Instance()->m_Enemies.clear();
    Score().Subscribe();
    EXPECT_EQ(Score().RegisteredCount(), 1u);
    EXPECT_EQ(Score().PlayerWithCrown(), nullptr);
    fighters.at("B3")->GetGrower()->Grow(9);
    EXPECT_EQ(Score().PlayerWithCrown(), nullptr) << "old fighters' growth is no longer heard";
    EXPECT_EQ(fighters.at("B3")->Dead().ListenerCount(), 0u);
}

TEST_F(ScoreTest, TheDumpListsFightersWithLevelCrownAndLife) {
    fighters.at("B1")->GetGrower()->Grow(2);
    auto d = StateDump::Build();
    ASSERT_TRUE(d.contains("fighters"));
    // The stand-in bots carry no body, so the player and the scene's four real bots are listed.
    ASSERT_EQ(d["fighters"].size(), 1u + 4u);
    auto& p = d["fighters"][0];
    EXPECT_EQ(p["Level"], 0);
    EXPECT_EQ(p["crown"], false);
    EXPECT_EQ(p["alive"], true);
    EXPECT_EQ(Count("Growed"), 1);
}

}  // namespace
}  // namespace game::test
