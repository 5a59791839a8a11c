/*
 * Steps animators through a scene in fixed time slices and checks which state is on show, how far
 * it has played and how it blends. One hand-built controller serves most of the state tests; its
 * states name no clip, so timing comes from the lengths given in the states alone. Play changes
 * state at once, while bool-driven transitions wait for the next step. Later tests check clip
 * sampling, pose blending and skinning on their own, and the last one joins them: a controller
 * state picks a clip, the clip poses a rig, and the rig moves a scene object.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "tests/core/Fixture.h"

using namespace engine;
using namespace engine::test;

namespace {

constexpr float Dt = 1.0f / 60;

// A character's states and a panel's show/hide pair on one controller.
AnimatorControllerPtr MakeController() {
    auto c = std::make_shared<AnimatorController>();
    c->Name = "test";
    AnimatorLayer base;
    // The fields are name, clip, length in seconds and whether the state loops. The order matters:
    // Idle comes first and is the state an animator starts in.
    base.States = {{"Idle", "", 2.0f, true}, {"Run", "", 0.5f, true}, {"Dancing", "", 1.0f, false},
                   {"Hidden", "", 0.25f, false}, {"Shown", "", 0.25f, false}};
    // Read as from, to, parameter, the value it must have, and fade seconds. The two entries test
    // opposite values of Show, so they can never both apply and flip the panel back and forth.
    base.Transitions = {{"Hidden", "Shown", "Show", true, 0.1f}, {"Shown", "Hidden", "Show", false, 0.1f}};
    c->Layers.push_back(base);
    c->Parameters = {{"Show", false}, {"Armed", true}};
    return c;
}

class AnimatorTest : public SceneTest {
protected:
    Animator& Make() {
        Animator& a = scene->CreateObject("model").AddComponent<Animator>();
        a.Controller = MakeController();
        return a;
    }
    static size_t Errors() {
        size_t n = 0;
        // rfind with position 0 can only match at the start of the line, so this counts lines with
        // the error prefix; the comparison adds 0 or 1.
        for (auto& l : Log::Captured()) n += l.rfind("E: ", 0) == 0;
        return n;
    }
    void SetUp() override {
        SceneTest::SetUp();
        Log::SetQuiet(true);
        // Forgets which messages were already logged once, so a message raised by an earlier test
        // is not held back here and the error counts stay independent of test order.
        Log::ResetOnce();
    }
};

TEST(AnimatorHash, IsThirtyTwoBitFnv1a) {
    struct Case { const char* name; uint32_t hash; };
    for (Case c : {Case{"", 0x811C9DC5u}, Case{"a", 0xE40C292Cu}, Case{"foobar", 0xBF9CF968u}}) {
        // The hash is returned as a signed int. These constants all have the top bit set, so they
        // must be cast to the same negative values before comparing.
        EXPECT_EQ(Animator::StringToHash(c.name), static_cast<int>(c.hash)) << c.name;
    }
    EXPECT_NE(Animator::StringToHash("Show"), Animator::StringToHash("show"));
}

TEST_F(AnimatorTest, StartsInTheDefaultStateAndPlaysFromTheGivenTime) {
    Animator& a = Make();
    scene->Load();
    EXPECT_EQ(a.CurrentState(), "Idle");
    // Without a fade there is no earlier state in play, and only Run's own clock is measured.
    a.CrossFadeDuration = 0;
    a.Play("Run", 0, 0.5f);
    EXPECT_EQ(a.CurrentState(), "Run");  // at once, not on the next advance
    EXPECT_FLOAT_EQ(a.CurrentNormalizedTime(), 0.5f);
    Step(15, Dt);  // 0.25 s of a 0.5 s loop
    // 15 steps are 0.25 s, half of Run's 0.5 s, added to the starting 0.5. The result is 1.0 and
    // not 0, since a looping state's time keeps counting whole passes.
    EXPECT_NEAR(a.CurrentNormalizedTime(), 1.0f, 1e-4f);
    a.Play("Run");  // the same state again: back to its beginning
    EXPECT_FLOAT_EQ(a.CurrentNormalizedTime(), 0.0f);
}

TEST_F(AnimatorTest, LoopingStatesCountPassesAndOneShotsStopAtTheEnd) {
    Animator& a = Make();
    a.CrossFadeDuration = 0;
    scene->Load();
    a.Play("Run");      // 0.5 s, looping
    Step(45, Dt);       // 0.75 s
    EXPECT_NEAR(a.CurrentNormalizedTime(), 1.5f, 1e-4f);
    a.Play("Dancing");  // 1 s, once
    Step(90, Dt);
    // 90 steps are 1.5 s, longer than the 1 s state. Its time is held at 1, and with no transition
    // out of Dancing the state stays current.
    EXPECT_FLOAT_EQ(a.CurrentNormalizedTime(), 1.0f);
    EXPECT_EQ(a.CurrentState(), "Dancing");
}

TEST_F(AnimatorTest, PlayCrossFadesFromTheStateOnShow) {
    Animator& a = Make();
    scene->Load();
    a.Play("Run");
    EXPECT_EQ(a.PreviousState(), "Idle");
    EXPECT_FLOAT_EQ(a.BlendWeight(), 0.0f);
    Step(5, 0.015f);  // half of the default 0.15 s
    EXPECT_NEAR(a.BlendWeight(), 0.5f, 1e-4f);
    // The outgoing state goes on playing during the fade: 0.075 s of Idle's 2 s length is 0.0375.
    EXPECT_NEAR(a.PreviousNormalizedTime(), 0.075f / 2.0f, 1e-4f);
    Step(5, 0.015f);
    // At 0.15 s the fade is complete, so the previous state is dropped and its name reads as
    // empty.
    EXPECT_EQ(a.PreviousState(), "");
    EXPECT_FLOAT_EQ(a.BlendWeight(), 1.0f);
}

TEST_F(AnimatorTest, BoolsAreTheSameByNameOrId) {
    Animator& a = Make();
    scene->Load();
    EXPECT_FALSE(a.GetBool("Show"));
    EXPECT_TRUE(a.GetBool(Animator::StringToHash("Armed")));  // the controller's default
    a.SetBool("Show", true);
    EXPECT_TRUE(a.GetBool(Animator::StringToHash("Show")));
    a.SetBool(Animator::StringToHash("Show"), false);
    EXPECT_FALSE(a.GetBool("Show"));
}

TEST_F(AnimatorTest, UnknownNamesAreLoggedOnceAndChangeNothing) {
    Animator& a = Make();
    scene->Load();
    a.Play("Run");
    // Counts are compared with this baseline, so errors logged during setup do not matter.
    const size_t before = Errors();
    a.Play("Jump");
    a.Play("Jump");
    EXPECT_EQ(a.CurrentState(), "Run");
    EXPECT_EQ(Errors(), before + 1);
    a.SetBool("Missing", true);
    a.SetBool("Missing", true);
    EXPECT_FALSE(a.GetBool("Missing"));
    a.Play("Run", 3);
    // Three errors in all: the unknown state, the unknown parameter, and a layer index of 3 on a
    // controller with one layer. Each repeated call added none.
    EXPECT_EQ(Errors(), before + 3);
    EXPECT_EQ(a.CurrentState(), "Run");
}

TEST_F(AnimatorTest, BoolDrivesShowAndHideStates) {
    Animator& a = Make();
    scene->Load();
    // This affects Play only. A transition brings its own 0.1 s fade, which is why Hidden is still
    // the previous state one step after the switch.
    a.CrossFadeDuration = 0;
    a.Play("Hidden");
    Step(2, Dt);
    EXPECT_EQ(a.CurrentState(), "Hidden");
    a.SetBool("Show", true);
    EXPECT_EQ(a.CurrentState(), "Hidden");  // taken on the animator's next advance
    Step(1, Dt);
    EXPECT_EQ(a.CurrentState(), "Shown");
    EXPECT_EQ(a.PreviousState(), "Hidden");  // with the transition's own fade
    // Ten steps are about 0.17 s, enough to outlast the 0.1 s fade, so the check sees the settled
    // state.
    Step(10, Dt);
    EXPECT_EQ(a.CurrentState(), "Shown");  // no transition back while Show holds
    a.SetBool("Show", false);
    Step(1, Dt);
    EXPECT_EQ(a.CurrentState(), "Hidden");
}

TEST_F(AnimatorTest, DisabledAnimatorNeitherAdvancesNorTransitions) {
    Animator& a = Make();
    scene->Load();
    a.CrossFadeDuration = 0;
    a.Play("Hidden", 0, 0.2f);
    a.SetEnabled(false);
    // The value is stored even while the animator is disabled; the transition it calls for is
    // taken on the first step after enabling.
    a.SetBool("Show", true);
    Step(30, Dt);
    EXPECT_EQ(a.CurrentState(), "Hidden");
    EXPECT_FLOAT_EQ(a.CurrentNormalizedTime(), 0.2f);
    a.SetEnabled(true);
    Step(1, Dt);
    EXPECT_EQ(a.CurrentState(), "Shown");
}

TEST_F(AnimatorTest, ControllerSetAfterCreationStillStartsFromItsDefaults) {
    scene->Load();
    Animator& a = scene->CreateObject("late").AddComponent<Animator>();  // creation hook runs here
    a.Controller = MakeController();
    // The creation hook ran with no controller, so the starting state cannot be fixed there; it
    // has to be found once a controller is present.
    EXPECT_EQ(a.CurrentState(), "Idle");
    a.Play("Dancing");
    EXPECT_EQ(a.CurrentState(), "Dancing");
}

// ---- clips and poses --------------------------------------------------------------------

AnimationClip MoveClip(bool loop) {
    AnimationClip c;
    c.Name = "move";
    c.Length = 1;
    c.Loop = loop;
    BoneTrack t;
    t.Bone = 0;
    t.Times = {0, 1};
    t.Translations = {{0, 0, 0}, {2, 0, 0}};
    // glm::quat takes w first, so this first key is the identity. The track has no scale keys,
    // which leaves that channel of a pose untouched.
    t.Rotations = {glm::quat(1, 0, 0, 0), glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))};
    c.Tracks.push_back(t);
    return c;
}

TEST(AnimationSample, InterpolatesKeysAndWrapsOrHolds) {
    struct Case { bool loop; float time; float x; float yawDegrees; };
    const Case cases[] = {
        {true, 0.25f, 0.5f, 22.5f}, {true, 1.25f, 0.5f, 22.5f}, {true, -0.25f, 1.5f, 67.5f},
        {false, 0.25f, 0.5f, 22.5f}, {false, 1.25f, 2.0f, 90.0f}, {false, -1, 0, 0},
    };
    // Looping wraps negative times too: -0.25 becomes 0.75, giving x = 1.5 and 67.5 degrees.
    // Without looping, 1.25 holds the last key and -1 the first.
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loop << " @" << c.time);
        Pose pose(2);
        pose[1].Translation = {7, 7, 7};  // a bone the clip does not animate
        pose[0].Scale = {3, 3, 3};        // a channel the clip does not animate
        Sample(MoveClip(c.loop), c.time, pose);
        EXPECT_NEAR(pose[0].Translation.x, c.x, 1e-5f);
        // w is the cosine of half the angle. The absolute value treats q and -q as the one
        // rotation they are, and min keeps rounding from pushing acos outside its domain.
        EXPECT_NEAR(glm::degrees(2 * std::acos(std::min(1.0f, std::abs(pose[0].Rotation.w)))), c.yawDegrees, 1e-2f);
        EXPECT_EQ(pose[0].Scale, glm::vec3(3));
        EXPECT_EQ(pose[1].Translation, glm::vec3(7));
    }
}

TEST(AnimationSample, BlendWeighsPoses) {
    Pose a(1), b(1), out;
    a[0].Translation = {0, 0, 0};
    b[0].Translation = {4, 0, 0};
    b[0].Rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    for (float w : {0.0f, 0.25f, 1.0f}) {
        // The weight leans towards the second pose: 0.25 gives x = 1 and 22.5 degrees. out starts
        // empty, so Blend has to size it.
        Blend(a, b, w, out);
        EXPECT_NEAR(out[0].Translation.x, 4 * w, 1e-5f);
        EXPECT_NEAR(glm::degrees(glm::angle(out[0].Rotation)), 90 * w, 1e-2f);
    }
}

TEST(SkeletonTest, SkinningIsIdentityAtRestAndFollowsAPosedParent) {
    Skeleton s;
    s.Bones = {{"root", -1, {}, glm::mat4(1)}, {"arm", 0, {}, glm::mat4(1)}};
    s.Bones[1].Rest.Translation = {0, 1, 0};
    // Must follow the rest pose set above, since the inverses are derived from it. Otherwise the
    // arm's matrix at rest would keep its offset of 1 in y and not be the identity.
    s.ComputeInverseBind();
    std::vector<glm::mat4> skin;
    s.Skinning(s.RestPose(), skin);
    for (auto& m : skin) {
        for (int c = 0; c < 4; ++c) { EXPECT_NEAR(glm::length(m[c] - glm::mat4(1)[c]), 0, 1e-6f); }
    }
    Pose p = s.RestPose();
    p[0].Rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));  // turn the root +y → -x
    s.Skinning(p, skin);
    // The vertex is given in bind space. The inverse bind takes (0, 2, 0) to (0, 1, 0) in the
    // arm's space, the arm's offset brings it back to (0, 2, 0), and the root's turn carries it to
    // (-2, 0, 0).
    const glm::vec3 hand = glm::vec3(skin[1] * glm::vec4(0, 2, 0, 1));  // a vertex bound to the arm
    EXPECT_NEAR(glm::length(hand - glm::vec3(-2, 0, 0)), 0, 1e-5f);
}

TEST_F(AnimatorTest, BoundRigPosesItsBoneTransformsOnlyWhileEnabled) {
    // A spinning blade: one bone driving a child object, as a saw's spin does.
    auto& saw = scene->CreateObject("saw");
    auto& blade = scene->CreateObject("blade", &saw);
    auto c = std::make_shared<AnimatorController>();
    AnimatorLayer layer;
    layer.States = {{"SawRotate", "spin", 1.0f, true}};
    c->Layers.push_back(layer);
    auto rig = std::make_shared<Skeleton>();
    rig->Bones = {{"blade", -1, {}, glm::mat4(1)}};
    auto spin = std::make_shared<AnimationClip>();
    spin->Name = "spin";
    spin->Length = 1;
    // Keys less than half a turn apart: between keys a rotation takes the short arc.
    BoneTrack turn;
    // Keys fall at 0, 120, 240 and 360 degrees. With only the first and last, both ends would be
    // the same orientation and the blade would not turn.
    for (int k = 0; k <= 3; ++k) {
        turn.Times.push_back(k / 3.0f);
        turn.Rotations.push_back(glm::angleAxis(glm::radians(120.0f * k), glm::vec3(0, 0, 1)));
    }
    spin->Tracks.push_back(turn);
    Animator& a = saw.AddComponent<Animator>();
    a.Controller = c;
    a.Rig = rig;
    a.Clips = {spin};
    // Entries line up with the rig's bones by index, so bone 0 drives the blade object.
    a.BoneTransforms = {&blade.GetTransform()};
    scene->Load();
    a.Play("SawRotate");
    Step(15, Dt);  // a quarter turn
    // 0.25 s is three quarters of the way to the key at 1/3 s, and 0.75 * 120 = 90 degrees.
    EXPECT_NEAR(Transform::ToEuler(blade.GetTransform().LocalRotation()).z, 90, 0.05f);
    EXPECT_EQ(a.CurrentClip(), spin.get());
    EXPECT_EQ(a.SkinningMatrices().size(), 1u);
    a.SetEnabled(false);  // packed: the blade stops where it is
    Step(15, Dt);
    EXPECT_NEAR(Transform::ToEuler(blade.GetTransform().LocalRotation()).z, 90, 0.05f);
}

}  // namespace
