/*
 * Checks that a transform's angles, axes, scale and parent links agree with one another, on
 * objects made in the fixture's scene. Poses are compared within a tolerance, since they pass
 * through trigonometry and products of floats. The last case reads the fixture's call log instead,
 * to see what a change of parent does to a component.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "tests/core/Fixture.h"

using namespace engine;
using namespace engine::test;

namespace {

void Near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(SceneTest, AxesFollowYaw) {
    auto& t = scene->CreateObject("t").GetTransform();
    t.SetEulerAngles({0, 90, 0});
    Near(t.Forward(), {1, 0, 0});  // a positive yaw turns forward towards right
    Near(t.Right(), {0, 0, -1});
    Near(t.Up(), {0, 1, 0});
}

TEST_F(SceneTest, EulerAnglesRoundTrip) {
    for (glm::vec3 e : {glm::vec3(0, 180, 0), glm::vec3(30, 45, 10), glm::vec3(350, 10, 0), glm::vec3(0, 270, 90)}) {
        glm::vec3 back = Transform::ToEuler(Transform::FromEuler(e));
        glm::quat a = Transform::FromEuler(e), b = Transform::FromEuler(back);
        // The angles may come back as another triple for the same rotation, so the rotations are
        // compared. A quaternion and its negative turn alike, hence the absolute value.
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
}

TEST_F(SceneTest, ParentingKeepsOrMovesTheWorldPose) {
    auto& parent = scene->CreateObject("parent").GetTransform();
    parent.SetPosition({10, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    auto& kept = scene->CreateObject("kept").GetTransform();
    kept.SetPosition({1, 2, 3});
    // Keeping the world pose under a parent of scale 2 takes a local scale of 0.5, as 2 * 0.5 = 1.
    kept.SetParent(&parent, true);
    Near(kept.Position(), {1, 2, 3});
    Near(kept.LossyScale(), {1, 1, 1});
    auto& moved = scene->CreateObject("moved").GetTransform();
    moved.SetLocalPosition({0, 0, 1});
    moved.SetParent(&parent, false);
    Near(moved.LocalPosition(), {0, 0, 1});
    Near(moved.Position(), {12, 0, 0});  // one unit forward of the parent, scaled by 2
    EXPECT_EQ(parent.ChildCount(), 2u);
    kept.SetParent(nullptr);
    Near(kept.Position(), {1, 2, 3});
    EXPECT_EQ(parent.ChildCount(), 1u);
    EXPECT_EQ(parent.Find("moved"), &moved);
}

TEST_F(SceneTest, ReparentingUnderAnInactiveParentSilencesTheChild) {
    auto& hidden = scene->CreateObject("hidden");
    hidden.SetActive(false);
    auto& o = scene->CreateObject("o");
    Add(o, "r");
    scene->Load();
    // Empties the log of what loading wrote, so the last check sees only the calls SetParent
    // caused.
    Take();
    o.GetTransform().SetParent(&hidden.GetTransform());
    EXPECT_FALSE(o.ActiveInHierarchy());
    EXPECT_EQ(Take(), std::vector<std::string>{"r.OnDisable"});
}

}  // namespace
