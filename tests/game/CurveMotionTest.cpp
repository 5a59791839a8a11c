// Curve motion: Bézier paths sampled into 50 points and played as path tweens, and the
// CurveMotion component that bends a start-to-target flight.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/ui/CurveMotion.h"
#include "game/ui/TweenPathExtensions.h"
#include "engine/systems/DefaultSystems.h"
#include "game/diagnostics/RunReset.h"

namespace game::test {
namespace {

using engine::AnimationCurve;
using engine::Transform;
using TPE = TweenPathExtensions;

// Bounds the straight-line distance between the two points, not each axis on its own, and
// strictly: an eps of 0 would fail even for equal points.
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps, const std::string& what) {
    EXPECT_LT(glm::length(a - b), eps) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                       << ", " << b.y << ", " << b.z << ")";
}

// Each test gets a fresh scene with one bare object to move. The scene owns that object, so mover
// is valid only between SetUp and TearDown.
class CurveTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::ResetRun();
        // The fixed seed comes before the scene is built, so a random draw made from here on
        // repeats from run to run.
        engine::Random::Seed(77);
        scene = std::make_unique<engine::Scene>();
        engine::DefaultSystems(*scene);
        mover = &scene->CreateObject("Mover").GetTransform();
        scene->Load();
    }
    void TearDown() override { scene.reset(); }
    void Step(int frames = 1) {
        // Frames last a fixed 1/60 s, which is what lets the tests turn seconds into frame counts:
        // 0.5 s is 30 frames.
        for (int i = 0; i < frames; ++i) scene->Frame(1.0f / 60);
    }
    // Steps until the tween is over, collecting the mover's positions frame by frame.
    std::vector<glm::vec3> Run(engine::TweenHandle h, int maxFrames = 200) {
        // Positions are read after each step, so the start point itself is not in the list and
        // seen[0] is already one frame along. The cap of 200 frames, about 3.3 s, keeps a tween
        // that does not end from hanging the test.
        std::vector<glm::vec3> seen;
        for (int i = 0; i < maxFrames && h.IsActive(); ++i) {
            Step();
            seen.push_back(mover->Position());
        }
        // The loop also stops at the frame cap; this tells a finished tween from one that was cut
        // short.
        EXPECT_FALSE(h.IsActive()) << "the tween ended";
        return seen;
    }

    std::unique_ptr<engine::Scene> scene;
    Transform* mover = nullptr;
};

TEST_F(CurveTest, EvaluateIsTheCubicBezier) {
    const glm::vec3 a1{1, 2, 3}, a2{-4, 8, 0}, b1{6, -2, 5}, b2{10, 0, -1};
    EXPECT_EQ(TPE::Evaluate(0, a1, a2, b1, b2), a1);
    EXPECT_EQ(TPE::Evaluate(1, a1, a2, b1, b2), b2);
    // At t = 0.5 the four Bernstein weights are 1/8, 3/8, 3/8 and 1/8. For x that is (1 - 12 + 18
    // + 10) / 8 = 2.125.
    ExpectNear(TPE::Evaluate(0.5f, a1, a2, b1, b2), (a1 + 3.0f * a2 + 3.0f * b1 + b2) / 8.0f, 1e-5f, "t = 0.5");
}

TEST_F(CurveTest, APathIsFiftySamplesEndingExactlyOnTheEnd) {
    // An end far from the origin, where float rounding in the formula would show.
    const glm::vec3 a1{0.1f, 0.2f, 0.3f}, a2{3.7f, -1.1f, 0}, b1{1234.5f, 77.7f, 0.1f}, b2{1000.3f, 333.3f, 0.7f};
    const auto p = TPE::Sample(a1, a2, b1, b2);
    ASSERT_EQ(p.size(), 50u);
    EXPECT_EQ(p[0], a1);
    // Fifty points have 49 gaps, so sample i sits at t = i/49. Dividing by 50 would leave the last
    // sample at t = 0.98, short of the end.
    ExpectNear(p[1], TPE::Evaluate(1.0f / 49, a1, a2, b1, b2), 1e-4f, "second sample at t = 1/49");
    // Near x = 1000 neighbouring floats are about 6e-5 apart, so this tolerance leaves room for
    // little more than one rounding step.
    ExpectNear(p[48], TPE::Evaluate(48.0f / 49, a1, a2, b1, b2), 1e-4f, "49th sample at t = 48/49");
    EXPECT_EQ(p[49], b2) << "the last point is the end itself";
}

// Which way each form bends: the side the path leaves the start towards and comes into the end
// from, for the direct calls and for the first DoMoveBizier form that picks between them.
TEST_F(CurveTest, PathsBendToTheAskedSideAndEndOnTheEnd) {
    // flag is passed as upSide to the vertical form and as right to the horizontal one;
    // DoMoveBizier takes the same flag for both. side is a unit vector pointing to where the path
    // should bulge, and for a vertical bend with upSide set that is downwards.
    struct Case {
        const char* name;
        bool vertical, flag, viaDoMove;
        glm::vec3 side;
    };
    // The last four rows repeat the sides of the first four, so DoMoveBizier must pick the
    // matching form and hand the flag on unchanged.
    const Case cases[] = {
        {"vertical, upSide: below", true, true, false, {0, -1, 0}},
        {"vertical, not upSide: above", true, false, false, {0, 1, 0}},
        {"horizontal, right", false, true, false, {1, 0, 0}},
        {"horizontal, not right: left", false, false, false, {-1, 0, 0}},
        {"DoMoveBizier vertical upSide", true, true, true, {0, -1, 0}},
        {"DoMoveBizier vertical", true, false, true, {0, 1, 0}},
        {"DoMoveBizier horizontal upSide as right", false, true, true, {1, 0, 0}},
        {"DoMoveBizier horizontal", false, false, true, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 start{2, 3, 0};
        // Along x for vertical bends, along y for horizontal ones, so the bend is across the line.
        const glm::vec3 end = start + (c.vertical ? glm::vec3(8, 0, 0) : glm::vec3(0, 8, 0));
        // The tween calls take no start point: the path begins wherever the mover stands, so it
        // has to be placed before the call. The previous case has left it on its own end.
        mover->SetPosition(start);
        int calls = 0;
        engine::TweenHandle h;
        if (c.viaDoMove) h = TPE::DoMoveBizier(*mover, end, 0.5f, c.vertical, c.flag, 2.0f, [&] { ++calls; });
        else if (c.vertical) h = TPE::DOMoveBizierVertical(*mover, end, 0.5f, c.flag, 2.0f, [&] { ++calls; });
        else h = TPE::DOMoveBizierHorizontal(*mover, end, 0.5f, c.flag, 2.0f, [&] { ++calls; });
        const auto seen = Run(h);
        // Stops here if the run was too short, since the checks below index seen[1] and seen[size
        // - 2].
        ASSERT_GE(seen.size(), 4u);
        EXPECT_EQ(seen.back(), end) << "lands on the end exactly";
        EXPECT_EQ(calls, 1) << "the callback runs once, at the end";
        // The line from start to end is at right angles to side, so this dot product drops the
        // progress along the line and leaves only the bend.
        EXPECT_GT(glm::dot(seen[1] - start, c.side), 0.05f) << "leaves the start towards the side";
        // Uses the last position but one, because the last equals the end and would give 0.
        EXPECT_GT(glm::dot(seen[seen.size() - 2] - end, c.side), 0.01f) << "comes into the end from the side";
        for (glm::vec3 p : seen) EXPECT_GT(glm::dot(p - start, c.side), -1e-3f) << "never on the other side";
    }
}

TEST_F(CurveTest, NoBendIsAStraightLine) {
    for (bool vertical : {true, false}) {
        // The line slants in both x and y, so a leftover bend on either axis would show as
        // distance from it.
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        const glm::vec3 start{-1, 4, 2}, end{5, -3, 2};
        mover->SetPosition(start);
        const auto seen = Run(TPE::DoMoveBizier(*mover, end, 0.4f, vertical, true, 0.0f));
        const glm::vec3 dir = glm::normalize(end - start);
        for (glm::vec3 p : seen) {
            // Taking away the part along dir leaves the offset at right angles to the line. This
            // checks the shape of the path only, not how evenly it is travelled.
            const glm::vec3 off = (p - start) - glm::dot(p - start, dir) * dir;
            EXPECT_LT(glm::length(off), 1e-4f);
        }
        EXPECT_EQ(seen.back(), end);
    }
}

TEST_F(CurveTest, ExplicitHandlesLeaveTowardsTheFirstAndArriveFromTheSecond) {
    const glm::vec3 start{0, 0, 0}, p1h{0, 0, 6}, p2{10, 0, 0}, p2h{10, 0, -6};
    mover->SetPosition(start);
    // Sample takes both handles before the end, while DoMoveBizier below takes p1h, p2, p2h. All
    // are vec3, so a swapped pair would still compile.
    const auto path = TPE::Sample(start, p1h, p2h, p2);
    EXPECT_GT(glm::dot(glm::normalize(path[1] - start), glm::vec3(0, 0, 1)), 0.9f);
    EXPECT_GT(glm::dot(glm::normalize(p2 - path[48]), glm::vec3(0, 0, 1)), 0.9f) << "comes up from the p2h side";
    const auto seen = Run(TPE::DoMoveBizier(*mover, p1h, p2, p2h, 0.5f));
    EXPECT_EQ(seen.back(), p2);
    // An S: up on the way out, down on the way in; the tween follows it, not the chord.
    size_t top = 0, bottom = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i].z > seen[top].z) top = i;
        if (seen[i].z < seen[bottom].z) bottom = i;
    }
    // Here z(t) = 18t(1 - t)(1 - 2t), which peaks near 1.73 at t = 0.21 and mirrors that below
    // zero at t = 0.79. A limit of 1 leaves room for frames that miss the exact peak.
    EXPECT_GT(seen[top].z, 1.0f);
    EXPECT_LT(seen[bottom].z, -1.0f);
    EXPECT_LT(top, bottom);
}

// A full-screen overlay canvas (one unit a pixel) with a main camera, and an element on it
// anchored at the centre, as a flying icon would be.
class CurveMotionTest : public CurveTest {
protected:
    // The base set-up must run first, as it creates the scene that the camera and canvas go into.
    void SetUp() override {
        CurveTest::SetUp();
        auto& cam = scene->CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.GetTransform().SetPosition({0, 0, -10});
        cam.AddComponent<engine::Camera>();
        auto& canvasObj = scene->CreateObject("Canvas");
        canvasObj.AddComponent<engine::RectTransform>();
        canvasObj.AddComponent<engine::Canvas>();
        element = &Rect(canvasObj, "Icon", {0, 0});
        motion = &element->GetSceneObject().AddComponent<CurveMotion>();
        // One flat zero curve per axis means no bend, and a list of one leaves the random choice
        // of curve no effect. Tests that want a bend replace these lists before calling a set-up
        // method.
        motion->m_CurveX = {AnimationCurve::Constant(0)};
        motion->m_CurveY = {AnimationCurve::Constant(0)};
        target = &Rect(canvasObj, "Counter", {300, 700});
        start = &Rect(canvasObj, "From", {-250, -400});
    }
    engine::RectTransform& Rect(engine::SceneObject& parent, const char* name, glm::vec2 pos) {
        auto& r = parent.AddChild(name).AddComponent<engine::RectTransform>();
        r.SetSizeDelta({80, 80});
        r.SetAnchoredPosition(pos);
        return r;
    }
    // Column 3 of the matrix is its translation, the element's own origin in world space. The null
    // camera suits an overlay canvas, which is not drawn through one.
    glm::vec2 ScreenOf(const engine::RectTransform& r) const {
        return engine::RectTransformUtility::WorldToScreenPoint(nullptr, r.LocalToWorld()[3]);
    }

    engine::RectTransform* element = nullptr;
    engine::RectTransform* target = nullptr;
    engine::RectTransform* start = nullptr;
    CurveMotion* motion = nullptr;
};

TEST_F(CurveMotionTest, EachSetupWorldMultipliesTheStrengthByANewFactor) {
    // The lists differ in length, so the x and y choices draw from different ranges, which the
    // replay below has to match.
    motion->m_CurveX = {AnimationCurve::Constant(0), AnimationCurve::Constant(1)};
    motion->m_CurveY = {AnimationCurve::Constant(0), AnimationCurve::Constant(1), AnimationCurve::Constant(2)};
    engine::Random::Seed(9);
    motion->SetupWorld({1, 2, 5}, *target);
    motion->SetupWorld({1, 2, 5}, *target);
    // The same draws again: factor, x curve, y curve, per set-up.
    engine::Random::Seed(9);
    const float f1 = engine::Random::Range(0.5f, 1.5f);
    // These two results are thrown away, but the draws must be made: they stand for the first
    // set-up's curve choices, so that f2 lines up with the second set-up's factor.
    engine::Random::Range(0, 2);
    engine::Random::Range(0, 3);
    const float f2 = engine::Random::Range(0.5f, 1.5f);
    // The factors pile up on the starting 50 instead of replacing each other: 1.2 and then 0.9
    // would give 54, not 45.
    EXPECT_FLOAT_EQ(motion->m_Multiplicator, 50 * f1 * f2);
    EXPECT_NE(f1, f2);
}

TEST_F(CurveMotionTest, AWorldMotionRunsFromThePointSeenOnScreenToTheTarget) {
    const glm::vec3 world{1.5f, -2, 4};
    motion->m_TotalTime = 0.5f;
    motion->SetupWorld(world, *target);
    const glm::vec2 seenAt = glm::vec2(engine::Camera::Main()->WorldToScreenPoint(world));
    EXPECT_LT(glm::length(ScreenOf(*element) - seenAt), 0.6f) << "starts where the world point is on screen";
    EXPECT_EQ(motion->CurrentTime(), 0);

    int completed = 0;
    motion->Completed.Subscribe([&](CurveMotion* m) {
        EXPECT_EQ(m, motion);
        ++completed;
    });
    // The test calls Move itself, once after each frame. At 29/60 s, about 0.483, the motion is
    // still short of its 0.5 s.
    for (int i = 0; i < 29; ++i) {
        Step();
        motion->Move();
    }
    EXPECT_EQ(completed, 0) << "29 frames of a 30-frame motion";
    Step();
    motion->Move();
    EXPECT_EQ(completed, 1);
    EXPECT_LT(glm::length(ScreenOf(*element) - ScreenOf(*target)), 0.6f) << "ends on the target";
    Step();
    motion->Move();
    // Completed is not a one-time event, so a subscriber that must act once has to unsubscribe or
    // see that Move is no longer called.
    EXPECT_EQ(completed, 2) << "raised again on every later call";
    EXPECT_LT(glm::length(ScreenOf(*element) - ScreenOf(*target)), 0.6f) << "and stays there";
}

TEST_F(CurveMotionTest, TheCurvesScaleEachAxisOfTheStraightMotion) {
    motion->m_Multiplicator = 1;  // drifts in SetupWorld; read it back below
    motion->m_CurveX = {AnimationCurve::Linear(0, 0, 1, 0.5f)};
    motion->m_CurveY = {AnimationCurve::Constant(-0.25f)};
    motion->m_TotalTime = 1;
    motion->SetupWorld({0, 0, 0}, *target);
    // Read only after SetupWorld, which has multiplied the 1 by a random factor.
    const float m = motion->m_Multiplicator;
    for (int i = 0; i < 30; ++i) {
        Step();
        motion->Move();
    }
    const float tau = motion->CurrentTime() / motion->m_TotalTime;
    const glm::vec2 p = motion->Start() + (motion->Target() - motion->Start()) * tau;
    const glm::vec2 got = element->AnchoredPosition();
    // The curve scales the anchored position itself, not the distance travelled. Halfway, with m =
    // 1, x is 1.25 times the straight value and y is 0.75 times. A curve that is not 0 at the end
    // therefore finishes off the target, unless that coordinate is 0.
    EXPECT_NEAR(got.x, p.x * (1 + m * 0.5f * tau), 0.01f);
    EXPECT_NEAR(got.y, p.y * (1 + m * -0.25f), 0.01f);
}

TEST_F(CurveMotionTest, AScreenRectMotionIsAPathTweenFromTheStartToTheTarget) {
    motion->SetupScreenRect(*start, *target);
    EXPECT_EQ(element->AnchoredPosition(), start->AnchoredPosition()) << "placed at the start";
    EXPECT_TRUE(engine::Tween::IsTweening(element->GetTransform()));
    int frames = 0;
    // No Move calls here: stepping the scene alone drives this motion. The cap ends the loop if
    // the tween does not, and the upper limit below then fails.
    while (engine::Tween::IsTweening(element->GetTransform()) && frames < 200) {
        Step();
        ++frames;
    }
    EXPECT_GE(frames, 45) << "at least 0.75 s";
    // 1.25 s is 75 frames; the extra one allows for the frame on which the end is noticed.
    EXPECT_LE(frames, 76) << "at most 1.25 s";
    ExpectNear(element->GetTransform().Position(), target->GetTransform().Position(), 1e-3f, "ends on the target");
}

}  // namespace
}  // namespace game::test
