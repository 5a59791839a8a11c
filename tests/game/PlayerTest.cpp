// The player on the real scene: full speed at any push, the throw on the last finger's lift,
// idle and run played once per transition, death ending the level, the win dance; and the skin
// switcher it shows its body through.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Renderers.h"
#include "game/fighters/Joystick.h"
#include "game/fighters/Player.h"
#include "game/saws/Saw.h"
#include "game/saws/SawCollector.h"
#include "game/saws/SawPool.h"
#include "game/fighters/Skins.h"
#include "game/slicing/SlicedObject.h"
#include "game/services/Vibrator.h"
#include "tests/game/GameFixture.h"
#include "engine/systems/DefaultSystems.h"
#include "game/diagnostics/RunReset.h"

namespace game::test {
namespace {

const glm::vec2 StickPoint(540, 700);  // on the play screen, clear of every other element

class PlayerTest : public GameTest {
protected:
    SawCollector& Collector() { return *P().GetSawCollector(); }
    Joystick& Stick() { return *Levels().m_Joystick; }
    // A saw out of the pool, touched by the player's body.
    Saw& GiveSaw() {
        // The saw appears 0.6 above the player's position, and the collector's trigger handler is
        // called directly with the saw's collect collider, so the pickup is done when this returns
        // and needs no Step. The first saw given becomes the loaded one; a second goes into the
        // pack.
        Saw* s = SawPool::Instance()->Pop(P().GetTransform().Position() + glm::vec3(0, 0.6f, 0));
        Collector().OnTriggerEnter(*s->m_CollectCollider);
        return *s;
    }
    // Finger 0 on the stick and a drag to `offset` pixels from where it went down; a first move
    // past the drag threshold makes the rest drags however small.
    void Push(glm::vec2 offset) {
        // Each touch event gets its own Step, so down, first move and final move are handled in
        // separate frames. Finger 0 is still down on return: a test that wants the release must
        // call FingerUp(0) itself.
        engine::Input::FingerDown(0, StickPoint);
        Step();
        engine::Input::FingerMove(0, StickPoint + glm::vec2(40, 0));
        Step();
        engine::Input::FingerMove(0, StickPoint + offset);
        Step();
    }
    float Yaw() { return P().GetTransform().EulerAngles().y; }
};

float AngleDiff(float a, float b) {
    // Takes the shorter way round the circle, so yaws either side of north compare as close: 359.8
    // against 0 gives d = 359.8, then min(359.8, 0.2) = 0.2.
    float d = std::fmod(std::abs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

// One push and the heading it must give, in degrees: up is 0, right 90, down 180, so up-left is
// 315 rather than -45.
struct PushCase {
    const char* name;
    glm::vec2 offset;  // pixels; 150 is the rim at this screen size
    float yaw;
};

class PlayerPush : public PlayerTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PlayerPush, RunsAtFullSpeedFacingTheStick) {
    const PushCase& c = GetParam();
    Play();
    Stick().DeadZone(0);  // so that the smallest push counts
    Push(c.offset);
    // Stops here if the stick ignored the push, since the speed and heading checks below mean
    // nothing without input; normalising a zero velocity would give no usable direction.
    ASSERT_NE(Stick().Input(), glm::vec2(0)) << c.name;
    glm::vec3 v = P().Body()->Velocity();
    EXPECT_NEAR(glm::length(v), Player::Speed, 1e-3f) << c.name;
    EXPECT_NEAR(v.y, 0, 1e-6f);
    EXPECT_LT(AngleDiff(Yaw(), c.yaw), 0.5f) << c.name << ": yaw " << Yaw();
    glm::vec3 forward = P().GetTransform().Forward();
    // Both vectors have unit length, so a dot product of 1 means the body faces the way it
    // travels. This holds the two together without relying on the yaw in the table.
    EXPECT_NEAR(glm::dot(glm::normalize(v), forward), 1, 1e-4f) << c.name;
}

// With the rim at 150 pixels, 1.5 is a push of 0.01, 75 is half, and 106.066 on both axes is 150 /
// sqrt(2) each, exactly on the rim; 600 lies well past it. The tests are named by index because
// the case names hold spaces and commas, which gtest doesn't accept in a test name.
INSTANTIATE_TEST_SUITE_P(Cases, PlayerPush, ::testing::Values(
    PushCase{"a push of length 0.01", {1.5f, 0}, 90},
    PushCase{"half way down", {0, -75}, 180},
    PushCase{"on the rim, up-left", {-106.066f, 106.066f}, 315},
    PushCase{"far beyond the rim, up", {0, 600}, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(PlayerTest, RunAndIdleArePlayedOnceEachTransition) {
    Play();
    engine::Animator* a = P().GetAnimator();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->CurrentState(), "Idle");
    Push({0, 100});
    EXPECT_EQ(a->CurrentState(), "Run");
    // Replaying a state would set its time back, so a reading that rises on each step shows the
    // clip was left to run. The pushes below also change direction a little, which must not count
    // as a new transition.
    float t = a->CurrentNormalizedTime();
    for (int i = 0; i < 5; ++i) {
        engine::Input::FingerMove(0, StickPoint + glm::vec2(10.0f * i, 100));  // still pushing
        Step();
        EXPECT_GT(a->CurrentNormalizedTime(), t) << "Run is not restarted while running";
        t = a->CurrentNormalizedTime();
    }
    engine::Input::FingerUp(0);
    Step();
    EXPECT_EQ(a->CurrentState(), "Idle");
    // Compared exactly with zero after a single Step: the body must not coast or slow down
    // gradually.
    EXPECT_EQ(P().Body()->Velocity(), glm::vec3(0)) << "stops at once";
    t = a->CurrentNormalizedTime();
    for (int i = 0; i < 5; ++i) {
        Step();
        EXPECT_GT(a->CurrentNormalizedTime(), t) << "Idle is not restarted while idle";
        t = a->CurrentNormalizedTime();
    }
}

TEST_F(PlayerTest, ThrowsWhenTheLastFingerLifts) {
    Play();
    Saw& saw = GiveSaw();
    ASSERT_EQ(Collector().Saw(), &saw);
    engine::Input::FingerDown(0, StickPoint);
    // Finger 1 is the later touch and goes up first. A throw tied to any finger's release, rather
    // than to none being left down, would fire at that point.
    engine::Input::FingerDown(1, {900, 300});
    Step(2);
    engine::Input::FingerUp(1);
    Step(3);
    EXPECT_FALSE(saw.Fired()) << "one finger is still down";
    engine::Input::FingerUp(0);
    Step(2);
    EXPECT_TRUE(saw.Fired());
    EXPECT_EQ(Collector().Saw(), nullptr);
}

TEST_F(PlayerTest, AFingerDownWhenPlayBeginsArmsTheThrow) {
    Boot();
    engine::Input::FingerDown(0, {540, 960});  // on the start screen, never lifted before play
    Step();
    // The finger went down before this call, so play never sees its press. The throw has to be
    // armed by the finger being held, not by a press during play.
    Controller().StartLevel();
    Step(2);
    // Control must already be on before the finger lifts, otherwise the release would not test the
    // throw at all.
    ASSERT_TRUE(Controller().CanPlayPlayer());
    Saw& saw = GiveSaw();
    engine::Input::FingerUp(0);
    Step(2);
    EXPECT_TRUE(saw.Fired());
}

TEST_F(PlayerTest, ATapWithNoDirectionStillThrowsAndReloads) {
    Play();
    Saw& first = GiveSaw();
    Saw& second = GiveSaw();
    Tap(StickPoint);
    Step();
    EXPECT_EQ(Stick().Input(), glm::vec2(0));
    EXPECT_TRUE(first.Fired());
    EXPECT_EQ(Collector().Saw(), &second) << "the pack's saw is loaded";
    // Two saws were given and one thrown, so one is left, and the loaded saw is included in the
    // count.
    EXPECT_EQ(Collector().Count(), 1);
}

TEST_F(PlayerTest, MovingMarksTheLoadedSawSoItGrows) {
    Play();
    Saw& saw = GiveSaw();
    Step(10);
    EXPECT_FALSE(saw.Moved());
    EXPECT_FLOAT_EQ(saw.GetTransform().LocalScale().x, saw.StartScale()) << "no growth before moving";
    Push({100, 0});
    EXPECT_TRUE(saw.Moved());
}

TEST_F(PlayerTest, BeingCutRaisesDeadThenFailsTheLevelOnceAndBuzzesHard) {
    Play();
    Step(20);  // past the first 0.2 s of game time
    int deadSeen = 0;
    // The handler runs inside Slice, before it returns, so it can check that LevelFailed has not
    // been logged yet. That check is limited to the first cut, because by the second one the
    // failure is already in the log.
    P().Dead().Subscribe([&](IPlayer* p) {
        ++deadSeen;
        EXPECT_EQ(p, static_cast<IPlayer*>(&P()));
        if (deadSeen == 1) { EXPECT_EQ(Count("LevelFailed"), 0) << "Dead comes first"; }
    });
    glm::vec3 pos = P().GetTransform().Position();
    ASSERT_TRUE(P().Sliced()->Slice(pos + glm::vec3(0, 0.9f, 0), {0, 1, 0}));
    // No Step comes between the cut and these checks: death, level failure and the haptic must all
    // happen within the Slice call.
    EXPECT_EQ(deadSeen, 1);
    EXPECT_EQ(Count("Dead"), 1);
    EXPECT_EQ(Count("LevelFailed"), 1);
    std::vector<std::string> order;
    for (auto& e : GameLog::Entries())
        if (e.Name == "Dead" || e.Name == "LevelFailed") order.push_back(e.Name);
    EXPECT_EQ(order, (std::vector<std::string>{"Dead", "LevelFailed"}));
    ASSERT_EQ(engine::Haptics::Recorded().size(), 1u);
    EXPECT_EQ(engine::Haptics::Recorded()[0], engine::HapticImpact::Heavy);
    Step(30);
    // The second cut raises Dead again, so deadSeen goes to 2, while the count of LevelFailed has
    // to stay at 1.
    ASSERT_TRUE(P().Sliced()->Slice(pos + glm::vec3(0, 0.9f, 0), {0, 1, 0})) << "a second cut is not refused";
    EXPECT_EQ(deadSeen, 2);
    EXPECT_EQ(Count("LevelFailed"), 1) << "the level fails once";
}

TEST_F(PlayerTest, WinStopsControlAndDances) {
    Play();
    Saw& loaded = GiveSaw();
    Saw& packed = GiveSaw();
    Push({100, 0});
    P().GetTransform().SetLocalScale(glm::vec3(1.5f));  // as if grown
    P().Crown()->SetActive(true);
    Controller().WinLevel();
    // Finger 0 is still down from Push and now moves after the win, so there is live stick input
    // while the player must no longer respond to it.
    engine::Input::FingerMove(0, StickPoint + glm::vec2(0, -120));
    Step(62);
    EXPECT_EQ(P().GetAnimator()->CurrentState(), "Dancing");
    EXPECT_TRUE(P().Body()->IsKinematic());
    EXPECT_FALSE(P().m_Collider->Enabled());
    EXPECT_FALSE(P().m_Circle->ActiveSelf());
    EXPECT_FALSE(P().Crown()->ActiveSelf());
    glm::vec3 e = P().GetTransform().EulerAngles();
    EXPECT_LT(AngleDiff(e.y, 180), 0.01f);
    EXPECT_LT(AngleDiff(e.x, 0), 0.01f);
    // The scale was set to 1.5 above, so reading 1 here shows that the win undoes the growth.
    EXPECT_NEAR(P().GetTransform().LocalScale().x, 1, 1e-5f);
    // The loaded saw and the one in the pack are both given up: each must be idle and inactive.
    for (Saw* s : {&loaded, &packed}) {
        EXPECT_EQ(s->CurrentRole(), Saw::Role::Idle);
        EXPECT_FALSE(s->GetSceneObject().ActiveSelf());
    }
    EXPECT_FALSE(Collector().m_Weapon->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(Collector().m_SawPack->GetSceneObject().ActiveSelf());
    // Push left finger 0 down, and engine::Input is reached through static calls, so the touch is
    // ended here instead of being left held.
    engine::Input::FingerUp(0);
}

// --- Skins, on a small scene of three variants ------------------------------------------------

class SkinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::ResetRun();
        engine::Log::SetQuiet(true);
        scene.reset();  // one scene at a time: the old one goes before the new one is made
        scene = std::make_unique<engine::Scene>();
        engine::DefaultSystems(*scene);
        auto ctl = std::make_shared<engine::AnimatorController>();
        engine::AnimatorLayer layer;
        layer.States = {{"Idle", "", 1, true, 1}, {"Dancing", "", 2, true, 1}};
        ctl->Layers.push_back(layer);
        engine::SceneObject& character = scene->CreateObject("Character");
        skins = &character.AddComponent<Skins>();
        // Each variant has its Animator on the outer object and its MeshRenderer on a child, so
        // the tests can tell hiding a variant by its active flag from hiding it by its renderer.
        // Only variant 0 starts active. All variants are in m_Skins before the scene loads.
        for (int i = 0; i < Variants; ++i) {
            engine::SceneObject& v = character.AddChild("Skin" + std::to_string(i));
            auto& a = v.AddComponent<engine::Animator>();
            a.Controller = ctl;
            engine::SceneObject& model = v.AddChild("Model");
            model.AddComponent<engine::MeshFilter>();
            renderers.push_back(&model.AddComponent<engine::MeshRenderer>());
            skins->m_Skins.emplace_back(&a);
            if (i > 0) v.SetActive(false);
        }
        scene->Load();
    }
    // One flag per entry, in m_Skins order. It reads the variant's own active flag and says
    // nothing about its renderer.
    std::vector<bool> Shown() const {
        std::vector<bool> out;
        for (auto& s : skins->m_Skins) out.push_back(s->GetSceneObject().ActiveSelf());
        return out;
    }
    static constexpr int Variants = 3;
    std::unique_ptr<engine::Scene> scene;
    // This pointer and those in renderers refer to components inside the scene, so they are good
    // only while that scene lives.
    Skins* skins = nullptr;
    std::vector<engine::MeshRenderer*> renderers;
};

TEST_F(SkinsTest, InitShowsOneVariantAndReturnsItsAnimator) {
    struct Case { int index; std::vector<bool> shown; int returned; };
    const Case cases[] = {
        {2, {false, false, true}, 2},
        {0, {true, false, false}, 0},
        {1, {false, true, false}, 1},
        {Variants, {true, false, false}, 0},  // a damaged save's index: the first skin instead
        {-5, {true, false, false}, 0},
    };
    for (auto& c : cases) {
        // Starts each case from variant 1. Without it, the -5 case would begin with variant 0
        // already showing from the case before, and would pass even if Init did nothing.
        skins->SetSkin(1);
        engine::Animator* a = skins->Init(c.index);
        EXPECT_EQ(Shown(), c.shown) << "index " << c.index;
        EXPECT_EQ(a, skins->m_Skins[static_cast<size_t>(c.returned)].Get()) << "index " << c.index;
    }
}

TEST_F(SkinsTest, RandomInitShowsExactlyOneAndWithOneVariantThatOne) {
    for (int i = 0; i < 20; ++i) {
        // -1 asks for a random variant, unlike other negative indices such as -5, which fall back
        // to the first. The pick is unknown, so the test checks what holds for any pick: one
        // variant shown, and it is the one returned.
        engine::Animator* a = skins->Init(-1);
        auto shown = Shown();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), true), 1);
        EXPECT_TRUE(a->GetSceneObject().ActiveSelf());
    }
    // The last random pick may have left variant 0 inactive, so Init has to activate it as well as
    // return it.
    skins->m_Skins.resize(1);
    EXPECT_EQ(skins->Init(-1), skins->m_Skins[0].Get());
    EXPECT_TRUE(skins->m_Skins[0]->GetSceneObject().ActiveSelf());
}

TEST_F(SkinsTest, OutOfRangeIndicesChangeNothing) {
    skins->SetSkin(2);
    // Variants (3) and -1 are the nearest indices outside 0 to 2. Here -1 is simply ignored and
    // variant 2 stays shown; it means a random pick only to Init.
    skins->SetSkin(Variants);
    skins->SetSkin(-1);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
    skins->Hide();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
}

TEST_F(SkinsTest, ShopViewSwitchesOnlyRenderers) {
    // The shop view activates every variant and turns the renderers off, so from here visibility
    // depends on the renderer alone. UpdateShopView switches one renderer by index, ignores -1 and
    // 3, and leaves the active flags as they are.
    skins->PrepareForShopView();
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true}));
    for (auto* r : renderers) { EXPECT_FALSE(r->Enabled()); }
    skins->UpdateShopView(1, true);
    skins->UpdateShopView(-1, true);
    skins->UpdateShopView(Variants, true);
    EXPECT_FALSE(renderers[0]->Enabled());
    EXPECT_TRUE(renderers[1]->Enabled());
    EXPECT_FALSE(renderers[2]->Enabled());
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true}));
    skins->UpdateShopView(1, false);
    EXPECT_FALSE(renderers[1]->Enabled());
}

TEST_F(SkinsTest, ShopAnimationRestartsDancingOnEveryVariant) {
    skins->PrepareForShopView();
    for (auto& s : skins->m_Skins) {
        // Every variant is already dancing and moved on by 0.7 before the call, so a time of
        // exactly 0 afterwards can only come from a restart. Nothing advances the animators
        // between the call and the check.
        s->Play("Dancing");
        s->Advance(0.7f);
    }
    skins->PlayShopAnimation();
    for (auto& s : skins->m_Skins) {
        EXPECT_EQ(s->CurrentState(), "Dancing");
        EXPECT_FLOAT_EQ(s->CurrentNormalizedTime(), 0);
    }
}

}  // namespace
}  // namespace game::test
