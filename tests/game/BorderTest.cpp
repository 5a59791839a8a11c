// The arena's edge on the real scene: a fighter that runs off drops under gravity out of control
// and is cut at waist height half a second later, which loses the level for the player; what
// is not a fighter passes through; a fighter is taken once; a saw's cut during the fall does not
// stop the border's; and a new level set up mid-fall leaves nothing to cut.
#include <gtest/gtest.h>

#include <string>
#include <cmath>
#include <functional>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderers.h"
#include "game/fighters/ArenaBorders.h"
#include "game/fighters/CameraFollower.h"
#include "game/fighters/EnemySpawner.h"
#include "game/fighters/Player.h"
#include "game/saws/Saw.h"
#include "game/saws/SawPool.h"
#include "game/slicing/SlicedObject.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

using engine::RigidbodyConstraints;
using engine::SceneObject;

const glm::vec2 StickPoint(540, 700);

class BorderTest : public GameTest {
public:  // the case table reaches these through the fixture
    using GameTest::P;
    engine::Rigidbody& Body() { return *P().Body(); }
    engine::Collider& PlayerCollider() { return *P().GetComponent<engine::CapsuleCollider>(); }
    ArenaBorders& Border() { return *scene->FindObjectOfType<ArenaBorders>(); }
    SceneObject& Root() { return Levels().GlobalRoot()->GetSceneObject(); }
    SlicedObject& Prop() {
        for (auto& c : Root().Children())
            if (auto* s = c->GetComponent<SlicedObject>(); s && !c->GetComponent<IPlayer>()) return *s;
        throw std::runtime_error("no prop");
    }
    // Places the player just inside the rim and holds the stick towards `dir` (x, z), so it runs
    // at full speed as in play.
    void RunAtTheRim(glm::vec3 from, glm::vec2 dir) {
        P().GetTransform().SetPosition(from);
        engine::Input::FingerDown(0, StickPoint);
        Step();
        engine::Input::FingerMove(0, StickPoint + glm::vec2(40, 0));
        Step();
        engine::Input::FingerMove(0, StickPoint + dir * 150.0f);
        Step();
    }
    // Steps until the condition holds; false if it never does within `frames`.
    bool StepUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    // A half of a cut object, by the name the cut gives it.
    SceneObject* Half(const std::string& name) {
        for (auto& c : Root().Children())
            if (c->Name() == name) return c.get();
        return nullptr;
    }
};

TEST_F(BorderTest, RunningOffTheEdgeDropsThePlayerOutOfControlAndCutsItHalfASecondLater) {
    Play();
    const glm::vec3 out = glm::normalize(glm::vec3(0.6f, 0, 0.8f));
    RunAtTheRim(out * 8.0f, {out.x, out.z});
    ASSERT_NEAR(glm::length(Body().Velocity()), Player::Speed, 1e-3f);
    ASSERT_TRUE(StepUntil([&] { return P().Falling(); }, 60)) << "never fell";
    const double fellAt = engine::Time::Now();
    glm::vec3 at = P().GetTransform().Position();
    float r = glm::length(glm::vec2(at.x, at.z));
    // The body has just cleared the floor's rim (9, capsule radius 0.35): it drops free.
    EXPECT_GE(r, 9.3f);
    EXPECT_LE(r, 9.5f);
    EXPECT_EQ(Count("Falling"), 1);

    EXPECT_TRUE(Body().UseGravity());
    EXPECT_FALSE(Any(Body().Constraints() & RigidbodyConstraints::FreezePositionY));
    EXPECT_EQ(Body().Constraints() & (RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ),
              RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ)
        << "the other freezes stay";

    // No more control: pulling the stick back changes nothing; the fighter sails on and drops.
    engine::Input::FingerMove(0, StickPoint - glm::vec2(out.x, out.z) * 150.0f);
    Step(10);
    glm::vec3 v = Body().Velocity();
    EXPECT_GT(glm::dot(glm::vec3(v.x, 0, v.z), out), 4.5f) << "still heading out";
    EXPECT_LT(P().GetTransform().Position().y, -0.08f) << "dropping";
    EXPECT_LT(v.y, 0);

    ASSERT_TRUE(StepUntil([&] { return Count("Sliced") > 0; }, 60));
    // Exactly half a second, to the frame.
    double waited = engine::Time::Now() - fellAt;
    EXPECT_GE(waited, ArenaBorders::FallDelay - 1e-6);
    EXPECT_LT(waited, ArenaBorders::FallDelay + 1.0 / 60);
    EXPECT_FALSE(P().GetSceneObject().ActiveSelf()) << "cut and switched off";

    // Cut 0.75 above the fighter's position, across its up: the top half starts there and the
    // bottom half ends there (the halves keep the body's local frame, scale 1).
    SceneObject* top = Half("Player (top)");
    SceneObject* bottom = Half("Player (bottom)");
    ASSERT_TRUE(top && bottom);
    glm::vec3 lo, hi;
    top->GetComponent<engine::MeshFilter>()->SharedMesh->Bounds(lo, hi);
    EXPECT_NEAR(lo.y, ArenaBorders::CutHeight, 0.02f);
    bottom->GetComponent<engine::MeshFilter>()->SharedMesh->Bounds(lo, hi);
    EXPECT_NEAR(hi.y, ArenaBorders::CutHeight, 0.02f);

    // The player's cut loses the level, death first.
    EXPECT_EQ(Count("Dead"), 1);
    EXPECT_EQ(Count("LevelFailed"), 1);
    EXPECT_LE(FrameOf("Falling"), FrameOf("Sliced"));
    EXPECT_FALSE(Controller().CanPlayPlayer());
    EXPECT_TRUE(Border().PendingCuts().empty());
}

TEST_F(BorderTest, OnlyAFighterIsTakenAndOnlyOnce) {
    struct Case {
        const char* name;
        std::function<engine::Collider&(BorderTest&)> touch;  // what enters the border
        int touches;
        int falls;  // fighters taken, and so cut half a second later
    };
    const Case cases[] = {
        {"the player", [](BorderTest& t) -> engine::Collider& { return t.PlayerCollider(); }, 1, 1},
        {"the player twice", [](BorderTest& t) -> engine::Collider& { return t.PlayerCollider(); }, 2, 1},
        {"a prop", [](BorderTest& t) -> engine::Collider& { return *t.Prop().GetComponent<engine::Collider>(); }, 1, 0},
        {"an untagged fighter",
         [](BorderTest& t) -> engine::Collider& {
             t.P().GetSceneObject().SetTag("Untagged");
             return t.PlayerCollider();
         },
         1, 0},
        {"a saw pickup",
         [](BorderTest& t) -> engine::Collider& { return *SawPool::Instance()->Pop({0, 0.6f, 8.8f})->m_CollectCollider; }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameLog::Clear();
        Play();
        engine::Collider& col = c.touch(*this);
        SlicedObject& prop = Prop();
        for (int i = 0; i < c.touches; ++i) {
            Border().OnTriggerEnter(col);
            Step();
        }
        EXPECT_EQ(Count("Falling"), c.falls);
        EXPECT_EQ(P().Falling(), c.falls == 1);
        EXPECT_EQ(Body().UseGravity(), c.falls == 1);
        Step(40);
        EXPECT_EQ(Count("Sliced"), c.falls);
        EXPECT_EQ(Count("Dead"), c.falls);
        EXPECT_TRUE(prop.IsWhole());
        EXPECT_EQ(Border().Falls(), c.falls);
        scene.reset();
    }
}

TEST_F(BorderTest, ASawCutDuringTheFallDoesNotStopTheBordersCut) {
    Play();
    Border().OnTriggerEnter(PlayerCollider());
    Step(10);
    SlicedObject& body = *P().Sliced();
    ASSERT_TRUE(body.Slice(P().GetTransform().Position() + glm::vec3(0, 1.2f, 0), {0.3f, 1, 0}));
    EXPECT_EQ(Count("Dead"), 1);
    EXPECT_EQ(Count("LevelFailed"), 1);
    Step(30);
    // The body still exists (switched off), so the border cuts it again; the level ends once.
    EXPECT_EQ(Count("Sliced"), 2);
    EXPECT_EQ(Count("Dead"), 2);
    EXPECT_EQ(Count("LevelFailed"), 1);
}

TEST_F(BorderTest, ANewLevelSetUpMidFallLeavesNothingToCut) {
    Play();
    RunAtTheRim({0, 0, 8.5f}, {0, 1});
    ASSERT_TRUE(StepUntil([&] { return P().Falling(); }, 30));
    engine::Input::FingerUp(0);
    Step(10);
    Controller().LoseLevel();
    Controller().Restart();  // the falling fighter goes with the old level root at frame end
    Step();
    Player& fresh = P();
    Step(40);
    EXPECT_EQ(Count("Sliced"), 0) << "the old fighter is gone; nothing was cut";
    EXPECT_TRUE(Border().PendingCuts().empty());
    EXPECT_FALSE(fresh.Falling());
    EXPECT_TRUE(fresh.GetSceneObject().ActiveSelf());
    EXPECT_FALSE(fresh.Body()->UseGravity());
    EXPECT_TRUE(Any(fresh.Body()->Constraints() & RigidbodyConstraints::FreezePositionY));
    // The camera has moved on to the new player and sits at its start offset again.
    auto& cam = *scene->FindObjectOfType<CameraFollower>();
    EXPECT_EQ(cam.Target(), fresh.GetGrower());
    EXPECT_EQ(cam.OffsetY(), 0);
    glm::vec3 d = cam.GetTransform().Position() - fresh.GetTransform().Position() - cam.StartOffset();
    EXPECT_LT(glm::length(d), 1e-4f);
    // And the new fighter is taken as any other once it is over the edge.
    fresh.GetTransform().SetPosition({0, 0, -9.6f});
    EXPECT_TRUE(StepUntil([&] { return Count("Sliced") == 1; }, 60));
    EXPECT_EQ(Count("Falling"), 2);
}

// Bots fall like the player: every fighter of the level put over the edge is taken and cut.
TEST_F(BorderTest, EveryFighterOfTheLevelFallsAndIsCut) {
    Play();
    std::vector<IPlayer*> fighters{&P()};
    for (IPlayer* bot : EnemySpawner::Instance()->Enemies()) fighters.push_back(bot);
    for (size_t i = 0; i < fighters.size(); ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(fighters.size());
        // Inside the border's trigger ring and clear of the rim, so each one drops straight away
        // (a fighter whose body still overlaps the rim may catch on it for a few frames).
        constexpr float r = 10.2f;
        dynamic_cast<engine::Component*>(fighters[i])->GetTransform().SetPosition({std::sin(a) * r, 0, std::cos(a) * r});
    }
    Step(2);
    for (IPlayer* f : fighters) { EXPECT_TRUE(f->Falling()); }
    EXPECT_EQ(Count("Falling"), static_cast<int>(fighters.size()));
    Step(30);
    for (IPlayer* f : fighters) {
        auto* c = dynamic_cast<engine::Component*>(f);
        SCOPED_TRACE(c->GetSceneObject().Name());
        EXPECT_FALSE(c->GetSceneObject().ActiveSelf()) << "cut";
        EXPECT_LT(c->GetTransform().Position().y, -0.5f) << "after a drop";
    }
    EXPECT_GE(Count("Dead"), static_cast<int>(fighters.size()));
}

}  // namespace
}  // namespace game::test
