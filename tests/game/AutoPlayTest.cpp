// The built-in player on the real scene: it sees the screens and the arena, and plays through the
// input layer only, so everything it does shows up as the game's own reactions to a finger.
#include <gmock/gmock.h>

#include "content/Layout.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/autoplay/Sight.h"
#include "engine/physics/Collider.h"
#include "game/fighters/Enemy.h"
#include "game/fighters/Joystick.h"
#include "game/fighters/Player.h"
#include "game/saws/Saw.h"
#include "game/slicing/SlicedObject.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

class AutoPlay : public GameTest {
protected:
    using GameTest::Count;
    AutoPlayer Make(float skill, uint64_t seed) {
        AutoPlaySettings s;
        s.Skill = skill;
        s.Seed = seed;
        s.ArenaRadius = content::Arena::Radius;
        return AutoPlayer(s);
    }
    // Frames with the autoplay's touch fed before each, as the front ends do. `each` sees every
    // frame after it ran; returning true stops early.
    template <class F> int Play(AutoPlayer& ap, int frames, F each) {
        for (int i = 0; i < frames; ++i) {
            ap.Step(*scene, 1.0f / 60);
            scene->Frame(1.0f / 60);
            if (each()) { engine::Input::EndFrame(); return i + 1; }
            engine::Input::EndFrame();
        }
        return frames;
    }
    int Count(const std::string& name, const std::string& detail) const {
        int n = 0;
        for (auto& e : GameLog::Entries()) n += e.Name == name && e.Detail == detail;
        return n;
    }
    std::vector<std::string> Log() const {
        std::vector<std::string> out;
        for (auto& e : GameLog::Entries()) out.push_back(std::to_string(e.Frame) + " " + e.Name + " " + e.Detail);
        return out;
    }
};

TEST_F(AutoPlay, SightShowsTheStartScreenThenTheArena) {
    Boot();
    Step();
    Sight before = Sight::Look(*scene);
    EXPECT_EQ(before.Shown, Sight::Screen::Start);
    EXPECT_TRUE(before.ButtonReady);
    EXPECT_FALSE(before.Playing) << "nothing to steer before the first touch";
    EXPECT_GT(before.StickRadiusPixels, 0);

    Tap(before.Button);  // the start screen's own button, where Sight says it is
    Step();
    Sight during = Sight::Look(*scene);
    ASSERT_EQ(during.Shown, Sight::Screen::Play);
    ASSERT_TRUE(during.Playing);
    EXPECT_EQ(during.Bots.size(), 4u);
    EXPECT_FALSE(during.FreeSaws.empty());
    glm::vec3 p = Levels().PlayerInstance()->GetTransform().Position();
    EXPECT_NEAR(during.Me.Position.x, p.x, 1e-4);
    EXPECT_NEAR(during.Me.Position.y, p.z, 1e-4) << "arena positions are world (x, z)";
    EXPECT_EQ(during.SawsCarried, 0);
}

TEST_F(AutoPlay, StartsTakesASawAndThrowsItThroughTheStick) {
    Boot();
    AutoPlayer ap = Make(1, 7);
    bool stickShown = false;
    Play(ap, 600, [&] {
        if (auto* j = Levels().PlayerInstance() ? Levels().PlayerInstance()->GetJoystick() : nullptr) stickShown |= j->Visible();
        return false;
    });
    EXPECT_GE(Count("LevelStarted"), 1) << testing::PrintToString(Log());
    EXPECT_GE(ap.Taps(), 1);
    EXPECT_TRUE(stickShown) << "it steers with the on-screen stick, as a thumb does";
    EXPECT_GE(Count("Collected", "Player"), 1) << testing::PrintToString(Log());
    EXPECT_GE(ap.Throws(), 1);
    int kills = 0;
    for (auto& e : GameLog::Entries()) kills += e.Name == "Kill" && e.Detail.rfind("Player > ", 0) == 0;
    EXPECT_GE(kills, 1) << "a thrown saw of the player's cut a bot: " << testing::PrintToString(Log());
}

TEST_F(AutoPlay, CollectsWinsAndRestartsLossesLevelAfterLevel) {
    Boot();
    AutoPlayer ap = Make(1, 3);
    auto ended = [&] { return Count("LevelPassed") + Count("LevelFailed"); };
    // Two wins, and the level after them started: every end was followed by its screen's tap.
    int frames = Play(ap, 5 * 60 * 60, [&] { return Count("LevelPassed") == 2 && Count("LevelStarted") == ended() + 1; });
    ASSERT_EQ(Count("LevelPassed"), 2) << "after " << frames << " frames: " << testing::PrintToString(Log());
    EXPECT_EQ(Count("LevelStarted"), ended() + 1);
    EXPECT_EQ(Count("LevelSetuped"), ended() + 1) << "Collect and Restart each set up a level";
    EXPECT_EQ(Levels().CurrentLevelIndex, 2);

    // A loss made here: the player is cut; the autoplay taps Restart and starts that level again.
    Player* me = Levels().PlayerInstance();
    ASSERT_NE(me, nullptr);
    const int failed = Count("LevelFailed");
    glm::vec3 at = me->GetTransform().Position() + glm::vec3(0, 0.9f, 0);
    ASSERT_TRUE(me->Sliced()->Slice(at, {0, 1, 0.1f}));
    ASSERT_EQ(Count("LevelFailed"), failed + 1);
    const int started = Count("LevelStarted");
    Play(ap, 300, [&] { return Count("LevelStarted") == started + 1; });
    EXPECT_EQ(Count("LevelStarted"), started + 1) << testing::PrintToString(Log());
    EXPECT_EQ(Levels().CurrentLevelIndex, 2) << "a restart plays the lost level again";
}

TEST_F(AutoPlay, ASeedAndASkillGiveTheSameRun) {
    struct Run { std::vector<std::string> log; glm::vec2 at; };
    auto run = [&](float skill, uint64_t seed) {
        ForgetSaves();  // a level won in an earlier run would start this one with its coins
        engine::Random::Seed(1234);
        engine::Input::Reset();
        GameLog::Clear();
        Boot();
        AutoPlayer ap = Make(skill, seed);
        Play(ap, 900, [] { return false; });
        Run r;
        r.log = Log();
        glm::vec3 p = Levels().PlayerInstance()->GetTransform().Position();
        r.at = {p.x, p.z};
        return r;
    };
    Run a = run(0.5f, 11), b = run(0.5f, 11);
    EXPECT_EQ(a.log, b.log);
    EXPECT_EQ(a.at, b.at);
    Run c = run(0.5f, 12);
    EXPECT_NE(a.log, c.log) << "another seed of the autoplay plays another game";
}

// A wall between the player and the one saw left on the arena, square across the way: pushing
// straight on gets nowhere, so the autoplay has to go round it.
TEST_F(AutoPlay, GoesRoundAPropInTheWay) {
    Boot();
    AutoPlayer ap = Make(1, 5);
    Play(ap, 300, [&] { return Sight::Look(*scene).Playing; });
    Sight s = Sight::Look(*scene);
    ASSERT_TRUE(s.Playing);
    ASSERT_FALSE(s.FreeSaws.empty());
    glm::vec2 target = s.FreeSaws[0];
    for (glm::vec2 f : s.FreeSaws)
        if (glm::distance(f, s.Me.Position) < glm::distance(target, s.Me.Position)) target = f;
    // Only that saw stays, and the bots stand still where they are.
    scene->Walk([&](engine::SceneObject& o) {
        if (auto* saw = o.GetComponent<Saw>(); saw && saw->CurrentRole() == Saw::Role::Pickup) {
            glm::vec3 p = o.GetTransform().Position();
            if (glm::distance(glm::vec2(p.x, p.z), target) > 0.01f) o.SetActive(false);
        }
        if (auto* e = o.GetComponent<Enemy>()) e->SetEnabled(false);
    });
    glm::vec2 way = target - s.Me.Position;
    ASSERT_GT(glm::length(way), 2.0f) << "room for a wall between them";
    glm::vec2 mid = s.Me.Position + way * 0.5f;
    engine::SceneObject& wall = scene->CreateObject("Wall");
    wall.GetTransform().SetPosition({mid.x, 0.9f, mid.y});
    wall.GetTransform().SetRotation(engine::Transform::FromEuler({0, glm::degrees(std::atan2(way.x, way.y)), 0}));
    wall.AddComponent<engine::BoxCollider>().SetSize({2.4f, 1.8f, 0.3f});

    const int collected = Count("Collected", "Player");
    int frames = Play(ap, 8 * 60, [&] { return Count("Collected", "Player") > collected; });
    EXPECT_GT(Count("Collected", "Player"), collected) << "still behind the wall after " << frames << " frames";
}

TEST_F(AutoPlay, SkillSetsReactionAndAim) {
    AutoPlayer weak = Make(0, 1), strong = Make(1, 1), wild = Make(-3, 1);
    EXPECT_GT(weak.ReactionTime(), strong.ReactionTime());
    EXPECT_GT(weak.AimErrorDegrees(), strong.AimErrorDegrees());
    EXPECT_EQ(wild.ReactionTime(), weak.ReactionTime()) << "skill is held to 0..1";
}

}  // namespace
}  // namespace game::test
