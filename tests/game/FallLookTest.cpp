// Running off the edge looks like a fall: the ground ring goes once the fighter is off the arena,
// the model tips over during the half second before the cut, and the camera stays at the rim's
// height instead of following him down into the sky.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "game/fighters/CameraFollower.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

class FallLookTest : public GameTest {
protected:
    CameraFollower& Cam() { return *scene->FindObjectOfType<CameraFollower>(); }
};

TEST_F(FallLookTest, TheFighterFallsAndTheCameraStopsAtTheRim) {
    Play();
    engine::SceneObject& ring = *P().m_Circle;
    engine::Transform& model = P().GetAnimator()->GetTransform();
    Step(2);
    ASSERT_TRUE(ring.ActiveInHierarchy()) << "the ring marks the fighter on the arena";
    const float upright = glm::dot(model.Up(), glm::vec3(0, 1, 0));
    ASSERT_GT(upright, 0.99f);
    const float camY = Cam().GetTransform().Position().y;

    P().GetTransform().SetPosition({0, 0, 9.6f});  // in the border, clear of the floor
    Step(2);
    ASSERT_TRUE(P().Falling());
    EXPECT_FALSE(ring.ActiveInHierarchy()) << "no ring under a fighter in the air";

    float lowestCam = camY, lowestPlayer = 0;
    for (int i = 0; i < 24; ++i) {  // 0.4 s of the fall's 0.5 before the cut
        Step();
        lowestCam = std::min(lowestCam, Cam().GetTransform().Position().y);
        lowestPlayer = std::min(lowestPlayer, P().GetTransform().Position().y);
    }
    EXPECT_LT(lowestPlayer, -0.5f) << "he dropped";
    EXPECT_GT(lowestCam, camY - 0.05f) << "the camera went down with him";
    ASSERT_TRUE(P().GetSceneObject().ActiveSelf()) << "not cut yet";
    EXPECT_LT(glm::dot(model.Up(), glm::vec3(0, 1, 0)), 0.5f) << "still standing up in the air";
}

}  // namespace
}  // namespace game::test
