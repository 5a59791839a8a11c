// The camera's projection: main-camera lookup, world <-> screen, rays, and the matrices the
// renderer draws with agreeing with that math.
#include <gmock/gmock.h>

#include <cmath>
#include <functional>

#include "tests/ui/UiFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

void ExpectNear3(glm::vec3 a, glm::vec3 b, float eps, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

struct MainCase {
    const char* Name;
    // Builds cameras "a" (first in the scene) and "b", then changes them.
    std::function<void(SceneObject& a, SceneObject& b)> Change;
    const char* Expected;  // "" for none
};

class MainCameraTest : public UiTest, public ::testing::WithParamInterface<MainCase> {};

TEST_P(MainCameraTest, Picks) {
    auto& a = scene->CreateObject("a");
    a.AddComponent<Camera>();
    auto& b = scene->CreateObject("b");
    b.AddComponent<Camera>();
    GetParam().Change(a, b);
    scene->Load();
    Camera* m = Camera::Main();
    EXPECT_EQ(m ? m->GetSceneObject().Name() : std::string(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainCameraTest,
    ::testing::Values(
        MainCase{"FirstWhenNoneTagged", [](SceneObject&, SceneObject&) {}, "a"},
        MainCase{"TaggedWins", [](SceneObject&, SceneObject& b) { b.SetTag("MainCamera"); }, "b"},
        MainCase{"TaggedButDisabledIsSkipped",
                 [](SceneObject&, SceneObject& b) {
                     b.SetTag("MainCamera");
                     b.GetComponent<Camera>()->SetEnabled(false);
                 },
                 "a"},
        MainCase{"TaggedButInactiveIsSkipped",
                 [](SceneObject&, SceneObject& b) {
                     b.SetTag("MainCamera");
                     b.SetActive(false);
                 },
                 "a"},
        MainCase{"NoneLeft",
                 [](SceneObject& a, SceneObject& b) {
                     a.SetActive(false);
                     b.GetComponent<Camera>()->SetEnabled(false);
                 },
                 ""},
        // A camera drawing into a texture (the shop's preview) never is the main camera, tagged
        // or first.
        MainCase{"TextureCameraIsSkippedEvenTagged",
                 [](SceneObject& a, SceneObject& b) {
                     a.GetComponent<Camera>()->TargetTexture = std::make_shared<RenderTexture>();
                     a.SetTag("MainCamera");
                 },
                 "b"},
        MainCase{"OnlyATextureCameraMeansNone",
                 [](SceneObject& a, SceneObject& b) {
                     a.GetComponent<Camera>()->TargetTexture = std::make_shared<RenderTexture>();
                     b.SetActive(false);
                 },
                 ""}),
    [](const auto& i) { return std::string(i.param.Name); });

TEST(CameraLayers, ACameraSeesTheLayersOfItsMask) {
    Camera c;
    for (int layer : {0, 5, 31}) EXPECT_TRUE(c.Sees(layer)) << "every layer by default: " << layer;
    EXPECT_FALSE(c.Sees(-1));
    EXPECT_FALSE(c.Sees(32));
    c.CullingMask = 1u << 8;
    EXPECT_TRUE(c.Sees(8));
    EXPECT_FALSE(c.Sees(0));
}

class CameraTest : public UiTest {
protected:
    Camera& Make(glm::vec3 pos, glm::vec3 euler, float fov = 60) {
        auto& o = scene->CreateObject("Camera");
        auto& c = o.AddComponent<Camera>();
        c.SetFieldOfView(fov);
        o.GetTransform().SetPosition(pos);
        o.GetTransform().SetEulerAngles(euler);
        return c;
    }
};

TEST_F(CameraTest, KnownPointsLandWhereTheViewPutsThem) {
    Input::SetScreenSize({1000, 2000});
    // Turned a quarter to the right: it looks along +X and its right is -Z.
    Camera& cam = Make({0, 0, 0}, {0, 90, 0}, 90);
    float t = std::tan(glm::radians(45.0f));  // 1: the top edge is as high as it is far
    struct Case { glm::vec3 World; glm::vec3 Screen; };
    const Case cases[] = {
        {{10, 0, 0}, {500, 1000, 10}},              // straight ahead: centre, 10 away
        {{10, 10 * t, 0}, {500, 2000, 10}},         // top edge
        {{10, 0, -10 * t * 0.5f}, {1000, 1000, 10}},  // right edge (aspect 0.5)
        {{4, -2, 1}, {250, 500, 4}},                // 1 left of 4 ahead at half width: ndc -0.5
    };
    for (const Case& c : cases) ExpectNear3(cam.WorldToScreenPoint(c.World), c.Screen, 1e-2f, "projection");
    EXPECT_LT(cam.WorldToScreenPoint({-5, 0, 0}).z, 0);  // behind
}

TEST_F(CameraTest, WorldScreenAndRaysRoundTrip) {
    Input::SetScreenSize({720, 1280});
    Camera& cam = Make({3, 12, -9}, {40, -25, 5}, 55);
    const glm::vec3 points[] = {{0, 0, 0}, {5, 1, 3}, {-4, 2, 10}, {3, 12, 20}};
    for (glm::vec3 p : points) {
        glm::vec3 s = cam.WorldToScreenPoint(p);
        ASSERT_GT(s.z, 0);
        ExpectNear3(cam.ScreenToWorldPoint(s), p, 1e-3f, "screen to world");
        Camera::Ray r = cam.ScreenPointToRay(glm::vec2(s));
        EXPECT_NEAR(glm::length(r.Direction), 1, 1e-5f);
        // The point lies on the ray, ahead of its origin.
        glm::vec3 to = p - r.Origin;
        float along = glm::dot(to, r.Direction);
        EXPECT_GT(along, 0);
        ExpectNear3(r.GetPoint(along), p, 1e-3f, "on the ray");
        // The ray starts on the near plane.
        EXPECT_NEAR(glm::dot(r.Origin - cam.GetTransform().Position(), cam.GetTransform().Forward()), cam.Near(),
                    1e-4f);
    }
}

TEST_F(CameraTest, MatricesAgreeWithTheProjection) {
    Input::SetScreenSize({1080, 1920});
    Camera& cam = Make({-2, 8, -6}, {35, 15, 0}, 60);
    cam.SetNear(0.5f);
    cam.SetFar(200);
    glm::mat4 pv = cam.ProjectionMatrix(cam.Aspect()) * cam.ViewMatrix();
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(4, 1, 5), glm::vec3(-3, 0, 12)}) {
        glm::vec4 clip = pv * glm::vec4(p, 1);
        glm::vec3 ndc = glm::vec3(clip) / clip.w;
        glm::vec3 s = cam.WorldToScreenPoint(p);
        EXPECT_NEAR((ndc.x * 0.5f + 0.5f) * 1080, s.x, 1e-2f);
        EXPECT_NEAR((ndc.y * 0.5f + 0.5f) * 1920, s.y, 1e-2f);
        EXPECT_NEAR(clip.w, s.z, 1e-4f);  // w is the view depth
        EXPECT_GT(ndc.z, -1);
        EXPECT_LT(ndc.z, 1);
    }
    // Near and far planes map to the ends of the depth range.
    glm::vec3 f = cam.GetTransform().Forward(), o = cam.GetTransform().Position();
    glm::vec4 n = pv * glm::vec4(o + f * 0.5f, 1), fa = pv * glm::vec4(o + f * 200.0f, 1);
    EXPECT_NEAR(n.z / n.w, -1, 1e-4f);
    EXPECT_NEAR(fa.z / fa.w, 1, 1e-3f);
}

}  // namespace
