// The praise popup on the real scene: streak words and their timing, the look of each popup,
// when the controller is shown, and which saw hits raise it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "engine/ui/Text.h"
#include "game/ui/WowController.h"
#include "tests/game/EnemyTestSupport.h"

namespace game::test {
namespace {

class ComboTest : public BotTest {
protected:
    WowController& W() { return *WowController::Instance(); }
    std::string Shown() { return W().m_Wow->GetText(); }
    float Scale() { return W().m_Wow->GetTransform().LocalScale().x; }
    bool IsPraise(const std::string& s) {
        const auto& w = W().Wows();
        return std::find(w.begin(), w.end(), s) != w.end();
    }
    // Steps whole frames until `seconds` of game time have gone by.
    void Wait(double seconds) {
        double end = engine::Time::Now() + seconds - 1e-6;
        while (engine::Time::Now() < end) Step();
    }
    static engine::Collision HitOn(engine::SceneObject& o) {
        engine::Collision c;
        c.Other = o.GetComponent<engine::Collider>();
        c.Contacts.push_back({o.GetTransform().Position() + glm::vec3(0, 0.9f, 0), {0, 0, -1}, -0.01f});
        return c;
    }
};

TEST_F(ComboTest, WordListsAreTheGamesOwn) {
    Boot();
    EXPECT_EQ(W().Wows(), (std::vector<std::string>{"Wow!", "Great!", "Perfect!", "Cool!"}));
    EXPECT_EQ(W().Counters(), (std::vector<std::string>{"Double", "Triple", "Quadro", "Penta"}));
    EXPECT_EQ(W().WowActive(), 0);
    EXPECT_FALSE(W().HidePending());
    EXPECT_EQ(Scale(), 0.0f) << "nothing on screen before the first hit";
}

// Hits 0.5 s apart keep one streak: the multi-hit word above the streak's praise word, the hide
// time pushed to 0.75 s after each hit. The sixth and seventh keep the last word.
TEST_F(ComboTest, QuickHitsBuildAStreakOverOnePraiseWord) {
    Boot();
    Start();
    W().Wow();
    const std::string praise = W().LastWow();
    ASSERT_TRUE(IsPraise(praise));
    EXPECT_EQ(Shown(), praise);
    const std::vector<std::string> above = {"Double", "Triple", "Quadro", "Penta", "Penta", "Penta"};
    for (size_t i = 0; i < above.size(); ++i) {
        Wait(0.5);
        EXPECT_EQ(W().WowActive(), static_cast<int>(i + 1)) << "still running before hit " << i + 2;
        W().Wow();
        EXPECT_EQ(Shown(), above[i] + "\n" + praise);
        EXPECT_EQ(W().WowActive(), static_cast<int>(i + 2));
        EXPECT_NEAR(W().TimeToHide(), engine::Time::Now() + 0.75, 1e-9);
    }
}

// One hit: shown at full size, then 0.75 s later it shrinks to nothing over 0.1 s and the streak
// ends; a hit after that starts a new streak with a praise word of its own.
TEST_F(ComboTest, StreakEndsThreeQuartersOfASecondAfterTheLastHit) {
    Boot();
    Start();
    W().Wow();
    EXPECT_EQ(W().WowActive(), 1);
    Wait(0.7);
    EXPECT_EQ(W().WowActive(), 1);
    EXPECT_TRUE(W().HidePending());
    EXPECT_GT(Scale(), 0.5f);
    Wait(0.1);  // 0.8 s: past the hide time
    EXPECT_EQ(W().WowActive(), 0);
    EXPECT_FALSE(W().HidePending());
    EXPECT_TRUE(std::isinf(W().TimeToHide()));
    Wait(0.12);
    EXPECT_NEAR(Scale(), 0.0f, 1e-6f);
    EXPECT_TRUE(W().m_Wow->GetSceneObject().ActiveSelf()) << "only scaled away";

    W().Wow();
    EXPECT_EQ(W().WowActive(), 1);
    EXPECT_TRUE(IsPraise(Shown())) << Shown();
    EXPECT_EQ(Scale(), 1.0f) << "restored before the punch starts";
}

// Each popup takes a colour from the list and a tilt within 20 degrees either way; over many
// streaks every praise word turns up and the same word is sometimes drawn twice in a row.
TEST_F(ComboTest, EachPopupDrawsItsWordColourAndTilt) {
    Boot();
    Start();
    std::vector<std::string> seen;
    bool repeated = false;
    float minTilt = 90, maxTilt = -90;
    for (int i = 0; i < 60; ++i) {
        W().Wow();
        const glm::vec4 c = W().m_Wow->Color();
        EXPECT_NE(std::find(W().m_Colors.begin(), W().m_Colors.end(), c), W().m_Colors.end());
        glm::quat q = W().m_Wow->GetTransform().LocalRotation();
        glm::vec3 euler = glm::degrees(glm::eulerAngles(q));
        EXPECT_NEAR(euler.x, 0, 1e-3f);
        EXPECT_NEAR(euler.y, 0, 1e-3f);
        EXPECT_LE(std::abs(euler.z), 20.0f + 1e-3f);
        minTilt = std::min(minTilt, euler.z);
        maxTilt = std::max(maxTilt, euler.z);
        if (!seen.empty() && seen.back() == W().LastWow()) repeated = true;
        seen.push_back(W().LastWow());
        Wait(0.8);  // streak over
    }
    for (const std::string& w : W().Wows()) EXPECT_NE(std::find(seen.begin(), seen.end(), w), seen.end()) << w;
    EXPECT_TRUE(repeated);
    EXPECT_LT(minTilt, -10.0f);
    EXPECT_GT(maxTilt, 10.0f);
}

// Hidden at a level's end, shown at the next start. A streak pending at the end is frozen while
// hidden and ends on the first frame of the next level.
TEST_F(ComboTest, HiddenBetweenLevelsAndAPendingStreakEndsAtTheNextStart) {
    Boot();
    Start();
    W().Wow();
    Controller().LoseLevel();
    EXPECT_FALSE(W().GetSceneObject().ActiveSelf());
    Wait(2);
    EXPECT_EQ(W().WowActive(), 1) << "the timer does not run while hidden";
    Controller().Restart();
    Start();  // one frame of the new level
    EXPECT_TRUE(W().GetSceneObject().ActiveSelf());
    EXPECT_EQ(W().WowActive(), 0);
}

// Through the saw: only the player's saw striking a fighter raises the popup; the player's saw
// cutting a prop and a bot's saw cutting the player do not.
TEST_F(ComboTest, OnlyThePlayersSawOnAFighterRaisesIt) {
    Boot();
    Start();
    Step(20);
    std::vector<Enemy*> bots = Bots();
    ASSERT_GE(bots.size(), 2u);

    // A prop under the level root: cuttable, not a fighter.
    engine::SceneObject* prop = nullptr;
    scene->Walk([&](engine::SceneObject& o) {
        if (!prop && o.GetTransform().Parent() == Levels().GlobalRoot() && o.CompareTag("Slice") && o.GetComponent<SlicedObject>() && !o.GetComponent<IPlayer>() &&
            o.GetComponent<engine::Collider>() && o.ActiveInHierarchy())
            prop = &o;
    });
    ASSERT_NE(prop, nullptr);
    Saw& first = GiveSaw(*P().GetSawCollector());
    P().GetSawCollector()->FireSaw();
    first.OnCollisionEnter(HitOn(*prop));
    EXPECT_FALSE(prop->ActiveSelf()) << "the prop was cut";
    EXPECT_EQ(W().WowActive(), 0);

    first.OnCollisionEnter(HitOn(bots[0]->GetSceneObject()));
    EXPECT_FALSE(bots[0]->GetSceneObject().ActiveSelf());
    EXPECT_EQ(W().WowActive(), 1);
    EXPECT_TRUE(IsPraise(Shown()));
    first.OnCollisionEnter(HitOn(bots[1]->GetSceneObject()));
    EXPECT_EQ(W().WowActive(), 2);
    EXPECT_EQ(Shown(), "Double\n" + W().LastWow());

    Wait(0.8);
    ASSERT_EQ(W().WowActive(), 0);
    SawCollector& botCollector = *bots[2]->GetComponent<SawCollector>();
    Saw& theirs = GiveSaw(botCollector);
    botCollector.FireSaw();
    theirs.OnCollisionEnter(HitOn(P().GetSceneObject()));
    EXPECT_FALSE(P().GetSceneObject().ActiveSelf()) << "the player was cut";
    EXPECT_EQ(W().WowActive(), 0);
}

}  // namespace
}  // namespace game::test
