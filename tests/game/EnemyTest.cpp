// The bots on the real scene: their looks by level, their choices, their turns and throws, their
// speed, what they see, and what they do when left alone.
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "game/core/GameLog.h"
#include "game/diagnostics/StateDump.h"
#include "game/core/Grower.h"
#include "game/fighters/Skins.h"
#include "tests/game/EnemyTestSupport.h"

namespace game::test {
namespace {

using State = Enemy::State;
// A turn of 0.15 s at 60 frames a second.
constexpr int TurnFrames = 9;

// Which of a bot's two sets shows a variant, and how many variants are shown in all.
struct Looks {
    int full = 0, simple = 0;
};
Looks LooksOf(const Enemy& e) {
    Looks l;
    for (auto& a : e.m_Skins->m_Skins) l.full += a->GetSceneObject().ActiveSelf();
    for (auto& a : e.m_SimpleSkins->m_Skins) l.simple += a->GetSceneObject().ActiveSelf();
    return l;
}

TEST_F(BotTest, SimpleSkinsUpToLevelFiveThenAboutHalfFull) {
    struct Case {
        int levelIndex;   // CurrentLevelIndex; the level number is one more
        bool fullAllowed;
    };
    const Case cases[] = {{0, false}, {4, false}, {5, true}, {12, true}};
    constexpr int SetUps = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE("level number " + std::to_string(c.levelIndex + 1));
        TearDown();
        SetUp();
        Boot();
        int full = 0, bots = 0;
        for (int s = 0; s < SetUps; ++s) {
            Levels().CurrentLevelIndex = c.levelIndex;
            NextLevel();
            for (Enemy* e : Bots()) {
                Looks l = LooksOf(*e);
                ASSERT_EQ(l.full + l.simple, 1) << "exactly one variant on show";
                full += l.full;
                ++bots;
                // The bot drives the animator of the variant on show, which starts idle.
                engine::Animator* a = e->GetAnimator();
                ASSERT_NE(a, nullptr);
                EXPECT_TRUE(a->GetSceneObject().ActiveSelf());
                EXPECT_EQ(a->CurrentState(), "Idle");
            }
        }
        if (!c.fullAllowed) {
            EXPECT_EQ(full, 0);
        } else {
            // Binomial(120, 0.5): 35..85 holds with overwhelming odds and rules out "never" and
            // "always".
            EXPECT_GT(full, bots * 3 / 10);
            EXPECT_LT(full, bots * 7 / 10);
        }
    }
}

// What a decision may choose: with no saw only FindSaw; with a saw all three, evenly.
TEST_F(BotTest, ABotWithoutSawsAlwaysLooksForOneAndOnlyArmedBotsAttack) {
    Boot();
    Step();  // the collectors know their fighters
    struct Case {
        int saws;
        std::set<State> allowed;
    };
    const Case cases[] = {{0, {State::FindSaw}}, {1, {State::FindSaw, State::Partol, State::Attack}},
                          {3, {State::FindSaw, State::Partol, State::Attack}}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.saws) + " saws");
        Enemy& bot = *Bots()[i];
        for (int s = 0; s < c.saws; ++s) GiveSaw(*bot.GetSawCollector());
        ASSERT_EQ(bot.GetSawCollector()->Count(), c.saws);
        std::map<State, int> drawn;
        constexpr int Draws = 300;
        for (int d = 0; d < Draws; ++d) {
            EnemyTestAccess::Decide(bot);
            State s = *bot.CurrentState();
            ++drawn[s];
            EXPECT_EQ(bot.GetSceneObject().Name(), std::string("[") + Enemy::StateName(s) + "] Enemy");
        }
        std::set<State> seen;
        for (auto& [s, n] : drawn) seen.insert(s);
        EXPECT_EQ(seen, c.allowed);
        if (c.allowed.size() == 3) {
            for (auto& [s, n] : drawn) { EXPECT_NEAR(n, Draws / 3, 40) << Enemy::StateName(s); }
        }
        Step(12);  // every turn over: a bot with no saw has thrown nothing
        if (c.saws == 0) {
            for (Saw* saw : Saws()) { EXPECT_FALSE(saw->Fired()); }
        }
    }
}

// The line along `dir` from `from` comes within `r` of the origin ahead of `from`.
bool PassesWithin(glm::vec3 from, glm::vec3 dir, float r) {
    glm::vec2 p(from.x, from.z), d = glm::normalize(glm::vec2(dir.x, dir.z));
    float t = std::max(0.0f, -glm::dot(p, d));
    return glm::length(p + d * t) <= r + 1e-3f;
}

// A bot that has never seen anything cuttable may still attack: it turns to a random point near
// the arena's middle and throws the moment the turn ends.
TEST_F(BotTest, AnAttackWithNothingSeenTurnsToAPointNearTheMiddleAndThrowsAtTheEndOfTheTurn) {
    Boot();
    for (Enemy* e : Bots()) e->Vision()->GetComponent<engine::Collider>()->SetEnabled(false);  // blind
    Step();
    int attacks = 0;
    for (int round = 0; round < 6; ++round)
        for (Enemy* e : Bots()) {
            ASSERT_EQ(e->Vision()->Slice(), nullptr);
            Saw& saw = GiveSaw(*e->GetSawCollector());
            EnemyTestAccess::OnlyDraw(*e, {State::Attack});
            EnemyTestAccess::Decide(*e);
            engine::Transform& t = e->GetTransform();
            Step(TurnFrames - 1);
            EXPECT_FALSE(saw.Fired()) << "not before the turn ends";
            Step();
            ASSERT_TRUE(saw.Fired()) << "thrown as the turn ends";
            EXPECT_EQ(saw.Owner(), static_cast<IPlayer*>(e));
            EXPECT_EQ(e->GetSawCollector()->Count(), 0);
            // Not started, the bot stands where it was spawned, at 7 from the middle: its aim
            // (and the saw's flight) crosses the disc of radius 5 about the middle.
            EXPECT_TRUE(PassesWithin(t.Position(), t.Forward(), Enemy::WanderRadius)) << t.Forward().x << " " << t.Forward().z;
            EXPECT_TRUE(PassesWithin(saw.GetTransform().Position(), saw.GetTransform().Forward(), Enemy::WanderRadius));
            ++attacks;
            // Its flight ends here, before it can reach anybody across the middle.
            SawPool::Instance()->Push(&saw);
            saw.Destroyed.Raise(&saw);
        }
    EXPECT_EQ(attacks, 24);
}

// The interval between decisions may be zero: two decisions on consecutive frames each start a
// turn, and each Attack throws when its own turn ends.
TEST_F(BotTest, TwoDecisionsOnConsecutiveFramesEachThrow) {
    Boot();
    Step();
    Enemy& bot = *Bots()[0];
    Saw& first = GiveSaw(*bot.GetSawCollector());
    Saw& second = GiveSaw(*bot.GetSawCollector());
    Saw& third = GiveSaw(*bot.GetSawCollector());
    EnemyTestAccess::OnlyDraw(bot, {State::Attack});
    Start();
    EnemyTestAccess::DecideNextFrame(bot);
    Step();
    EnemyTestAccess::DecideNextFrame(bot);
    Step();
    // From here on the next decision is at least a frame away; catch any third one.
    Step(TurnFrames - 1);
    EXPECT_TRUE(first.Fired());
    EXPECT_TRUE(second.Fired()) << "the second turn throws too";
    EXPECT_FALSE(third.Fired() && engine::Time::Now() < 0.2) << "nothing beyond the two decisions";
    EXPECT_EQ(first.Owner(), static_cast<IPlayer*>(&bot));
    EXPECT_EQ(second.Owner(), static_cast<IPlayer*>(&bot));
}

// A turn goes on after a cut, but a bot cut while turning to attack throws nothing: its saw
// would otherwise leave the dead body as a flying pickup with no owner and no blade.
TEST_F(BotTest, ABotCutWhileTurningToAttackThrowsNothing) {
    Boot();
    Step();
    Enemy& bot = *Bots()[0];
    Saw& saw = GiveSaw(*bot.GetSawCollector());
    EnemyTestAccess::OnlyDraw(bot, {State::Attack});
    EnemyTestAccess::Decide(bot);
    Step(3);
    ASSERT_TRUE(Cut(bot));
    Step(TurnFrames);
    EXPECT_FALSE(saw.Fired());
    EXPECT_EQ(saw.Owner(), static_cast<IPlayer*>(&bot));
    EXPECT_EQ(saw.CurrentRole(), Saw::Role::Loaded) << "it stays in the dead bot's hand";
}

// Driven at 3.5 units a second, flat, on every frame of play, turns included.
TEST_F(BotTest, RunsAtThreePointFiveOnEveryFrameOfPlayWhileTurningToo) {
    Boot();
    Start();
    int samples = 0, turning = 0;
    for (int f = 0; f < 300; ++f) {
        Step();
        for (Enemy* e : Bots()) {
            if (e->Falling() || !e->GetSceneObject().ActiveSelf()) continue;
            glm::vec3 v = e->Body()->Velocity();
            ASSERT_NEAR(glm::length(v), Enemy::Speed, 1e-3f) << "frame " << f;
            ASSERT_NEAR(v.y, 0, 1e-4f);
            ++samples;
            turning += engine::Tween::IsTweening(e->GetTransform());
        }
    }
    EXPECT_GT(samples, 600);
    EXPECT_GT(turning, 20) << "some samples fall inside turns";
}

TEST_F(BotTest, TheVisionRemembersTheLastSawSpotAndCuttableThingButNeverItsOwnBot) {
    Boot();
    Step(3);  // a physics step or two
    Enemy& bot = *Bots()[0];
    EnemyVision& vision = *bot.Vision();
    // Through the physics: at its spawn a bot already sees saw spots and cuttable things near it
    // (props, fighters), never itself, and its saw collector picks up nothing it only sees.
    for (Enemy* e : Bots()) {
        ASSERT_NE(e->Vision()->Saw(), nullptr);
        EXPECT_EQ(e->Vision()->Saw()->GetSceneObject().Tag(), "SawSpawn");
        ASSERT_NE(e->Vision()->Slice(), nullptr);
        EXPECT_EQ(e->Vision()->Slice()->GetSceneObject().Tag(), "Slice");
        EXPECT_NE(e->Vision()->Slice(), &e->GetTransform());
        EXPECT_EQ(e->GetSawCollector()->Count(), 0) << "seeing a pickup is not touching it";
    }

    engine::SceneObject& root = Levels().GlobalRoot()->GetSceneObject();
    auto thing = [&](const char* name, const char* tag) -> engine::Collider& {
        engine::SceneObject& o = root.AddChild(name);
        o.SetTag(tag);
        return o.AddComponent<engine::SphereCollider>();
    };
    engine::Collider& spot = thing("Spot", "SawSpawn");
    engine::Collider& prop = thing("Prop", "Slice");
    engine::Collider& pickup = thing("Pickup", "Saw");
    engine::Collider& plain = thing("Plain", "Untagged");
    engine::Transform* own = &bot.GetTransform();
    struct Sight {
        engine::Collider* seen;
        engine::Transform* saw;    // expected afterwards; null: unchanged from before
        engine::Transform* slice;
    };
    engine::Transform* saw0 = vision.Saw();
    const Sight steps[] = {
        {&spot, &spot.GetTransform(), nullptr},
        {&prop, nullptr, &prop.GetTransform()},
        {&pickup, nullptr, nullptr},
        {&plain, nullptr, nullptr},
        {bot.GetComponent<engine::CapsuleCollider>(), nullptr, nullptr},  // its own body
        {Bots()[1]->GetComponent<engine::CapsuleCollider>(), nullptr, &Bots()[1]->GetTransform()},
    };
    engine::Transform* saw = saw0;
    engine::Transform* slice = vision.Slice();
    for (const Sight& s : steps) {
        SCOPED_TRACE(s.seen->GetSceneObject().Name());
        vision.OnTriggerEnter(*s.seen);
        if (s.saw) saw = s.saw;
        if (s.slice) slice = s.slice;
        EXPECT_EQ(vision.Saw(), saw);
        EXPECT_EQ(vision.Slice(), slice);
        EXPECT_NE(vision.Slice(), own);
    }
    // What was seen stays seen, switched off or not; a FindSaw turns towards it.
    spot.GetSceneObject().GetTransform().SetPosition(bot.GetTransform().Position() + glm::vec3(3, 0, 0));
    spot.GetSceneObject().SetActive(false);
    EnemyTestAccess::OnlyDraw(bot, {State::FindSaw});
    EnemyTestAccess::Decide(bot);
    Step(10);
    glm::vec3 f = bot.GetTransform().Forward();
    EXPECT_NEAR(f.x, 1, 1e-3f) << "turned to the switched-off spot";
    // Once gone for good, a random point near the middle instead.
    engine::Destroy(spot.GetSceneObject());
    Step();
    EXPECT_EQ(vision.Saw(), nullptr);
}

TEST_F(BotTest, ACutBotRaisesDeadWithItselfAndTheLogNamesIt) {
    Boot();
    Start();
    Enemy& bot = *Bots()[2];
    std::vector<IPlayer*> heard;
    bot.Dead().Subscribe([&](IPlayer* p) { heard.push_back(p); });
    std::string name = bot.GetSceneObject().Name();
    ASSERT_TRUE(Cut(bot));
    EXPECT_EQ(heard, std::vector<IPlayer*>{&bot});
    EXPECT_FALSE(bot.GetSceneObject().ActiveSelf());
    ASSERT_EQ(Count("Dead"), 1);
    for (auto& e : GameLog::Entries()) {
        if (e.Name == "Dead") { EXPECT_EQ(e.Detail, name); }
    }
    ASSERT_TRUE(Cut(bot));
    EXPECT_EQ(heard.size(), 2u) << "a second cut reports again";
    // A cut bot is no longer driven.
    glm::vec3 at = bot.GetTransform().Position();
    Step(30);
    EXPECT_EQ(bot.GetTransform().Position(), at);
}

// Left alone in a started level, bots run about, pick saws up and throw them.
TEST_F(BotTest, LeftAloneBotsMovePickUpSawsAndThrow) {
    Boot();
    std::map<Enemy*, glm::vec3> start;
    for (Enemy* e : Bots()) start[e] = e->GetTransform().Position();
    Start();
    std::set<Saw*> thrownByBots;
    std::set<Enemy*> armed;
    std::set<State> intentions;
    for (int f = 0; f < 600; ++f) {
        Step();
        for (Saw* s : Saws())
            if (s->Fired() && s->Owner() && !s->Owner()->IsPlayer()) thrownByBots.insert(s);
        for (auto& [e, p] : start)
            if (Exists(engine::Ref<Enemy>(e))) {
                if (e->GetSawCollector()->Count() > 0) armed.insert(e);
                if (e->CurrentState()) intentions.insert(*e->CurrentState());
            }
    }
    int moved = 0;
    for (auto& [e, p] : start)
        if (glm::length(e->GetTransform().Position() - p) > 2) ++moved;
    EXPECT_EQ(moved, static_cast<int>(start.size())) << "every bot ran off its spawn point";
    EXPECT_GE(armed.size(), 2u) << "bots picked saws up";
    EXPECT_GE(thrownByBots.size(), 2u) << "and threw them";
    EXPECT_EQ(intentions.size(), 3u) << "looking for saws, wandering and attacking";
    int collectedByBots = 0;
    for (auto& e : GameLog::Entries())
        if (e.Name == "Collected" && e.Detail.find("Enemy") != std::string::npos) ++collectedByBots;
    EXPECT_GE(collectedByBots, 2);
}

TEST_F(BotTest, TheDumpListsEveryBotOfTheLevel) {
    Boot();
    Start();
    Step(30);
    Enemy& cut = *Bots()[1];
    cut.GetGrower()->Grow(3);
    ASSERT_TRUE(Cut(cut));
    auto d = StateDump::Build();
    ASSERT_TRUE(d.contains("bots"));
    ASSERT_EQ(d["bots"].size(), 4u) << "the cut one included";
    int alive = 0;
    for (auto& b : d["bots"]) {
        EXPECT_EQ(b["position"].size(), 3u);
        EXPECT_TRUE(b["state"].is_string()) << "a decision was made on the first frame of play";
        EXPECT_EQ(b["name"], "[" + b["state"].get<std::string>() + "] Enemy");
        alive += b["alive"].get<bool>();
    }
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(d["bots"][1]["alive"], false);
    EXPECT_EQ(d["bots"][1]["Level"], 3);
}

}  // namespace
}  // namespace game::test
