// Saws on the real scene: flight, growth, the reset on re-use and what a hit does; the spawn
// points' timing; the collector's loading, stacking, throwing and hint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Text.h"
#include "game/core/Grower.h"
#include "game/core/IPlayer.h"
#include "game/fighters/Player.h"
#include "game/saws/Saw.h"
#include "game/saws/SawCollector.h"
#include "game/saws/SawPool.h"
#include "game/saws/SawSpawnPoint.h"
#include "game/slicing/SlicedObject.h"
#include "game/services/Vibrator.h"
#include "tests/game/GameFixture.h"
#include "tests/support/TestMeshes.h"

namespace game::test {
namespace {

using engine::SceneObject;

// A bare bot: the fighter view, a grower, a collector with its slots, and a cuttable box body.
class FakeBot : public engine::ComponentT<FakeBot>, public IPlayer {
public:
    engine::Event<IPlayer*>& Dead() override { return m_Dead; }
    SceneObject* Crown() const override { return nullptr; }
    // Looked up on each call and never cached, so the bot keeps no pointer to its grower and works
    // whichever of the two components was added first.
    Grower* GetGrower() const override { return GetComponent<Grower>(); }
    bool IsPlayer() const override { return false; }
    SlicedObject* Sliced() const override { return GetComponent<SlicedObject>(); }
    bool Falling() const override { return false; }
    void SetFalling(bool) override {}

private:
    engine::Event<IPlayer*> m_Dead;
};

// The helpers hand saws over by calling the collector directly, so a test decides who holds which
// saw without waiting for frames or moving anybody. Only the tests that call Step let time and
// physics run.
class SawTest : public GameTest {
protected:
    SawCollector& Collector() { return *P().GetSawCollector(); }
    // Dereferences the pool's instance, so the scene has to be up (Play or Boot) before a test
    // asks for a saw.
    static Saw& PopSaw(glm::vec3 at = glm::vec3(0, 0.6f, 0)) { return *SawPool::Instance()->Pop(at); }
    // Calls the trigger handler by hand with the saw's own collect collider. The pickup is
    // complete when this returns, whatever the distance between the two.
    static void Touch(SawCollector& c, Saw& s) { c.OnTriggerEnter(*s.m_CollectCollider); }
    // The first saw given to an empty collector lands in the weapon slot, later ones in the pack.
    // No frame passes in here, so the tweens of a packed saw have still to run when this returns.
    Saw& GiveSaw(SawCollector& c) {
        Saw& s = PopSaw();
        Touch(c, s);
        return s;
    }
    // A cuttable box tagged "Slice" under the level root at `at`.
    SceneObject& AddBox(const std::string& name, glm::vec3 at) {
        SceneObject& o = Levels().GlobalRoot()->GetSceneObject().AddChild(name);
        o.SetTag("Slice");
        o.GetTransform().SetPosition(at);
        // These numbers are half of the collider's size below (0.3 to 0.6, 0.9 to 1.8). Change
        // both together, or the shape that is cut no longer matches the shape that is hit.
        o.AddComponent<engine::MeshFilter>().SharedMesh =
            std::make_shared<engine::Mesh>(engine::MakeBox({0.3f, 0.9f, 0.3f}));
        o.AddComponent<engine::MeshRenderer>().Materials = {engine::Material::Create("Box")};
        o.AddComponent<engine::BoxCollider>().SetSize({0.6f, 1.8f, 0.6f});
        o.AddComponent<SlicedObject>().m_SlicedMaterial = engine::Material::Create("Cut");
        return o;
    }
    // Builds on AddBox, so a bot can be cut just like a prop; what sets it apart is the IPlayer
    // component and the grower. It costs one frame of game time, which matters to a test that
    // measures time around it.
    FakeBot& AddBot(const std::string& name, glm::vec3 at) {
        SceneObject& o = AddBox(name, at);
        o.AddComponent<Grower>();
        SceneObject& weapon = o.AddChild("Weapon");
        weapon.GetTransform().SetLocalPosition({0, 0.95f, 0.25f});
        SceneObject& pack = o.AddChild("SawPack");
        auto& c = o.AddComponent<SawCollector>();
        // Both slots are set before the Step below, so the collector already has them on its first
        // frame.
        c.m_Weapon = &weapon.GetTransform();
        c.m_SawPack = &pack.GetTransform();
        auto& bot = o.AddComponent<FakeBot>();
        Step();  // first frames of the new components
        return bot;
    }
    // Makes a collision by hand with a single contact 0.9 above the object's position. A test can
    // then report a hit on any object, wherever the saw is.
    static engine::Collision HitOn(SceneObject& o) {
        engine::Collision c;
        c.Other = o.GetComponent<engine::Collider>();
        c.Contacts.push_back({o.GetTransform().Position() + glm::vec3(0, 0.9f, 0), {0, 0, -1}, -0.01f});
        return c;
    }
    // Gathers the points in the order of the scene walk. The pointers are raw and hold only as
    // long as the scene does.
    std::vector<SawSpawnPoint*> Points() {
        std::vector<SawSpawnPoint*> out;
        scene->Walk([&](SceneObject& o) { if (auto* p = o.GetComponent<SawSpawnPoint>()) out.push_back(p); });
        return out;
    }
};

// --- Flight ----------------------------------------------------------------------------------

TEST_F(SawTest, ThrownSawFliesStraightOnForThreeSecondsThenGoesBackToThePool) {
    Play();
    Saw& saw = GiveSaw(Collector());
    P().GetTransform().SetEulerAngles({0, 30, 0});  // a heading off the axes
    // Start and direction are read after a whole frame with the new heading, while the saw still
    // hangs from the player's weapon slot.
    Step();
    glm::vec3 start = saw.GetTransform().Position();
    glm::vec3 dir = saw.GetTransform().Forward();
    bool destroyedInPool = false;
    int destroyed = 0;
    // The saw's state is sampled inside the callback. Looked at after the frame, it would be idle
    // in either order, and the test could not tell whether the event came before or after the
    // return.
    saw.Destroyed.Subscribe([&](Saw* s) {
        ++destroyed;
        destroyedInPool = s == &saw && s->CurrentRole() == Saw::Role::Idle && !s->GetSceneObject().ActiveSelf();
    });
    Collector().FireSaw();
    // No step lies between the throw and this reading, so the clock and the flight start on the
    // same frame.
    double t0 = engine::Time::Now();
    EXPECT_EQ(saw.Speed(), Saw::PlayerSpeed);
    EXPECT_EQ(saw.GetTransform().Parent(), Levels().GlobalRoot()) << "flies under the level root";
    float last = 0;
    // A sum of 1/60 s frames can land a hair under 3, hence the 1e-3 slack. The second check,
    // after the step, leaves the loop before the frame on which the saw may be back already. The
    // last position checked is thus that of frame 179, at about 2.98 s.
    while (engine::Time::Now() - t0 < 3 - 1e-3) {
        Step();
        if (engine::Time::Now() - t0 >= 3 - 1e-3) break;
        ASSERT_EQ(saw.CurrentRole(), Saw::Role::Thrown) << "back too early at " << engine::Time::Now() - t0;
        glm::vec3 off = saw.GetTransform().Position() - start;
        // Splits the path into a part along the heading and a sideways rest. The first must grow
        // on every frame, starting from 0, and the second must stay near zero.
        float along = glm::dot(off, dir);
        EXPECT_LT(glm::length(off - along * dir), 1e-3f) << "straight on";
        EXPECT_GT(along, last);
        last = along;
    }
    // The last checked frame is one short of 3 s: 179/60 x 15 is 44.75 and not 45. The tolerance
    // of two frames, 0.5 units, covers that.
    EXPECT_NEAR(last, Saw::PlayerSpeed * 3, Saw::PlayerSpeed * 2.0f / 60) << "45 units in 3 s";
    // Two frames of margin for the return, as the loop may have stopped just before it.
    Step(2);
    EXPECT_EQ(saw.CurrentRole(), Saw::Role::Idle);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(destroyedInPool) << "Destroyed comes after the saw is back in the pool";
}

TEST_F(SawTest, FlightSpeedFollowsTheOwner) {
    Play();
    FakeBot& bot = AddBot("Bot", {6, 0, 6});
    struct Case { const char* name; SawCollector* collector; float speed; };
    const Case cases[] = {{"player", &Collector(), Saw::PlayerSpeed},
                          {"bot", bot.GetComponent<SawCollector>(), Saw::BotSpeed}};
    // Each saw flies for 60 frames, which is one second, so the distance covered can be compared
    // with the speed as it stands.
    for (auto& c : cases) {
        Saw& saw = GiveSaw(*c.collector);
        EXPECT_EQ(saw.Owner()->IsPlayer(), c.collector == &Collector()) << c.name;
        glm::vec3 start = saw.GetTransform().Position();
        c.collector->FireSaw();
        Step(60);
        EXPECT_NEAR(glm::length(saw.GetTransform().Position() - start), c.speed, 0.05f) << c.name;
    }
}

// --- Growth and re-use -------------------------------------------------------------------------

TEST_F(SawTest, LoadedSawGrowsOnceMovedAndStopsAtTheLimitCountingTheFighter) {
    Play();
    Saw& saw = GiveSaw(Collector());
    P().GetTransform().SetLocalScale(glm::vec3(2));  // a grown fighter: its scale counts
    // Taken before growth is switched on, as the slot offset is not zero: a loaded saw sits one
    // start radius in front of the weapon.
    float z0 = saw.GetTransform().LocalPosition().z;
    saw.SetMoved(true);
    Step(30);  // half a second
    float grown = saw.GetTransform().LocalScale().x - saw.StartScale();
    // Growth runs at a third of a unit per second, so half a second gives about 0.167.
    EXPECT_NEAR(grown, 0.5f / 3, 0.01f);
    // The scale acts as a diameter. Growing by 0.167 moves the centre forward by half of it, about
    // 0.083, and so the edge next to the fighter keeps its place.
    EXPECT_NEAR(saw.GetTransform().LocalPosition().z - z0, grown / 2, 1e-4f) << "rear edge stays";
    EXPECT_NEAR(Collector().SawScale(), saw.GetTransform().LocalScale().x, 1e-6f);
    // Ten more seconds, in which a saw without a limit would gain another 3.3 units.
    Step(600);
    float limit = saw.m_MaxSize / 2;  // local size x fighter size reaches the limit
    EXPECT_GE(saw.GetTransform().LocalScale().x, limit);
    // The limit may be passed by the growth of one frame, since the size is compared between
    // frames: 1/3 per second over 60 frames is 1/180.
    EXPECT_LE(saw.GetTransform().LocalScale().x, limit + 1.0f / 180 + 1e-5f);
}

TEST_F(SawTest, ASawTakenFromThePoolAgainStartsFresh) {
    Play();
    Saw& saw = GiveSaw(Collector());
    saw.SetMoved(true);
    Step(30);
    Collector().FireSaw();
    // Back in the pool when its flight ends; caught right then, before a spawn point (refilled
    // after a bot's pickup) can take it out again.
    for (int i = 0; i < 200 && saw.CurrentRole() != Saw::Role::Idle; ++i) Step();
    ASSERT_EQ(saw.CurrentRole(), Saw::Role::Idle);
    Saw* again = nullptr;
    // Saws popped on the way are not put back, so the loop works through the idle ones until the
    // wanted saw turns up. The bound of 40 keeps a lost saw from hanging the test.
    for (int i = 0; i < 40 && again != &saw; ++i) again = &PopSaw({1, 0.6f, 1});
    ASSERT_EQ(again, &saw);
    EXPECT_EQ(saw.Owner(), nullptr);
    EXPECT_FALSE(saw.Moved());
    EXPECT_FALSE(saw.Fired());
    EXPECT_TRUE(saw.CanCollect());
    EXPECT_FALSE(saw.m_BoxCollider->Enabled());
    EXPECT_FALSE(saw.m_Trail->ActiveSelf());
    // Compared exactly: the scale has to be set back to its start value, not shrunk towards it.
    EXPECT_EQ(saw.GetTransform().LocalScale(), glm::vec3(saw.StartScale()));
    // Infinity stands for no flight end being set. A finite time left over from the last throw
    // would send a waiting pickup back to the pool.
    EXPECT_TRUE(std::isinf(saw.TimeToDestroy()));
}

// --- What a hit does -------------------------------------------------------------------------

struct HitCase {
    const char* name;
    bool playerThrows;   // else the bot throws
    const char* target;  // "player", "bot", "prop", "untagged"
    // Levels given to the two fighters before the throw; 0 leaves a fighter ungrown. For a target
    // that is no fighter, the victim's level is not used.
    int throwerLevel, victimLevel;
    bool cut;
    int throwerLevelAfter;
    // The whole list of impacts in order, so an extra buzz fails a case just as a missing one
    // does. Empty means that nothing may be felt.
    std::vector<engine::HapticImpact> felt;
};

class SawHit : public SawTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(SawHit, CutsAndGrowsTheThrower) {
    const HitCase& c = GetParam();
    Play();
    Step(20);  // past the first 0.2 s, so the vibration limit does not hide an impact
    FakeBot& bot = AddBot("Bot", {5, 0, 5});
    SceneObject& prop = AddBox("Prop", {-5, 0, 5});
    SceneObject& plain = AddBox("Plain", {-5, 0, -5});
    // Apart from its place this box is the same as the prop, so the tag alone decides that it is
    // not cut.
    plain.SetTag("Untagged");
    Step();

    SawCollector& thrower = c.playerThrows ? Collector() : *bot.GetComponent<SawCollector>();
    // The cast gives both branches a common type, as the player and the bot share only the IPlayer
    // interface.
    IPlayer& throwerFighter = c.playerThrows ? static_cast<IPlayer&>(P()) : bot;
    Saw& saw = GiveSaw(thrower);
    // Grow with a number sets that level, so 0 is skipped here to leave the fighter as it was
    // created.
    if (c.throwerLevel) throwerFighter.GetGrower()->Grow(c.throwerLevel);
    SceneObject* target = &prop;
    if (std::string(c.target) == "player") target = &P().GetSceneObject();
    if (std::string(c.target) == "bot") target = &bot.GetSceneObject();
    if (std::string(c.target) == "untagged") target = &plain;
    // A prop yields no IPlayer and is passed over. The player and the bot are found through the
    // same interface.
    if (IPlayer* v = target->GetComponent<IPlayer>(); v && c.victimLevel) v->GetGrower()->Grow(c.victimLevel);
    thrower.FireSaw();

    // Called straight after the throw with no frame between, so this is the only hit that can
    // count and the flight has not run on.
    saw.OnCollisionEnter(HitOn(*target));
    EXPECT_EQ(!target->ActiveSelf(), c.cut) << c.name;
    EXPECT_EQ(throwerFighter.GetGrower()->Level(), c.throwerLevelAfter) << c.name;
    EXPECT_EQ(engine::Haptics::Recorded(), c.felt) << c.name;
    EXPECT_EQ(saw.CurrentRole(), Saw::Role::Thrown) << "flies on after a cut";
}

// After cutting a fighter the thrower has the higher of the victim's level and its own plus one: 2
// against 5 gives 5, 2 against 2 gives 3, 3 against 1 gives 4. A prop leaves the level alone.
// Tests are named by index because the case names hold spaces and punctuation, which test names
// may not.
INSTANTIATE_TEST_SUITE_P(Cases, SawHit, ::testing::Values(
    HitCase{"own thrower is never cut", true, "player", 0, 0, false, 0, {}},
    HitCase{"a prop: cut, nobody grows, a medium buzz", true, "prop", 2, 0, true, 2, {engine::HapticImpact::Medium}},
    HitCase{"a higher bot: the thrower jumps to its level", true, "bot", 2, 5, true, 5, {engine::HapticImpact::Medium}},
    HitCase{"an equal bot: one level up", true, "bot", 2, 2, true, 3, {engine::HapticImpact::Medium}},
    HitCase{"a lower bot: one level up", true, "bot", 3, 1, true, 4, {engine::HapticImpact::Medium}},
    HitCase{"untagged objects are ignored", true, "untagged", 0, 0, false, 0, {}},
    HitCase{"a bot's saw cuts the player: only the death's hard buzz", false, "player", 0, 0, true, 1, {engine::HapticImpact::Heavy}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(SawTest, AContactWithoutPointsIsIgnored) {
    Play();
    SceneObject& prop = AddBox("Prop", {-5, 0, 5});
    Saw& saw = GiveSaw(Collector());
    Collector().FireSaw();
    engine::Collision c = HitOn(prop);
    // Only the points are removed; the collider is still that of a prop which one contact would be
    // enough to cut.
    c.Contacts.clear();
    saw.OnCollisionEnter(c);
    EXPECT_TRUE(prop.ActiveSelf());
}

// Through the physics: one throw cuts everything on its path, never its thrower.
TEST_F(SawTest, OneThrowCutsEveryFighterAndPropOnItsPath) {
    Play();
    glm::vec3 p = P().GetTransform().Position();
    P().GetTransform().SetRotation(glm::quat(1, 0, 0, 0));  // facing +z
    // The targets stand 4, 7 and 10 units ahead in one line. At 15 units per second, the 60 frames
    // below carry the saw past the last of them.
    FakeBot& near = AddBot("NearBot", p + glm::vec3(0, 0, 4));
    SceneObject& prop = AddBox("Prop", p + glm::vec3(0, 0, 7));
    FakeBot& far = AddBot("FarBot", p + glm::vec3(0, 0, 10));
    Saw& saw = GiveSaw(Collector());
    Step();
    Collector().FireSaw();
    Step(60);
    EXPECT_FALSE(near.GetSceneObject().ActiveSelf());
    EXPECT_FALSE(prop.ActiveSelf());
    EXPECT_FALSE(far.GetSceneObject().ActiveSelf());
    EXPECT_TRUE(P().GetSceneObject().ActiveSelf());
    // Both bots are at level 0, so each cut adds one: 0 to 1, then 1 to 2. The prop between them
    // adds nothing.
    EXPECT_EQ(P().GetGrower()->Level(), 2) << "two fighters cut";
    EXPECT_EQ(saw.CurrentRole(), Saw::Role::Thrown);
}

// --- Spawn points ----------------------------------------------------------------------------

TEST_F(SawTest, EveryPointHoldsOnePickupFromTheStart) {
    Boot();
    Step();
    auto points = Points();
    // Also keeps the loop below from passing on an empty list.
    ASSERT_GE(points.size(), 3u);
    for (auto* p : points) {
        ASSERT_NE(p->SawInstance(), nullptr);
        EXPECT_EQ(p->SawInstance()->CurrentRole(), Saw::Role::Pickup);
        EXPECT_EQ(p->SawInstance()->GetTransform().Parent(), &p->GetTransform());
        EXPECT_EQ(p->GetSceneObject().Tag(), "SawSpawn");
        EXPECT_NEAR(glm::length(p->SawInstance()->GetTransform().Position() - p->GetTransform().Position()), 0, 1e-5f);
    }
}

TEST_F(SawTest, ATakenPickupIsReplacedThreeToFiveSecondsLater) {
    Play();
    auto points = Points();
    double t = engine::Time::Now();
    // All pickups are taken within one frame, so a single start time serves for every point.
    for (auto* p : points) Touch(Collector(), *p->SawInstance());
    for (auto* p : points) { EXPECT_EQ(p->SawInstance(), nullptr); }
    // A delay of -1 means not refilled yet, and only the first refill is written down. A point
    // that stays empty keeps its -1 and fails the lower bound below.
    std::vector<double> delays(points.size(), -1);
    for (int f = 0; f < 6 * 60; ++f) {
        Step();
        for (size_t i = 0; i < points.size(); ++i)
            if (delays[i] < 0 && points[i]->SawInstance()) delays[i] = engine::Time::Now() - t;
    }
    for (double d : delays) {
        EXPECT_GT(d, 3.0);
        // A wait that ends between two frames shows on the next one, so the longest allowed delay
        // is 5 s plus one frame.
        EXPECT_LE(d, 5.0 + 1.0 / 60 + 1e-6);
    }
    EXPECT_NE(*std::min_element(delays.begin(), delays.end()), *std::max_element(delays.begin(), delays.end()))
        << "each wait is drawn anew";
}

TEST_F(SawTest, SetUpRefillsAtOnceAndKeepsUntouchedPickups) {
    Play();
    auto points = Points();
    Saw* untouched = points[1]->SawInstance();
    glm::vec3 where = untouched->GetTransform().Position();
    Saw* taken = points[0]->SawInstance();
    // Empties point 0 and starts its respawn wait; the level is then set up again before that wait
    // is over.
    Touch(Collector(), *taken);
    Controller().LoseLevel();
    Controller().Restart();
    ASSERT_NE(points[0]->SawInstance(), nullptr) << "refilled within the set-up";
    EXPECT_NE(points[0]->SawInstance(), taken);
    EXPECT_EQ(points[1]->SawInstance(), untouched) << "a pickup still there is not replaced";
    EXPECT_EQ(untouched->GetTransform().Position(), where);
    EXPECT_EQ(untouched->CurrentRole(), Saw::Role::Pickup);
    // Six seconds outlast the longest wait of five, so a timer left from before the set-up would
    // have put a second saw on the point by now.
    Step(6 * 60);  // the respawn timer of point 0 runs out meanwhile
    int saws = 0;
    for (size_t i = 0; i < points[0]->GetTransform().ChildCount(); ++i)
        saws += points[0]->GetTransform().GetChild(i)->GetComponent<Saw>() != nullptr;
    EXPECT_EQ(saws, 1) << "one saw per point";
}

// --- Collector -------------------------------------------------------------------------------

TEST_F(SawTest, FirstSawIsLoadedTheRestStackInThePack) {
    Play();
    Saw& a = GiveSaw(Collector());
    Saw& b = GiveSaw(Collector());
    Saw& c = GiveSaw(Collector());
    Saw& d = GiveSaw(Collector());
    Step(12);  // the pack tweens take 0.15 s
    EXPECT_EQ(Collector().Saw(), &a);
    EXPECT_EQ(a.GetTransform().Parent(), Collector().m_Weapon.Get());
    // The loaded saw is pushed forward by its own radius, so its rear edge and not its centre sits
    // on the slot.
    EXPECT_EQ(a.GetTransform().LocalPosition(), glm::vec3(0, 0, a.StartRadius()));
    const float heights[] = {0, 0.35f, 0.7f};
    Saw* packed[] = {&b, &c, &d};
    // Each packed saw lies 0.35 above the one before: b at 0, c at 0.35, d at 0.7.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(packed[i]->GetTransform().Parent(), Collector().m_SawPack.Get());
        glm::vec3 lp = packed[i]->GetTransform().LocalPosition();
        EXPECT_NEAR(lp.y, heights[i], 1e-5f);
        EXPECT_NEAR(lp.x, 0, 1e-5f);
        EXPECT_NEAR(lp.z, 0, 1e-5f);
        EXPECT_EQ(packed[i]->CurrentRole(), Saw::Role::Packed);
        EXPECT_FALSE(packed[i]->Animator()->Enabled()) << "packed saws do not spin";
    }
    EXPECT_TRUE(a.Animator()->Enabled());
    EXPECT_EQ(a.Animator()->CurrentState(), "SawRotate");
    EXPECT_EQ(Collector().Count(), 4);
    EXPECT_EQ(Count("Collected"), 4);

    Collector().FireSaw();
    // The pack gives back the newest saw first: d went in last and comes out first, while b and c
    // stay.
    EXPECT_EQ(Collector().Saw(), &d) << "the top of the pack is loaded";
    EXPECT_EQ(Collector().Count(), 3);
    EXPECT_EQ(d.Owner(), static_cast<IPlayer*>(&P()));
}

TEST_F(SawTest, ThrowRightAfterPackingStillReloadsExactlyInTheSlot) {
    Play();
    GiveSaw(Collector());
    Saw& b = GiveSaw(Collector());
    Step(3);  // mid-way into its pack tweens
    Collector().FireSaw();
    // A third of a second, longer than what is left of the tweens. If they were still running
    // after the reload, they would pull the saw off the slot, and the exact comparisons below
    // would fail.
    Step(20);
    EXPECT_EQ(Collector().Saw(), &b);
    EXPECT_EQ(b.GetTransform().LocalPosition(), glm::vec3(0, 0, b.StartRadius()));
    EXPECT_EQ(b.GetTransform().LocalRotation(), glm::quat(1, 0, 0, 0));
}

TEST_F(SawTest, TakenOrFlyingSawsAreNotPickedUpButAReturnedOneCanBe) {
    Play();
    FakeBot& bot = AddBot("Bot", {6, 0, 6});
    SawCollector& other = *bot.GetComponent<SawCollector>();
    Saw& saw = GiveSaw(Collector());
    Touch(other, saw);
    EXPECT_EQ(other.Count(), 0) << "taken by the player already";
    Collector().FireSaw();
    Touch(other, saw);
    Touch(Collector(), saw);
    EXPECT_EQ(other.Count(), 0) << "in flight";
    EXPECT_EQ(Collector().Count(), 0) << "in flight, not even by its thrower";
    // 200 frames are 3.3 s, a little more than the 3 s of a flight.
    Step(200);
    ASSERT_EQ(saw.CurrentRole(), Saw::Role::Idle);
    EXPECT_FALSE(Collector().Owns(&saw)) << "forgotten once back in the pool";
    Saw* again = nullptr;
    for (int i = 0; i < 40 && again != &saw; ++i) again = &PopSaw();
    ASSERT_EQ(again, &saw);
    Touch(Collector(), saw);
    EXPECT_EQ(Collector().Saw(), &saw) << "respawned: the thrower can take it again";
}

TEST_F(SawTest, HintShowsAtTheFirstPickupAndHidesAtTheThrowOrLevelEnd) {
    Play();
    SceneObject* hint = Collector().SawTutorial();
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->ActiveSelf());
    GiveSaw(Collector());
    EXPECT_TRUE(hint->ActiveSelf());
    // The player has just grabbed a saw: the hint tells the next step, not the last one.
    const engine::Text* line = hint->GetComponentInChildren<engine::Text>(true);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetText(), "Lift to throw!");
    Collector().FireSaw();
    EXPECT_FALSE(hint->ActiveSelf());
    GiveSaw(Collector());
    EXPECT_FALSE(hint->ActiveSelf()) << "once a level";

    FakeBot& bot = AddBot("Bot", {6, 0, 6});
    // The bot gets the player's real hint object, so the check below rests on who picks up the saw
    // and not on a missing hint.
    bot.GetComponent<SawCollector>()->SetSawTutorial(hint);
    GiveSaw(*bot.GetComponent<SawCollector>());
    EXPECT_FALSE(hint->ActiveSelf()) << "bots never show it";

    Controller().LoseLevel();
    Controller().Restart();
    Step();
    GiveSaw(Collector());
    EXPECT_TRUE(hint->ActiveSelf()) << "again in the next level";
    // The hint is still showing from the pickup above and no saw is thrown from here on, so only
    // the end of the level can hide it.
    Controller().StartLevel();
    Step();
    Controller().LoseLevel();
    EXPECT_FALSE(hint->ActiveSelf()) << "hidden when the level ends";
}

TEST_F(SawTest, SawScaleIsOneWithNothingLoaded) {
    Play();
    EXPECT_EQ(Collector().SawScale(), 1);
    Saw& s = GiveSaw(Collector());
    EXPECT_FLOAT_EQ(Collector().SawScale(), s.StartScale());
    // The pack is empty, so nothing reloads and the scale falls back to 1.
    Collector().FireSaw();
    EXPECT_EQ(Collector().SawScale(), 1);
}

}  // namespace
}  // namespace game::test
