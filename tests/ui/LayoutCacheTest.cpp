// Layout is cached; every change that moves or resizes a rect must reach the next query, with or
// without a frame (the event system's layout pass) in between.
#include <functional>
#include <tuple>

#include "tests/ui/UiFixture.h"

namespace engine::test {
namespace {

void ExpectRect(const RectF& r, glm::vec2 min, glm::vec2 max, const char* what) {
    EXPECT_NEAR(r.X, min.x, 1e-2f) << what;
    EXPECT_NEAR(r.Y, min.y, 1e-2f) << what;
    EXPECT_NEAR(r.X + r.Width, max.x, 1e-2f) << what;
    EXPECT_NEAR(r.Y + r.Height, max.y, 1e-2f) << what;
}

// A panel stretched over the canvas with a 100-unit margin, and a child covering its left half.
struct Tree {
    RectTransform* Panel;
    RectTransform* Half;
    RectTransform* Other;  // a 200x200 rect at the centre, a second parent
};

struct ChangeCase {
    const char* Name;
    std::function<void(UiTest&, Tree&)> Change;
    glm::vec2 Min, Max;  // the half's screen rect after the change
};

class LayoutChangeTest : public UiTest, public ::testing::WithParamInterface<std::tuple<ChangeCase, bool>> {};

TEST_P(LayoutChangeTest, ReachesTheNextQuery) {
    const auto& [c, frameBetween] = GetParam();
    Tree t;
    t.Panel = &AddRect(*canvasObject, "Panel", {0, 0}, {-200, -200});
    t.Panel->SetAnchors({0, 0}, {1, 1});
    t.Half = &AddRect(t.Panel->GetSceneObject(), "Half", {0, 0}, {0, 0});
    t.Half->SetAnchors({0, 0}, {0.5f, 1});
    t.Other = &AddRect(*canvasObject, "Other", {0, 0}, {200, 200});
    scene->Load();
    Frame();  // laid out and cached
    ExpectRect(t.Half->GetScreenRect(), {100, 100}, {540, 1820}, "before");
    c.Change(*this, t);
    if (frameBetween) Frame();
    ExpectRect(t.Half->GetScreenRect(), c.Min, c.Max, c.Name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutChangeTest,
    ::testing::Combine(
        ::testing::Values(
            ChangeCase{"ParentSizeDelta", [](UiTest&, Tree& t) { t.Panel->SetSizeDelta({-400, -200}); },
                       {200, 100}, {540, 1820}},
            ChangeCase{"ParentAnchors", [](UiTest&, Tree& t) { t.Panel->SetAnchors({0.5f, 0}, {1, 1}); },
                       {640, 100}, {810, 1820}},
            ChangeCase{"ParentPivot", [](UiTest&, Tree& t) { t.Panel->SetPivot({0, 0}); }, {0, 0}, {440, 1720}},
            ChangeCase{"OwnAnchors", [](UiTest&, Tree& t) { t.Half->SetAnchors({0.5f, 0}, {1, 1}); },
                       {540, 100}, {980, 1820}},
            ChangeCase{"ScreenSize", [](UiTest&, Tree&) { Input::SetScreenSize({2160, 3840}); },
                       {200, 200}, {1080, 3640}},
            ChangeCase{"CanvasScaling",
                       [](UiTest& u, Tree&) {
                           u.canvas->SetScaleMode(ScaleMode::ConstantPixelSize);
                           u.canvas->SetConstantScaleFactor(0.5f);
                       },
                       {50, 50}, {540, 1870}},
            ChangeCase{"ReParentedKeepingTheLocalPose",
                       [](UiTest&, Tree& t) { t.Half->GetTransform().SetParent(&t.Other->GetTransform(), false); },
                       {440, 860}, {540, 1060}}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) ? "_AfterAFrame" : "_AtOnce");
    });

TEST_F(UiTest, ANewRectIsLaidOutInAnAlreadyLaidOutTree) {
    scene->Load();
    Frame();
    SceneObject& o = canvasObject->AddChild("Late");
    auto& rt = o.AddComponent<RectTransform>();  // no setter: only the layout places it
    rt.GetTransform().SetLocalPosition({7, 7, 3});  // a first layout writes the rect's own values
    Frame();
    EXPECT_EQ(rt.GetTransform().LocalPosition(), glm::vec3(0, 0, 3));
}

TEST_F(UiTest, RootCanvasesFollowOverlaySortingAndSceneOrder) {
    // Three more root canvases: a camera canvas without a camera counts as an overlay.
    SceneObject& low = scene->CreateObject("Low");
    low.AddComponent<RectTransform>();
    low.AddComponent<Canvas>().SetSortingOrder(-5);
    SceneObject& later = scene->CreateObject("Later");
    later.AddComponent<RectTransform>();
    later.AddComponent<Canvas>();
    SceneObject& nested = later.AddChild("Nested");  // not a root
    nested.AddComponent<RectTransform>();
    nested.AddComponent<Canvas>().SetSortingOrder(100);
    SceneObject& off = scene->CreateObject("Off");
    off.AddComponent<RectTransform>();
    off.AddComponent<Canvas>();
    off.SetActive(false);
    scene->Load();
    std::vector<Canvas*> roots;
    Canvas::RootCanvases(roots);
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(&roots[0]->GetSceneObject(), &low);
    EXPECT_EQ(roots[1], canvas);  // equal order: earlier in the scene is below
    EXPECT_EQ(&roots[2]->GetSceneObject(), &later);

    // A root canvas moved under another one is a root no more; the one above it now is.
    canvasObject->GetTransform().SetParent(&off.GetTransform(), false);
    off.SetActive(true);
    Canvas::RootCanvases(roots);
    ASSERT_EQ(roots.size(), 3u);  // now a child of Off's canvas: Off is the root
    EXPECT_EQ(&roots[0]->GetSceneObject(), &low);
    EXPECT_EQ(&roots[1]->GetSceneObject(), &later);
    EXPECT_EQ(&roots[2]->GetSceneObject(), &off);
}

}  // namespace
}  // namespace engine::test
