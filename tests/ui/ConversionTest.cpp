// Rect layout and screen conversions: overlay and camera canvases, screen resizes, direct
// Transform writes, and conversions that cannot succeed.
#include <gmock/gmock.h>

#include <cmath>

#include "tests/ui/UiFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

// Checks that rects land on the screen where their anchors, pivot, offset and size put them, and
// that screen points convert back to the same local points. A parameterised suite crosses screen
// sizes with placements on an overlay canvas, where world units are pixels; later tests repeat the
// round trip through a tilted camera, then cover conversions that must fail and the area a filled
// image draws. Many tests change the screen size, the camera or a Transform after building the
// tree and query straight away, so they rely on layout catching up by itself. Tolerances are wider
// where a camera projection is involved.
void ExpectNear(glm::vec2 a, glm::vec2 b, float eps, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
}

struct Screen {
    glm::vec2 Size;
    float Scale;  // expected pixels per canvas unit at match 0.5
};

// The anchors are fractions of the parent, SizeDelta is added to the span between them, and Pos
// offsets the pivot from its anchor reference point. Expected is a plain function pointer, so the
// lambdas in the table cannot capture anything and must take the screen and scale as arguments.
struct Placement {
    const char* Name;
    glm::vec2 AnchorMin, AnchorMax, Pivot, Pos, SizeDelta;
    // The expected screen rectangle for a screen size and scale, worked out in screen terms.
    RectF (*Expected)(glm::vec2 screen, float s);
};

// At match 0.5 the scale is the square root of (width / 1080) * (height / 1920). For 1080 x 960
// that is sqrt(1 * 0.5) = 0.7071.
const Screen kScreens[] = {
    {{1080, 1920}, 1.0f},
    {{2160, 3840}, 2.0f},
    {{540, 960}, 0.5f},
    {{1920, 1080}, 1.0f},           // width ratio 16/9, height ratio 9/16: they cancel
    {{1080, 960}, 0.70710678f},     // width ratio 1, height ratio 1/2
};

// The pivot decides which side a size change eats into. A SizeDelta of -40 on a stretched rect
// takes 20 from each side with a centred pivot, but with the pivot at the bottom left all 40 come
// off the far side. TopRight hangs from its own top-right corner, so its left edge is 30 + 50 = 80
// units in from the screen's right.
const Placement kPlacements[] = {
    {"Centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -50}, {200, 100},
     [](glm::vec2 sc, float s) {
         // On 2160 x 3840 with scale 2 the centre is (1080, 1920) + (200, -100) = (1280, 1820), so
         // the rect starts at (1080, 1720) and measures 400 x 200.
         glm::vec2 c = sc * 0.5f + glm::vec2(100, -50) * s;
         return RectF{c.x - 100 * s, c.y - 50 * s, 200 * s, 100 * s};
     }},
    {"BottomLeft", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 60},
     [](glm::vec2, float s) { return RectF{10 * s, 20 * s, 50 * s, 60 * s}; }},
    {"TopRight", {1, 1}, {1, 1}, {1, 1}, {-30, -40}, {50, 60},
     [](glm::vec2 sc, float s) { return RectF{sc.x - 80 * s, sc.y - 100 * s, 50 * s, 60 * s}; }},
    {"StretchInset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40},
     [](glm::vec2 sc, float s) { return RectF{20 * s, 20 * s, sc.x - 40 * s, sc.y - 40 * s}; }},
    {"StretchPivotCorner", {0, 0}, {1, 1}, {0, 0}, {10, 20}, {-40, -40},
     [](glm::vec2 sc, float s) { return RectF{10 * s, 20 * s, sc.x - 40 * s, sc.y - 40 * s}; }},
    {"StretchBottomBar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 120},
     [](glm::vec2 sc, float s) { return RectF{0, 30 * s, sc.x, 120 * s}; }},
};

class OverlayLayoutTest : public UiTest,
                          public ::testing::WithParamInterface<std::tuple<Screen, Placement>> {};

TEST_P(OverlayLayoutTest, ScreenRectAndRoundTrip) {
    auto [screen, place] = GetParam();
    auto& rt = AddRect(*canvasObject, place.Name, {0, 0}, {0, 0});
    rt.SetAnchors(place.AnchorMin, place.AnchorMax);
    rt.SetPivot(place.Pivot);
    rt.SetSizeDelta(place.SizeDelta);
    rt.SetAnchoredPosition(place.Pos);
    // A 3D camera in the scene: passing it must not change anything for an overlay canvas.
    auto& camObj = scene->CreateObject("Camera");
    camObj.SetTag("MainCamera");
    camObj.AddComponent<Camera>();
    camObj.GetTransform().SetPosition({3, 20, -15});
    camObj.GetTransform().SetEulerAngles({45, 10, 0});
    scene->Load();
    Input::SetScreenSize(screen.Size);  // after building: layout must follow on its own

    EXPECT_NEAR(canvas->ScaleFactor(), screen.Scale, 1e-5f);
    RectF want = place.Expected(screen.Size, screen.Scale);
    RectF got = rt.GetScreenRect();
    ExpectNear(got.Min(), want.Min(), 1e-2f, "min");
    ExpectNear(got.Max(), want.Max(), 1e-2f, "max");

    // The last point lies outside some of the rects: BottomLeft spans (0, 0) to (50, 60), so y =
    // -7.25 is below it. Conversion must still succeed, because it works on the rect's whole plane
    // and not just within its edges.
    const glm::vec2 locals[] = {rt.Rect().Min(), rt.Rect().Max(), rt.Rect().Center(), {3.5f, -7.25f}};
    for (const Camera* cam : {static_cast<const Camera*>(nullptr), static_cast<const Camera*>(Camera::Main())}) {
        for (glm::vec2 l : locals) {
            glm::vec3 world = glm::vec3(rt.LocalToWorld() * glm::vec4(l, 0, 1));
            glm::vec2 s = RectTransformUtility::WorldToScreenPoint(nullptr, world);  // overlay world = pixels
            // A far-off start value makes the comparison fail if the call returns true without
            // writing a result.
            glm::vec2 back(1e9f);
            ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, s, cam, back));
            ExpectNear(back, l, 1e-2f, "round trip");
        }
        EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rt, want.Center(), cam));
        EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, want.Max() + glm::vec2(2), cam));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OverlayLayoutTest,
                         ::testing::Combine(::testing::ValuesIn(kScreens), ::testing::ValuesIn(kPlacements)),
                         [](const auto& i) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores, so the sizes are cast to int; to_string on a float
                             // would add a decimal point. A result is "Centre_1080x1920".
                             const Screen& sc = std::get<0>(i.param);
                             return std::string(std::get<1>(i.param).Name) + "_" +
                                    std::to_string(int(sc.Size.x)) + "x" + std::to_string(int(sc.Size.y));
                         });

TEST_F(UiTest, ScaleFactorBlendsWidthAndHeightInLogSpace) {
    struct Case { glm::vec2 Screen; float Match; float Expected; };
    // The scale is widthRatio^(1 - match) * heightRatio^match. For 4320 x 1920 at match 0.25 the
    // ratios are 4 and 1, giving 4^0.75 = 2.828, where a linear blend would give 3.25.
    const Case cases[] = {
        {{1080, 960}, 0.0f, 1.0f}, {{1080, 960}, 1.0f, 0.5f}, {{1080, 960}, 0.5f, 0.70710678f},
        {{2160, 1920}, 0.5f, 1.41421356f}, {{4320, 1920}, 0.25f, 2.82842712f},
    };
    for (const Case& c : cases) {
        Input::SetScreenSize(c.Screen);
        canvas->SetMatchWidthOrHeight(c.Match);
        EXPECT_NEAR(canvas->ScaleFactor(), c.Expected, 1e-5f) << c.Screen.x << "x" << c.Screen.y << " " << c.Match;
    }
    // The screen is still 4320 x 1920 and the match still 0.25 from the last case; constant mode
    // ignores both for the scale, and the canvas becomes 1440 x 640 units.
    canvas->SetScaleMode(ScaleMode::ConstantPixelSize);
    canvas->SetConstantScaleFactor(3);
    EXPECT_EQ(canvas->ScaleFactor(), 3);
    EXPECT_EQ(canvas->Size(), glm::vec2(4320, 1920) / 3.0f);
}

TEST_F(UiTest, NestedStretchFollowsEveryResize) {
    // Once stretched, a SizeDelta of -100 leaves a margin of 50 units on each side of the panel.
    auto& panel = AddRect(*canvasObject, "Panel", {0, 0}, {-100, -100});
    panel.SetAnchors({0, 0}, {1, 1});
    auto& half = AddRect(panel.GetSceneObject(), "LeftHalf", {0, 0}, {0, 0});
    half.SetAnchors({0, 0}, {0.5f, 1});
    scene->Load();
    // The first size comes back at the end, so a layout that drifts or keeps values from an
    // earlier size is caught.
    for (glm::vec2 size : {glm::vec2(1080, 1920), glm::vec2(2160, 3840), glm::vec2(1080, 1920)}) {
        Input::SetScreenSize(size);
        Frame();  // the event system's layout pass, then the query
        float s = canvas->ScaleFactor();
        RectF r = half.GetScreenRect();
        ExpectNear(r.Min(), glm::vec2(50 * s), 1e-2f, "half min");
        // The half's right edge is the panel's middle, and since the panel's margins are equal
        // that is the middle of the screen at any scale. At 1080 x 1920 the half runs from (50,
        // 50) to (540, 1870).
        ExpectNear(r.Max(), glm::vec2(size.x / 2, size.y - 50 * s), 1e-2f, "half max");
    }
}

TEST_F(UiTest, SetSizeWithCurrentAnchorsGivesThatSize) {
    auto& rt = AddRect(*canvasObject, "Bar", {0, 0}, {0, 0});
    rt.SetAnchors({0, 0}, {0.5f, 1});
    rt.SetSizeWithCurrentAnchors(Axis::Horizontal, 300);
    rt.SetSizeWithCurrentAnchors(Axis::Vertical, 2000);
    EXPECT_EQ(rt.Size(), glm::vec2(300, 2000));
    // Size is the anchor span plus SizeDelta. The span here is 540 x 1920, so the deltas must come
    // out as -240 and 80.
    EXPECT_EQ(rt.SizeDelta(), glm::vec2(300 - 540, 2000 - 1920));
}

TEST_F(UiTest, DirectTransformWritesBecomeTheAnchoredPosition) {
    // A marker area anchored at the bottom left: local space has the pivot (its centre) at 0.
    auto& area = AddRect(*canvasObject, "Area", {0, 0}, {0, 0});
    area.SetAnchors({0, 0}, {1, 1});
    auto& marker = AddRect(area.GetSceneObject(), "Marker", {0, 0}, {80, 80});
    marker.SetAnchors({0, 0}, {0, 0});  // reference point: the area's bottom-left corner
    scene->Load();

    marker.GetTransform().SetLocalPosition({100, 200, 0});  // as a game places it
    // The local position counts from the area's centre, the anchored one from its bottom-left
    // corner at (-540, -960), hence (640, 1160).
    EXPECT_EQ(marker.AnchoredPosition(), glm::vec2(100 + 540, 200 + 960));
    ExpectNear(marker.GetScreenRect().Center(), Centre + glm::vec2(100, 200), 1e-3f, "placed");

    // Re-parenting that keeps the world position keeps the screen position; the anchored
    // position is then relative to the new parent, and back again after returning.
    auto& other = AddRect(*canvasObject, "Other", {200, 300}, {10, 10});
    glm::vec2 before = marker.AnchoredPosition();
    marker.GetTransform().SetParent(&other.GetTransform(), true);
    ExpectNear(marker.GetScreenRect().Center(), Centre + glm::vec2(100, 200), 1e-3f, "re-parented");
    // Other is 10 x 10 around (200, 300), so its bottom-left corner is at (195, 295) from the
    // centre; the marker at (100, 200) is then (-95, -95) from it.
    ExpectNear(marker.AnchoredPosition(), glm::vec2(100 - 200 + 5, 200 - 300 + 5), 1e-3f, "new parent");
    marker.GetTransform().SetParent(&area.GetTransform(), true);
    ExpectNear(marker.AnchoredPosition(), before, 1e-3f, "back");

    // And the rect keeps its anchored position when the screen changes afterwards.
    Input::SetScreenSize({2160, 3840});
    // The scale is now 2, so the marker's offset of (100, 200) units from the centre becomes (200,
    // 400) pixels.
    ExpectNear(marker.GetScreenRect().Center(), glm::vec2(1080, 1920) + glm::vec2(200, 400), 1e-2f, "resized");
}

// A camera canvas: the rect tree sits on a plane in front of a tilted camera.
class CameraCanvasTest : public UiTest {
protected:
    // The canvas already exists after the base SetUp and is only switched over here. Subclass
    // tests load the scene themselves once their own rects are in place.
    void SetUp() override {
        UiTest::SetUp();
        auto& camObj = scene->CreateObject("Camera");
        camObj.SetTag("MainCamera");
        cam = &camObj.AddComponent<Camera>();
        cam->SetFieldOfView(50);
        camObj.GetTransform().SetPosition({2, 15, -12});
        camObj.GetTransform().SetEulerAngles({45, 20, 0});
        canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(cam);
        canvas->SetPlaneDistance(5);
    }
    Camera* cam = nullptr;
};

TEST_F(CameraCanvasTest, FillsTheViewAndRoundTrips) {
    auto& full = AddRect(*canvasObject, "Full", {0, 0}, {0, 0});
    full.SetAnchors({0, 0}, {1, 1});
    auto& button = AddRect(*canvasObject, "Button", {100, -200}, {200, 100});
    // The turn is about the centred pivot, so the button's centre stays put and the check on it
    // below needs no rotation.
    button.GetTransform().SetLocalEulerAngles({0, 0, 30});  // tilted in the plane: still convertible
    scene->Load();
    Input::SetScreenSize({720, 1280});
    float s = canvas->ScaleFactor();

    glm::vec2 corners[4];
    full.GetScreenCorners(corners);
    ExpectNear(corners[0], {0, 0}, 0.05f, "bottom left");
    ExpectNear(corners[2], {720, 1280}, 0.05f, "top right");
    ExpectNear(button.GetScreenRect().Center(), glm::vec2(360, 640) + glm::vec2(100, -200) * s, 0.05f, "button");

    // With the button centred near (427, 507) on this screen, the first and last points lie far
    // outside it, which again requires conversion on the plane beyond the rect.
    for (glm::vec2 p : {glm::vec2(10, 20), glm::vec2(430, 500), glm::vec2(700, 1270)}) {
        glm::vec2 local;
        ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(button, p, cam, local));
        glm::vec3 world = glm::vec3(button.LocalToWorld() * glm::vec4(local, 0, 1));
        ExpectNear(RectTransformUtility::WorldToScreenPoint(cam, world), p, 0.05f, "back to screen");
    }
    // The camera moves (as a follower moves it): the canvas goes with it.
    cam->GetTransform().SetPosition({-4, 18, 3});
    // There is no Frame() between the camera move and this query, so the corners must be worked
    // out from the camera's current position.
    full.GetScreenCorners(corners);
    ExpectNear(corners[2], {720, 1280}, 0.05f, "after the camera moved");
}

// What an on-screen stick computes on a press: the finger's offset from the screen point of its
// background's world position, in units of the background's radius, and the press point inside
// its own rect. It reads the background's Transform directly, as game code does.
class StickProbe : public ComponentT<StickProbe>, public IPointerDownHandler {
public:
    // Must be set before the first press, since OnPointerDown dereferences it.
    Ref<RectTransform> Background;
    // Inside this class the member Input hides the engine's Input, which the tests call to move
    // fingers.
    glm::vec2 Input{0}, Local{0};
    bool Converted = false;
    void OnPointerDown(const PointerEventData& e) override {
        Camera* cam = Camera::Main();
        Canvas* canvas = GetComponentInParent<Canvas>();
        glm::vec2 centre = RectTransformUtility::WorldToScreenPoint(cam, Background->GetTransform().Position());
        glm::vec2 radius = Background->SizeDelta() * 0.5f;
        // The offset is in pixels and the radius in canvas units, so the radius is scaled first.
        // At scale 2 a finger 100 pixels right of a background of radius 100 gives 100 / 200 =
        // 0.5, the same stick value as 50 pixels at scale 1.
        Input = (e.Position - centre) / (radius * canvas->ScaleFactor());
        Converted = RectTransformUtility::ScreenPointToLocalPointInRectangle(*GetComponent<RectTransform>(),
                                                                            e.Position, cam, Local);
    }
};

TEST_F(CameraCanvasTest, StickMathAgreesAcrossScreenSizes) {
    auto& base = AddRect(*canvasObject, "Stick", {0, 0}, {0, 0});
    base.SetAnchors({0, 0}, {1, 0.5f});  // the bottom half: its centre moves with the height
    base.GetSceneObject().AddComponent<Image>();
    auto& background = AddRect(base.GetSceneObject(), "Background", {0, 0}, {200, 200});
    background.SetAnchors({0, 0}, {0, 0});  // from the stick's bottom-left corner
    background.SetAnchoredPosition({300, 200});
    auto& stick = base.GetSceneObject().AddComponent<StickProbe>();
    stick.Background = &background;
    scene->Load();
    // The 720 x 1600 screen has a different aspect ratio from the other two, so the canvas size in
    // units changes as well as the scale.
    for (glm::vec2 size : {glm::vec2(1080, 1920), glm::vec2(720, 1600), glm::vec2(1440, 2560)}) {
        Input::SetScreenSize(size);
        float s = canvas->ScaleFactor();
        glm::vec2 canvasSize = size / s;
        glm::vec2 backgroundCentre = glm::vec2(300, 200) * s;
        glm::vec2 finger = backgroundCentre + glm::vec2(50, -30) * s;
        Input::FingerDown(0, finger);
        Frame();
        // The finger has to be lifted before the next size, so that the next FingerDown is a new
        // press and the probe runs again.
        Input::FingerUp(0);
        Frame();
        ExpectNear(stick.Input, {0.5f, -0.3f}, 1e-3f, "input");
        ASSERT_TRUE(stick.Converted);
        // The stick covers the lower half of the canvas with its pivot in the middle, so its
        // corner is half the width and a quarter of the height away. At 1080 x 1920 that is (-540,
        // -480), and the press lands at (-190, -310).
        glm::vec2 corner(-canvasSize.x / 2, -canvasSize.y / 4);  // the stick's bottom-left, locally
        ExpectNear(stick.Local, corner + glm::vec2(300 + 50, 200 - 30), 0.05f, "local");
    }
}

TEST_F(CameraCanvasTest, ConversionFailsForARectSeenEdgeOnAndLeavesTheOutput) {
    auto& side = AddRect(*canvasObject, "Side", {0, 0}, {200, 200});
    side.GetTransform().SetLocalEulerAngles({0, 90, 0});  // its plane contains the view ray
    scene->Load();
    // The value (7, 7) is arbitrary; finding it unchanged shows that a failed conversion does not
    // write to the output.
    glm::vec2 local(7, 7);
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(side, {540, 960}, cam, local));
    EXPECT_EQ(local, glm::vec2(7, 7));
    // The point is right over the rect's position, yet the hit test must say no because there is
    // no local point to compare.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(side, {540, 960}, cam));
}

TEST_F(UiTest, ConversionFailsForAWorldCanvasBehindTheCamera) {
    auto& camObj = scene->CreateObject("Camera");
    auto& cam = camObj.AddComponent<Camera>();
    auto& board = scene->CreateObject("Board");
    auto& rt = board.AddComponent<RectTransform>();
    rt.SetSizeDelta({10, 10});
    auto& c = board.AddComponent<Canvas>();
    c.SetRenderMode(RenderMode::WorldSpace);
    c.SetWorldCamera(&cam);
    board.GetTransform().SetPosition({0, 0, 20});  // straight ahead, facing the camera
    scene->Load();
    glm::vec2 local;
    EXPECT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, Centre, &cam, local));
    ExpectNear(local, {0, 0}, 1e-3f, "ahead");
    // The board's plane is still parallel to the screen, so the line through the pointer does meet
    // it, but behind the ray's start. That must count as a failure and not as a hit at a negative
    // distance.
    board.GetTransform().SetPosition({0, 0, -20});  // now behind
    local = glm::vec2(7, 7);
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, Centre, &cam, local));
    EXPECT_EQ(local, glm::vec2(7, 7));
}

TEST_F(UiTest, FilledImageDrawsOnlyItsShare) {
    struct Case { FillMethod Method; int Origin; float Amount; RectF Expected; };
    // The rect spans (-100, -50) to (100, 50), and origin 1 fills from the right or the top. A
    // quarter from the right is therefore 50 wide starting at x = 50, and an amount of 0 leaves a
    // strip of no height on the top edge.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, {-100, -50, 50, 100}},
        {FillMethod::Horizontal, 1, 0.25f, {50, -50, 50, 100}},
        {FillMethod::Vertical, 0, 0.5f, {-100, -50, 200, 50}},
        {FillMethod::Vertical, 1, 0.0f, {-100, 50, 200, 0}},
        {FillMethod::Horizontal, 0, 2.0f, {-100, -50, 200, 100}},  // clamped to 1
    };
    auto& image = AddRect(*canvasObject, "Bar", {0, 0}, {200, 100}).GetSceneObject().AddComponent<Image>();
    image.SetType(ImageType::Filled);
    for (const Case& c : cases) {
        image.SetFillMethod(c.Method);
        image.SetFillOrigin(c.Origin);
        image.SetFillAmount(c.Amount);
        RectF r = image.DrawnRect();
        ExpectNear(r.Min(), c.Expected.Min(), 1e-4f, "min");
        ExpectNear(r.Max(), c.Expected.Max(), 1e-4f, "max");
    }
    auto sprite = std::make_shared<Sprite>();
    // The fit takes the smaller ratio, min(200 / 50, 100 / 100) = 1, so the sprite keeps its size
    // and leaves 75 units free on either side.
    sprite->Size = {50, 100};  // tall: fits the 200 x 100 rect as 50 x 100, centred
    image.SetSprite(sprite);
    image.SetType(ImageType::Simple);
    image.SetPreserveAspect(true);
    RectF r = image.DrawnRect();
    ExpectNear(r.Min(), {-25, -50}, 1e-4f, "fit min");
    ExpectNear(r.Max(), {25, 50}, 1e-4f, "fit max");
}

}  // namespace
