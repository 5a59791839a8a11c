/*
 * Runs tweens in fixed time steps on a test scene and checks the values they write, when their
 * callbacks run and when they count as finished. Tests usually make an object, start a tween,
 * chain its settings, then call Step. A tween reads its start value at its first step, or when its
 * delay is over, so settings and positions changed before then still count. Tests that loop over
 * cases keep one scene throughout, which is why each pass makes its own object. Step counts and
 * durations belong together: changing one without the other moves the expected values.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "tests/core/Fixture.h"
#include "engine/systems/DefaultSystems.h"

using namespace engine;
using namespace engine::test;

namespace {

// Sixty steps make one second, so durations of 0.25 and 0.5 end on steps 15 and 30. As a float,
// 1/60 is rounded, so the tests also require a tween to end on the expected step despite small
// errors in the summed time.
constexpr float Dt = 1.0f / 60;

class TweenTest : public SceneTest {
protected:
    // The object belongs to the scene and the caller gets only a reference, valid until the object
    // or the scene is destroyed. Names may repeat: looped tests make several objects called "t" in
    // one scene.
    Transform& Make(const std::string& name = "t", glm::vec3 pos = glm::vec3(0)) {
        Transform& t = scene->CreateObject(name).GetTransform();
        t.SetPosition(pos);
        return t;
    }
};

// Yaw in (-180, 180].
float SignedYaw(const Transform& t) {
    // At most one turn is taken off: 350 becomes -10, while 180 stays 180.
    float y = Transform::ToEuler(t.Rotation()).y;
    return y > 180 ? y - 360 : y;
}

TEST_F(TweenTest, EveryEaseLandsExactlyOnTheEndAtTheDuration) {
    const Ease eases[] = {Ease::Linear,    Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad, Ease::OutCubic,
                          Ease::InOutSine, Ease::OutBack,   Ease::OutElastic, Ease::OutBounce};
    // An ease whose formula gives only nearly 1 at the end would miss these values in the last
    // bits, and the exact comparison below would fail.
    const glm::vec3 end(3.3f, -1.7f, 0.1f);
    for (Ease e : eases) {
        SCOPED_TRACE(static_cast<int>(e));
        Transform& t = Make();
        int done = 0;
        Tween::Move(t, end, 1.0f).SetEase(e).OnComplete([&] { ++done; });
        // After 59 of 60 steps the tween must still be running, even for eases that have already
        // reached or passed the end value by then.
        Step(59, Dt);
        EXPECT_EQ(done, 0);
        EXPECT_TRUE(Tween::IsTweening(t));
        Step(1, Dt);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(t.Position(), end);  // exact, not merely close
        EXPECT_FALSE(Tween::IsTweening(t));
        // Further steps show that a finished tween neither calls back again nor writes the value
        // again.
        Step(5, Dt);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(t.Position(), end);
    }
}

TEST_F(TweenTest, EachKindReachesItsTargetInTheStatedTime) {
    Transform& parent = Make("parent", {5, 0, 0});
    parent.SetLocalScale(glm::vec3(2));
    Transform& child = scene->CreateObject("child", &parent.GetSceneObject()).GetTransform();
    // Move aims at a world position. With the parent at x = 5 and its scale going from 2 to 1, the
    // child's local position must be worked out against the parent's current scale; one computed
    // at the start would miss the target.
    Tween::Move(child, {1, 2, 3}, 0.5f);
    Tween::Scale(parent, 1.0f, 0.25f);
    Transform& other = Make("other");
    Tween::LocalMove(other, {0, 1, 0}, 0.25f);
    Tween::Rotate(other, glm::vec3(0, 180, 0), 0.5f);
    // Ends the two quarter-second tweens and leaves the two half-second ones midway.
    Step(15, Dt);  // 0.25 s
    EXPECT_EQ(parent.LocalScale(), glm::vec3(1));
    EXPECT_EQ(other.LocalPosition(), glm::vec3(0, 1, 0));
    EXPECT_TRUE(Tween::IsTweening(child));
    Step(15, Dt);
    // The parent's scale changed under the child mid-way; the world target is still met.
    EXPECT_NEAR(glm::length(child.Position() - glm::vec3(1, 2, 3)), 0, 1e-5f);
    EXPECT_NEAR(Transform::ToEuler(other.Rotation()).y, 180, 1e-3f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    Transform& a = Make("a");
    Transform& b = Make("b");
    Tween::Move(a, {10, 0, 0}, 1.0f);
    // The linear twin is the control: at half time it stands at 5, so the 7.5 of the other can
    // come only from the default ease.
    Tween::Move(b, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Step(30, Dt);
    EXPECT_NEAR(a.Position().x, 7.5f, 1e-3f);  // 1 - (1 - 0.5)^2
    EXPECT_NEAR(b.Position().x, 5.0f, 1e-3f);
}

TEST_F(TweenTest, FirstStepIsInTheFrameOfCreationAndReadsTheStartThen) {
    Transform& t = Make();
    Tween::Move(t, {60, 0, 0}, 1.0f).SetEase(Ease::Linear);
    t.SetPosition({30, 0, 0});  // placed after the tween was made: the tween starts from here
    Step(1, Dt);
    // One sixtieth of the way from 30 to 60 is 0.5. A start read at creation would give 1, and a
    // first step delayed by a frame would leave 30.
    EXPECT_NEAR(t.Position().x, 30.5f, 1e-4f);
}

TEST_F(TweenTest, ShortestWayCrossesZeroNotOneEighty) {
    // midYaw is the absolute yaw after half the time, maxAbsYaw the largest absolute yaw seen
    // after any of the 60 steps.
    struct Case { RotateMode mode; float midYaw; float maxAbsYaw; };
    const Case cases[] = {
        {RotateMode::Fast, 0, 10},            // 350 → 10 through 0
        {RotateMode::FastBeyond360, 180, 180}, // the angles themselves: 350 down to 10, through 180
    };
    for (auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Transform& t = Make();
        t.SetEulerAngles({0, 350, 0});
        Tween::Rotate(t, glm::vec3(0, 10, 0), 1.0f, c.mode).SetEase(Ease::Linear);
        float widest = 0;
        for (int i = 0; i < 60; ++i) {
            Step(1, Dt);
            widest = std::max(widest, std::abs(SignedYaw(t)));
            if (i == 29) {
                // Compared without its sign, since rounding can put a yaw next to 180 on either
                // side, as 179.99 or -179.99.
                EXPECT_NEAR(std::abs(SignedYaw(t)), c.midYaw, 0.05f);
            }
        }
        EXPECT_NEAR(widest, c.maxAbsYaw, 0.05f);
        EXPECT_NEAR(SignedYaw(t), 10, 1e-3f);
    }
}

TEST_F(TweenTest, LocalRotateToNoneTakesTheShortArc) {
    Transform& parent = Make("p");
    // The turned parent sets local and world rotation apart: a local yaw of 300 is a world yaw of
    // 30, so a tween working in world space would miss the values below.
    parent.SetEulerAngles({0, 90, 0});
    Transform& t = scene->CreateObject("c", &parent.GetSceneObject()).GetTransform();
    t.SetLocalEulerAngles({0, 300, 0});
    Tween::LocalRotate(t, glm::quat(1, 0, 0, 0), 0.15f).SetEase(Ease::Linear);
    Step(5, 0.015f);  // half way: 300 → 330 local, not 300 → 150
    EXPECT_NEAR(Transform::ToEuler(t.LocalRotation()).y, 330, 0.05f);
    Step(5, 0.015f);
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1. glm
    // takes w first, which makes (1, 0, 0, 0) no rotation.
    EXPECT_NEAR(glm::abs(glm::dot(t.LocalRotation(), glm::quat(1, 0, 0, 0))), 1, 1e-6f);
}

TEST_F(TweenTest, PunchScaleShakesAboutTheStartAndReturnsExactly) {
    // Elasticity decides whether the swing also passes under the starting scale: with 1 it must,
    // with 0 it must not.
    struct Case { float elasticity; bool goesBelow; };
    for (Case c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.elasticity);
        Transform& t = Make();
        t.SetLocalScale(glm::vec3(2));
        Tween::PunchScale(t, glm::vec3(0.25f), 0.5f, 10, c.elasticity);
        float hi = 2, lo = 2;
        // Stops one step short of the 30 that fill 0.5 s, so the extremes come from the running
        // punch and the return to the start is checked by itself.
        for (int i = 0; i < 29; ++i) {
            Step(1, Dt);
            hi = std::max(hi, t.LocalScale().x);
            lo = std::min(lo, t.LocalScale().x);
        }
        EXPECT_GT(hi, 2.1f);
        // The start of 2 plus the punch of 0.25 is the ceiling; the small margin is for float
        // rounding.
        EXPECT_LE(hi, 2.25f + 1e-5f);
        if (c.goesBelow) {
            EXPECT_LT(lo, 1.95f);
        } else {
            EXPECT_GE(lo, 2.0f - 1e-6f);
        }
        Step(1, Dt);
        EXPECT_EQ(t.LocalScale(), glm::vec3(2));
        EXPECT_FALSE(Tween::IsTweening(t));
    }
}

TEST_F(TweenTest, ShortPunchStillBumpsOut) {
    // A 0.1 s punch of vibrato 10 after a growth tween: it must still visibly move.
    Transform& t = Make();
    Tween::PunchScale(t, glm::vec3(0.2f), 0.1f, 10, 1);
    float hi = 1;
    // Six steps cover the 0.1 s, so the peak may fall between two samples. That is why only half
    // of the 0.2 punch is demanded.
    for (int i = 0; i < 6; ++i) { Step(1, Dt); hi = std::max(hi, t.LocalScale().x); }
    EXPECT_GT(hi, 1.1f);
    EXPECT_EQ(t.LocalScale(), glm::vec3(1));
}

TEST_F(TweenTest, LinearPathPassesThroughEveryWaypointAtConstantSpeed) {
    Transform& t = Make();
    // Segments of length 1, 1 and 1: with a linear ease each takes a third of the time.
    Tween::Path(t, {{1, 0, 0}, {1, 0, 1}, {2, 0, 1}}, 3.0f).SetEase(Ease::Linear);
    std::vector<glm::vec3> at;
    glm::vec3 prev = t.Position();
    for (int i = 0; i < 180; ++i) {
        Step(1, Dt);
        // Three units in three seconds is 1/60 a frame. The corners fall on steps 60 and 120, so
        // no frame cuts across one and comes out shorter.
        EXPECT_NEAR(glm::length(t.Position() - prev), 1.0f / 60, 1e-4f) << "frame " << i;
        prev = t.Position();
        at.push_back(prev);
    }
    // Positions are stored after each step, so index 59 holds the state after 60 steps, at one
    // second.
    EXPECT_NEAR(glm::length(at[59] - glm::vec3(1, 0, 0)), 0, 1e-4f);
    EXPECT_NEAR(glm::length(at[119] - glm::vec3(1, 0, 1)), 0, 1e-4f);
    EXPECT_EQ(at.back(), glm::vec3(2, 0, 1));
}

TEST_F(TweenTest, CatmullRomPathIsSmoothAndEndsOnTheLastPoint) {
    struct Case { PathType type; float maxTurnDegrees; };
    // As the first waypoint is the object's own position, the path begins with a stretch of no
    // length, which must not upset the movement.
    const std::vector<glm::vec3> way = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {4, 0, 2}};  // starts where t is
    // Ten pieces a segment leave the curve's polyline corners of at most about 26 degrees.
    for (Case c : {Case{PathType::Linear, 90.01f}, Case{PathType::CatmullRom, 30}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Transform& t = Make();
        Tween::Path(t, way, 2.0f, c.type, PathMode::Full3D, 10).SetEase(Ease::Linear);
        std::vector<glm::vec3> at{t.Position()};
        for (int i = 0; i < 120; ++i) { Step(1, Dt); at.push_back(t.Position()); }
        float turn = 0;
        for (size_t i = 2; i < at.size(); ++i) {
            glm::vec3 a = at[i - 1] - at[i - 2], b = at[i] - at[i - 1];
            // Normalizing a step of no length would give NaN, so such pairs are left out of the
            // measurement.
            if (glm::length(a) < 1e-6f || glm::length(b) < 1e-6f) continue;
            // Rounding can push the dot product of two unit vectors just past 1, where acos
            // returns NaN.
            float cosine = glm::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f);
            turn = std::max(turn, glm::degrees(std::acos(cosine)));
        }
        if (c.type == PathType::Linear) {
            EXPECT_GT(turn, 30);  // the corners show
        }
        EXPECT_LT(turn, c.maxTurnDegrees);
        for (auto& w : way) {  // the curve still goes through each waypoint
            float nearest = 1e9f;
            for (auto& p : at) nearest = std::min(nearest, glm::length(p - w));
            // The linear path is 6 units in 120 steps, or 0.05 a frame, so a waypoint can lie
            // between two samples. The limit leaves room for that.
            EXPECT_LT(nearest, 0.06f);
        }
        EXPECT_EQ(at.back(), way.back());
    }
}

TEST_F(TweenTest, PathCanTurnTheObjectAlongIt) {
    Transform& t = Make();
    // The path rises 1 over 5 forward. Facing along it fully would give the forward vector a y of
    // about 0.2, far outside the tolerance.
    Tween::Path(t, {{0, 1, 5}}, 1.0f, PathType::Linear, PathMode::TopDown).OrientToPath().SetEase(Ease::Linear);
    Step(30, Dt);
    // Climbing towards +z: top-down keeps the object level, facing +z.
    EXPECT_NEAR(glm::length(t.Forward() - glm::vec3(0, 0, 1)), 0, 1e-4f);
}

TEST_F(TweenTest, KillLeavesTheValueOrCompletesItOnce) {
    struct Case { bool complete; float x; int calls; };
    // At half time the default ease has reached 7.5. A plain kill leaves that value and makes no
    // callback; a completing kill jumps to 10 and calls back once.
    for (Case c : {Case{false, 7.5f, 0}, Case{true, 10, 1}}) {
        SCOPED_TRACE(c.complete);
        Transform& t = Make();
        int calls = 0;
        Tween::Move(t, {10, 0, 0}, 1.0f).OnComplete([&] { ++calls; });
        Tween::Scale(t, 3.0f, 1.0f);
        Step(30, Dt);
        // The result is the number of tweens ended, here the move and the scale.
        EXPECT_EQ(Tween::Kill(t, c.complete), 2);
        EXPECT_NEAR(t.Position().x, c.x, 1e-3f);
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(Tween::IsTweening(t));
        const glm::vec3 held = t.Position(), scale = t.LocalScale();
        Step(60, Dt);
        EXPECT_EQ(t.Position(), held);
        EXPECT_EQ(t.LocalScale(), scale);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(TweenTest, KillCompleteBeforeTheFirstStepStillReachesTheEnd) {
    Transform& t = Make("t", {1, 0, 0});
    int calls = 0;
    // A relative end is added to the start: 1 + 2 = 3. No step has run yet, so the kill itself has
    // to read the start before it can apply the end.
    Tween::Move(t, {2, 0, 0}, 1.0f).SetRelative().OnComplete([&] { ++calls; });
    Tween::Kill(t, true);
    EXPECT_EQ(t.Position(), glm::vec3(3, 0, 0));
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, KillingAnObjectKillsItsTransformsTweensOnly) {
    Transform& t = Make("a");
    Transform& other = Make("b");
    Tween::Move(t, {1, 0, 0}, 1.0f);
    Tween::Move(other, {1, 0, 0}, 1.0f);
    Tween::Kill(t.GetSceneObject());
    EXPECT_FALSE(Tween::IsTweening(t));
    EXPECT_TRUE(Tween::IsTweening(other));
}

TEST_F(TweenTest, DestroyedTargetDropsItsTweensSilently) {
    Transform& t = Make("doomed");
    Transform& keep = Make("keep");
    int calls = 0;
    auto h = Tween::Move(t, {10, 0, 0}, 0.5f).OnComplete([&] { ++calls; });
    Tween::Move(keep, {1, 0, 0}, 0.5f);
    // A third of the 30 steps the tween needs, so it is unfinished when its target goes.
    Step(10, Dt);
    Destroy(t.GetSceneObject());
    Step(1, Dt);  // destroyed at the end of this frame
    Step(60, Dt);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(h.IsActive());
    // Even a completing kill must not run the callback of a tween whose target is gone.
    h.SetEase(Ease::Linear).Kill(true);  // a handle to a dropped tween is inert
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(keep.Position(), glm::vec3(1, 0, 0));
    EXPECT_EQ(TweenManager::Find()->RunningCount(), 0u);
}

TEST_F(TweenTest, CallbackCanChainANewTweenOnTheSameTarget) {
    Transform& t = Make();
    int second = 0;
    Tween::Move(t, {1, 0, 0}, 0.5f).OnComplete([&] {
        Tween::Kill(t);  // as callers do before starting anew; must not touch the new one
        Tween::Move(t, {1, 5, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++second; });
        // Drops the tween towards y = 5 without completing it, so only the last one counts up
        // second. Had it survived, second would reach 2.
        Tween::Kill(t);
        Tween::Move(t, {1, 2, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++second; });
    });
    Step(30, Dt);
    // The new tween takes its first step next frame, not in the frame the first one ended.
    EXPECT_EQ(t.Position(), glm::vec3(1, 0, 0));
    EXPECT_TRUE(Tween::IsTweening(t));
    Step(1, Dt);
    EXPECT_NEAR(t.Position().y, 2.0f / 30, 1e-4f);
    Step(29, Dt);
    EXPECT_EQ(t.Position(), glm::vec3(1, 2, 0));
    EXPECT_EQ(second, 1);
}

TEST_F(TweenTest, SnappingOnlyWhenAsked) {
    for (bool snap : {false, true}) {
        SCOPED_TRACE(snap);
        Transform& t = Make();
        glm::vec2 anchored(0.0f);
        // The last argument ties the tween to an object, though the value it changes lives in a
        // local variable reached through the getter and setter.
        Tween::To<glm::vec2>([&] { return anchored; }, [&](glm::vec2 v) { anchored = v; }, glm::vec2(10, -3), 1.0f, t)
            .SetEase(Ease::Linear)
            .SetSnapping(snap);
        Step(5, Dt);  // 5/6 and -0.25
        if (snap) {
            // Here -0 is an integer literal and so plain 0; a negative float zero from rounding
            // -0.25 compares equal to it.
            EXPECT_EQ(anchored, glm::vec2(1, -0));
        } else {
            EXPECT_NEAR(glm::length(anchored - glm::vec2(10.0f / 12, -0.25f)), 0, 1e-5f);
        }
        Step(55, Dt);
        EXPECT_EQ(anchored, glm::vec2(10, -3));
    }
}

TEST_F(TweenTest, GenericTweenDiesWithItsComponentTarget) {
    auto& o = scene->CreateObject("o");
    auto& r = o.AddComponent<Recorder>("r", 0);
    float value = 0;
    int calls = 0;
    Tween::To<float>([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f, r).OnComplete([&] { ++calls; });
    Step(10, Dt);
    // Only the component goes, not its object, so the tween has to follow the component's own
    // lifetime.
    Destroy(r);
    Step(1, Dt);  // carried out at the end of this frame, after its tween step
    // Read after that last frame, because the tween still moves the value in it.
    const float held = value;
    EXPECT_GT(held, 0);
    // Together with the 11 steps before, this passes the full second, so a surviving tween would
    // have changed the value and called back.
    Step(70, Dt);
    EXPECT_EQ(value, held);
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, DelayHoldsTheStart) {
    Transform& t = Make();
    Tween::Move(t, {1, 0, 0}, 0.5f).SetDelay(0.25f).SetEase(Ease::Linear);
    t.SetPosition({0, 0, 0});
    // 14 steps are 0.233 s, just inside the delay.
    Step(14, Dt);
    EXPECT_EQ(t.Position(), glm::vec3(0));
    t.SetPosition({-1, 0, 0});  // the start is read when the delay is over
    // Step 30 is 0.25 s past the delay, half of the movement: halfway from -1 to 1 is 0.
    Step(16, Dt);
    EXPECT_NEAR(t.Position().x, 0.0f, 1e-4f);
    Step(15, Dt);
    EXPECT_EQ(t.Position(), glm::vec3(1, 0, 0));
}

TEST_F(TweenTest, DelayedTweenKeepsItsEnd) {
    Transform& t = Make();
    Tween::Move(t, {1, 0, 0}, 0.5f).SetDelay(0.25f).SetEase(Ease::Linear);
    Step(30, Dt);
    EXPECT_NEAR(t.Position().x, 0.5f, 1e-4f);
    Step(15, Dt);
    EXPECT_EQ(t.Position(), glm::vec3(1, 0, 0));
}

TEST_F(TweenTest, LoopsRepeatBeforeCompleting) {
    struct Case { LoopType type; float mid; float end; };
    // Halfway through the second loop both types stand at 0.5, one going up and the other coming
    // back, so only the end value tells them apart.
    for (Case c : {Case{LoopType::Restart, 0.5f, 1}, Case{LoopType::Yoyo, 0.5f, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Transform& t = Make();
        int calls = 0;
        // The count includes the first run: two loops of 0.5 s take 60 steps, with one callback
        // after the last.
        Tween::Move(t, {1, 0, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(2, c.type).OnComplete([&] { ++calls; });
        Step(30, Dt);  // end of the first loop
        EXPECT_EQ(calls, 0);
        Step(15, Dt);
        EXPECT_NEAR(t.Position().x, c.mid, 1e-4f);
        Step(15, Dt);
        EXPECT_EQ(calls, 1);
        EXPECT_NEAR(t.Position().x, c.end, 1e-6f);
    }
}

TEST_F(TweenTest, ZeroDurationEndsOnItsFirstStep) {
    Transform& t = Make();
    int calls = 0;
    Tween::Scale(t, 4.0f, 0).OnComplete([&] { ++calls; });
    // Creating the tween changes nothing, even with no duration; the value waits for the first
    // step. Progress taken as elapsed time over duration would divide by zero there.
    EXPECT_EQ(t.LocalScale(), glm::vec3(1));
    Step(1, Dt);
    EXPECT_EQ(t.LocalScale(), glm::vec3(4));
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, ANewSceneStartsWithNoTweens) {
    Transform& t = Make();
    auto h = Tween::Move(t, {1, 0, 0}, 1.0f);
    Step(1, Dt);
    TweenManager* first = TweenManager::Find();
    ASSERT_NE(first, nullptr);
    // The manager goes with its scene. From here on t refers to a destroyed object and must not be
    // used, while the handle h may still be asked whether it is active.
    scene.reset();
    EXPECT_EQ(TweenManager::Find(), nullptr);
    scene.reset();  // one scene at a time: the old one goes before the new one is made
    scene = std::make_unique<Scene>();
    engine::DefaultSystems(*scene);
    ASSERT_NE(TweenManager::Find(), nullptr);  // a fresh one, made with the scene
    EXPECT_EQ(TweenManager::Find()->RunningCount(), 0u);
    EXPECT_FALSE(h.IsActive());
    Transform& u = Make();
    Tween::Move(u, {2, 0, 0}, 0.5f);
    Step(30, Dt);
    EXPECT_EQ(u.Position(), glm::vec3(2, 0, 0));
    EXPECT_EQ(TweenManager::Find()->RunningCount(), 0u);
}

}  // namespace
