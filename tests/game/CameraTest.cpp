// The scene camera's follower on the real scene: it holds the start offset from the player, climbs
// at one unit a second (pulling back half of that) towards the height that growth and a bigger
// saw ask for, keeps following a cut player, swings into the win close-up and stays there, and
// picks the next player up at the next set-up. Plus the framing the scene gives it on a phone.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/core/GameController.h"
#include "game/fighters/CameraFollower.h"
#include "game/core/Grower.h"
#include "game/fighters/Player.h"
#include "game/saws/Saw.h"
#include "game/saws/SawCollector.h"
#include "game/saws/SawPool.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

const glm::vec2 StickPoint(540, 700);

class CameraTest : public GameTest {
protected:
    CameraFollower& Cam() { return *scene->FindObjectOfType<CameraFollower>(); }
    glm::vec3 CamPos() { return Cam().GetTransform().Position(); }
    glm::vec3 PlayerPos() { return P().GetTransform().Position(); }
    // Where the camera should stand for the player's position this frame.
    glm::vec3 Expected() { return PlayerPos() + Cam().Offset(); }
    void LoadSaw(float scale) {
        Saw* s = SawPool::Instance()->Pop(PlayerPos() + glm::vec3(0, 0.6f, 0));
        P().GetSawCollector()->OnTriggerEnter(*s->m_CollectCollider);
        ASSERT_EQ(P().GetSawCollector()->Saw(), s);
        s->GetTransform().SetLocalScale(glm::vec3(scale));  // a standing player's saw keeps its size
    }
};

void ExpectNear(glm::vec3 a, glm::vec3 b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST_F(CameraTest, ALevelZeroPlayerIsFollowedAtTheStartOffset) {
    Play();
    const glm::vec3 start = CamPos() - PlayerPos();
    EXPECT_EQ(Cam().StartOffset(), start);
    ExpectNear(Cam().GetTransform().EulerAngles(), {CameraFollower::Tilt, 0, 0}, 1e-3f, "tilted down 45");
    // Run about with the stick for two seconds: the camera keeps the same offset every frame.
    engine::Input::FingerDown(0, StickPoint);
    Step();
    engine::Input::FingerMove(0, StickPoint + glm::vec2(40, 0));
    Step();
    engine::Input::FingerMove(0, StickPoint + glm::vec2(90, 120));
    glm::vec3 from = PlayerPos();
    for (int i = 0; i < 120; ++i) {
        Step();
        ASSERT_EQ(Cam().OffsetY(), 0) << "frame " << i;
        ExpectNear(CamPos() - PlayerPos(), start, 1e-4f, "fixed offset");
    }
    EXPECT_GT(glm::length(PlayerPos() - from), 5) << "the player did run";
}

struct ClimbCase {
    const char* name;
    int levels;
    float sawScale;  // 0: no saw loaded
    float rise;      // the extra height asked for
};

void PrintTo(const ClimbCase& c, std::ostream* os) { *os << c.name; }

class CameraClimb : public CameraTest, public ::testing::WithParamInterface<ClimbCase> {};

TEST_P(CameraClimb, ClimbsAtOneUnitASecondUntilWithinATenthOfTheTarget) {
    const ClimbCase& c = GetParam();
    Play();
    const glm::vec3 start = Cam().StartOffset();
    if (c.levels) P().GetGrower()->Grow(c.levels);
    if (c.sawScale > 0) LoadSaw(c.sawScale);
    float last = Cam().OffsetY();
    for (int frame = 0; frame < 240; ++frame) {
        Step();
        const float prev = last, o = Cam().OffsetY();
        last = o;
        ASSERT_LE(std::abs(o - prev), 1.0f / 60 + 1e-5f) << "one unit a second at most";
        // Placed with the extra height as it stood before this frame's change; each unit up is
        // half a unit back.
        ExpectNear(CamPos() - PlayerPos(), start + glm::vec3(0, prev, -0.5f * prev), 1e-3f, "placement");
        if (frame == 29) {
            EXPECT_NEAR(o, std::min(0.5f, c.rise - 0.1f), 1.0f / 60 + 1e-4f) << "half a second in";
        }
    }
    // Settled within the dead band below the target, and holding there.
    EXPECT_GE(last, c.rise - 0.1f - 1e-4f);
    EXPECT_LT(last, c.rise - 0.1f + 1.0f / 60 + 1e-4f);
    EXPECT_NEAR(CamPos().y - PlayerPos().y, start.y + last, 1e-3f);
    EXPECT_NEAR(CamPos().z - PlayerPos().z, start.z - 0.5f * last, 1e-3f);
    EXPECT_NEAR(Cam().TargetY(), start.y + c.rise, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraClimb,
                         ::testing::Values(ClimbCase{"TwoLevels", 2, 0, 2.0f}, ClimbCase{"BigSaw", 0, 2.6f, 0.8f},
                                           ClimbCase{"LevelAndSaw", 1, 1.8f, 1.4f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A level-0 player on the ground asks for its start height, or with the starting 0.8 saw for
// exactly 0.1 less: both lie within the dead band, although in floats the second difference comes
// out as 0.10000038.
TEST_F(CameraTest, ALevelZeroPlayerStaysPutWithoutASawAndWithTheStartingSaw) {
    for (float scale : {0.0f, 0.8f}) {
        SCOPED_TRACE(scale);
        Play();
        if (scale > 0) LoadSaw(scale);
        ASSERT_EQ(P().GetSawCollector()->SawScale(), scale > 0 ? scale : 1.0f);
        EXPECT_NEAR(Cam().TargetY() - CamPos().y, scale > 0 ? -0.1f : 0.0f, 1e-5f);
        Step(180);
        EXPECT_EQ(Cam().OffsetY(), 0) << "the height difference stays within the dead band";
    }
}

struct WinCase {
    const char* name;
    int levels;
};

void PrintTo(const WinCase& c, std::ostream* os) { *os << c.name; }

class CameraWin : public CameraTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(CameraWin, TheWinSwingsIntoACloseUpAndStaysThere) {
    const WinCase& c = GetParam();
    Play();
    const glm::vec3 start = Cam().StartOffset();
    if (c.levels) P().GetGrower()->Grow(c.levels);
    Step(240);  // climbed and settled
    const float o = Cam().OffsetY();
    const glm::vec3 p = CamPos();
    Controller().WinLevel();
    EXPECT_TRUE(Cam().Stopped());
    const glm::vec3 end = p + glm::vec3(0, -CameraFollower::CloseUpDown - o, CameraFollower::CloseUpForward + 0.5f * o);
    Step(30);
    EXPECT_GT(glm::length(CamPos() - end), 0.5f) << "still on its way half-way through";
    Step(30);
    ExpectNear(CamPos(), end, 1e-3f, "one second later");
    ExpectNear(Cam().GetTransform().EulerAngles(), {CameraFollower::CloseUpTilt, 0, 0}, 1e-2f, "turned to 35");
    // The growth offset is undone: the close-up stands where it would without any growth.
    ExpectNear(CamPos() - PlayerPos(),
               start + glm::vec3(0, -CameraFollower::CloseUpDown, CameraFollower::CloseUpForward), 1e-3f, "same spot");
    Step(120);
    ExpectNear(CamPos(), end, 1e-5f, "later frames do not move it");
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraWin, ::testing::Values(WinCase{"LevelZero", 0}, WinCase{"GrownTwice", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, TheNextSetUpFollowsTheNewPlayerAgain) {
    Play();
    P().GetGrower()->Grow(2);
    Step(60);
    Controller().WinLevel();
    Step(120);
    Controller().Restart();
    EXPECT_FALSE(Cam().Stopped());
    EXPECT_EQ(Cam().OffsetY(), 0);
    ExpectNear(Cam().GetTransform().EulerAngles(), {CameraFollower::Tilt, 0, 0}, 1e-3f, "tilted down 45 again");
    Step();
    EXPECT_EQ(Cam().Target(), P().GetGrower());
    ExpectNear(CamPos(), PlayerPos() + Cam().StartOffset(), 1e-4f, "back behind the new player");
}

TEST_F(CameraTest, EverySetUpLeavesOneWinListener) {
    Play();
    auto& passed = Controller().LevelPassed;
    const size_t n = passed.ListenerCount();
    for (int i = 0; i < 3; ++i) Cam().Init(P().GetGrower(), Cam().StartOffset());
    EXPECT_EQ(passed.ListenerCount(), n);
}

TEST_F(CameraTest, ALostLevelKeepsFollowingTheCutPlayer) {
    Play();
    // Off the edge: in the border and clear of the floor.
    P().GetTransform().SetPosition({0, 0, 9.6f});
    Step(45);  // fallen and cut
    ASSERT_FALSE(P().GetSceneObject().ActiveSelf());
    ASSERT_FALSE(Controller().CanPlayPlayer());
    EXPECT_FALSE(Cam().Stopped());
    const glm::vec3 cutAt = PlayerPos();
    EXPECT_LT(cutAt.y, -0.5f) << "it dropped before the cut";
    Step(180);
    // Over the cut player's place, seen from the floor's height: the camera follows a fall
    // across but never down, and its height stays the usual one above the floor.
    ExpectNear(CamPos(), glm::vec3(cutAt.x, Cam().FloorY(), cutAt.z) + Cam().Offset(), 2.0f / 60,
               "following the cut player's place at the rim's height");
    EXPECT_NEAR(CamPos().y, Cam().TargetY(), 0.1f + 1e-3f);
}

// The scene's framing on a portrait phone: in play the player sits near the middle with room to
// both sides, and the win close-up has the whole dancing player in the picture.
TEST_F(CameraTest, ThePlayerIsWellFramedInPlayAndInTheCloseUp) {
    Play();
    engine::Camera& lens = *Cam().GetComponent<engine::Camera>();
    const glm::vec2 screen = engine::Camera::ScreenSize();
    auto onScreen = [&](glm::vec3 world, glm::vec2 lo, glm::vec2 hi) {
        glm::vec3 s = lens.WorldToScreenPoint(world);
        return s.z > 0 && s.x >= lo.x * screen.x && s.x <= hi.x * screen.x && s.y >= lo.y * screen.y && s.y <= hi.y * screen.y;
    };
    glm::vec3 p = PlayerPos();
    EXPECT_TRUE(onScreen(p + glm::vec3(0, 0.9f, 0), {0.4f, 0.3f}, {0.6f, 0.7f})) << "the player near the middle";
    EXPECT_TRUE(onScreen(p + glm::vec3(-5, 0, 0), {0, 0}, {1, 1})) << "a fighter five units to the left";
    EXPECT_TRUE(onScreen(p + glm::vec3(5, 0, 0), {0, 0}, {1, 1})) << "and to the right";
    EXPECT_TRUE(onScreen(p + glm::vec3(0, 0, 8), {0, 0}, {1, 1})) << "ahead";
    EXPECT_TRUE(onScreen(p + glm::vec3(0, 0, -4), {0, 0}, {1, 1})) << "behind";

    Controller().WinLevel();
    Step(70);
    p = PlayerPos();
    EXPECT_TRUE(onScreen(p, {0.2f, 0.05f}, {0.8f, 0.95f})) << "feet in the picture";
    EXPECT_TRUE(onScreen(p + glm::vec3(0, 1.8f, 0), {0.2f, 0.05f}, {0.8f, 0.95f})) << "head in the picture";
    float feet = lens.WorldToScreenPoint(p).y, head = lens.WorldToScreenPoint(p + glm::vec3(0, 1.8f, 0)).y;
    EXPECT_GT(head - feet, 0.3f * screen.y) << "a close-up: the player fills a good part of the height";
}

}  // namespace
}  // namespace game::test
