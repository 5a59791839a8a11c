// The stick: dead zone and rim, axes, snapping, where a press measures from, the types' own
// moves, the level's end, a stick outside any canvas, and the first-touch reads.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/fighters/DynamicJoystick.h"
#include "game/fighters/FixedJoystick.h"
#include "game/fighters/FloatingJoystick.h"
#include "game/fighters/Joystick.h"
#include "game/core/Touch.h"
#include "game/fighters/VariableJoystick.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

using engine::PointerEventData;
using engine::RectTransform;
using engine::SceneObject;

// Pixel offsets divide by this to give the expected push, so a finger 45 right and 60 up of the
// centre reads 45 / 150 = 0.3 and 60 / 150 = 0.4.
constexpr float Radius = 150;                // the test sticks' background is 300 across
const glm::vec2 Home(300, 300);              // where the background starts, in canvas pixels

// Sets the position alone; every other field of the event keeps its default, so what the tests see
// can depend only on where the finger is.
PointerEventData At(glm::vec2 p) {
    PointerEventData e;
    e.Position = p;
    return e;
}

// The tolerance applies to each axis on its own. Checks of positions in pixels pass a wider one,
// since a rounding error grows with the 150-pixel radius.
void ExpectNear(glm::vec2 got, glm::vec2 want, const std::string& what, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
}

// The real game scene with one extra stick of the wanted type on its canvas: the touch area
// covers the screen; the background (bottom-left anchored) starts at Home. At 1080 x 1920 the
// canvas scale is 1, so canvas units are pixels. Pointer calls go straight to the stick.
class StickTest : public GameTest {
protected:
    // Call it after Boot, because it builds on the loaded scene. The stick gets its rects and
    // settings first and its start-up step last, so start-up works on the finished set-up.
    template <class T>
    T& AddStick(const std::function<void(T&)>& configure = {}) {
        SceneObject* canvas = nullptr;
        // The search does not stop at a match: with several canvas roots the last one is taken.
        for (auto& r : scene->Roots())
            if (r->GetComponent<engine::Canvas>()) canvas = r.get();
        SceneObject& area = canvas->AddChild("TestStick");
        auto& ar = area.AddComponent<RectTransform>();
        // Anchors in opposite corners with no extra size stretch the area over its whole parent.
        ar.SetAnchors({0, 0}, {1, 1});
        ar.SetSizeDelta({0, 0});
        SceneObject& bg = area.AddChild("Background");
        auto& br = bg.AddComponent<RectTransform>();
        // Both anchors in the bottom-left corner make the anchored position count from there, so
        // it compares directly with a finger position.
        br.SetAnchors({0, 0}, {0, 0});
        br.SetSizeDelta({2 * Radius, 2 * Radius});
        br.SetAnchoredPosition(Home);
        SceneObject& knob = bg.AddChild("Handle");
        auto& kr = knob.AddComponent<RectTransform>();
        kr.SetAnchors({0, 0}, {0, 0});  // start-up centres it
        kr.SetSizeDelta({100, 100});
        // Deliberately off centre: the start-up test expects (0, 0), which would prove nothing if
        // the knob were placed there by hand.
        kr.SetAnchoredPosition({7, 7});
        T& stick = area.AddComponent<T>();
        stick.background = &br;
        stick.handle = &kr;
        // Runs before the step because start-up depends on some settings: a variable stick in
        // fixed mode, for example, must already be shown when it ends.
        if (configure) configure(stick);
        Step();  // start-up
        return stick;
    }
    static glm::vec2 Background(const Joystick& s) { return s.background->AnchoredPosition(); }
    // Counts from the background's centre once start-up has moved the knob's anchors there, so (0,
    // 0) means at rest.
    static glm::vec2 Knob(const Joystick& s) { return s.handle->AnchoredPosition(); }
};

TEST_F(StickTest, StartUpCentresTheKnobAndHidesTheBackground) {
    Boot();
    auto& s = AddStick<Joystick>();
    EXPECT_FALSE(s.Visible());
    // Anchors and pivot all have to sit in the middle, otherwise an anchored position of zero
    // would not put the knob on the background's centre.
    EXPECT_EQ(s.handle->AnchorMin(), glm::vec2(0.5f));
    EXPECT_EQ(s.handle->AnchorMax(), glm::vec2(0.5f));
    EXPECT_EQ(s.handle->Pivot(), glm::vec2(0.5f));
    EXPECT_EQ(Knob(s), glm::vec2(0));
    EXPECT_EQ(s.background->Pivot(), glm::vec2(0.5f));
}

TEST_F(StickTest, PressAndReleaseWithoutMovingShowsThenHidesAndLeavesNoInput) {
    Boot();
    // The dynamic type moves its background before it measures. A base stick pressed at this point
    // would measure (400, 200) from Home and read a full push instead of none.
    auto& s = AddStick<DynamicJoystick>();
    glm::vec2 p(700, 500);
    s.OnPointerDown(At(p));
    EXPECT_TRUE(s.Visible());
    ExpectNear(Background(s), p, "background under the finger");
    ExpectNear(s.Input(), {0, 0}, "no push yet");
    s.OnPointerUp(At(p));
    EXPECT_FALSE(s.Visible());
    // Compared exactly: release has to reset the input to zero, not leave a small remainder that
    // would still count as a direction.
    EXPECT_EQ(s.Input(), glm::vec2(0));
    EXPECT_EQ(Knob(s), glm::vec2(0));
}

struct RimCase {
    const char* name;
    // The dead zone is a share of the radius: 0.25 means 0.25 x 150 = 37.5 pixels. The handle
    // range scales the knob's travel and leaves the input alone.
    float deadZone, handleRange;
    glm::vec2 offset;  // finger from the background's centre, pixels
    // Serves for two checks: the stick's reading, and the knob's place as input x radius x handle
    // range.
    glm::vec2 input;
};

class StickRim : public StickTest, public ::testing::WithParamInterface<RimCase> {};

TEST_P(StickRim, DeadZoneAndRim) {
    const RimCase& c = GetParam();
    Boot();
    auto& s = AddStick<Joystick>([&](Joystick& j) { j.deadZone = c.deadZone; j.handleRange = c.handleRange; });
    s.OnPointerDown(At(Home));  // on the background's own place: nothing measured yet
    ExpectNear(s.Input(), {0, 0}, "press on the centre");
    // The press left the centre at Home, so the offset is the whole push. For (300, 400) the raw
    // push is (2, 2.67) with length 3.33, which is cut to (0.6, 0.8).
    s.OnDrag(At(Home + c.offset));
    ExpectNear(s.Input(), c.input, c.name);
    EXPECT_LE(glm::length(s.Input()), 1.0f + 1e-6f);
    // In the row with half the range the finger is 900 pixels down, yet the knob stops at 1 x 150
    // x 0.5 = 75 pixels below the centre.
    ExpectNear(Knob(s), c.input * Radius * c.handleRange, std::string(c.name) + ": knob", 1e-2f);
}

// Two rows sit exactly on a limit: 37.5 / 150 = 0.25 is still no input, and 150 / 150 = 1 is not
// cut. Just past the dead zone, 39 / 150 = 0.26 comes through as it is, not rescaled to start from
// zero. Tests are named by index because the descriptions hold spaces, which test names may not.
INSTANTIATE_TEST_SUITE_P(Cases, StickRim, ::testing::Values(
    RimCase{"exactly the dead zone is no input", 0.25f, 1, {37.5f, 0}, {0, 0}},
    RimCase{"just past the dead zone", 0.25f, 1, {0, -39}, {0, -0.26f}},
    RimCase{"exactly on the rim is left alone", 0, 1, {150, 0}, {1, 0}},
    RimCase{"inside the rim, diagonal", 0, 1, {45, 60}, {0.3f, 0.4f}},
    RimCase{"beyond the rim gives a unit vector towards the finger", 0, 1, {300, 400}, {0.6f, 0.8f}},
    RimCase{"knob stops at radius x handleRange", 0, 0.5f, {0, -900}, {0, -1}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

struct AxisCase {
    const char* name;
    AxisOptions axis;
    glm::vec2 offset;
    glm::vec2 input;
};

class StickAxis : public StickTest, public ::testing::WithParamInterface<AxisCase> {};

// The unused axis must be dropped before any length is taken. The offset (30, 140) has a length of
// about 0.95 and would pass the dead zone as a whole, but x alone is 30 / 150 = 0.2 and stays
// under 0.25.
TEST_P(StickAxis, OneAxisAloneDecidesDeadZoneAndRim) {
    const AxisCase& c = GetParam();
    Boot();
    auto& s = AddStick<Joystick>([&](Joystick& j) { j.deadZone = 0.25f; j.axisOptions = c.axis; });
    s.OnPointerDown(At(Home));
    s.OnDrag(At(Home + c.offset));
    ExpectNear(s.Input(), c.input, c.name);
    // No snapping is asked for here, so the direction has to equal the raw input, fractions such
    // as -0.6 included.
    ExpectNear(s.Direction(), c.input, std::string(c.name) + ": direction");
}

// The rim works on one axis too: (200, 500) gives x = 1.33, cut to 1. Normalising the whole vector
// first would give only 0.37.
INSTANTIATE_TEST_SUITE_P(Cases, StickAxis, ::testing::Values(
    AxisCase{"horizontal: a mostly vertical push within the dead zone in x", AxisOptions::Horizontal, {30, 140}, {0, 0}},
    AxisCase{"horizontal: x beyond the rim", AxisOptions::Horizontal, {200, 500}, {1, 0}},
    AxisCase{"horizontal: y never counts", AxisOptions::Horizontal, {-90, -140}, {-0.6f, 0}},
    AxisCase{"vertical: x never counts", AxisOptions::Vertical, {500, 60}, {0, 0.4f}},
    AxisCase{"vertical: below the rim", AxisOptions::Vertical, {10, -600}, {0, -1}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

struct SnapCase {
    const char* name;
    AxisOptions axis;
    glm::vec2 input;  // produced by a drag of input x radius
    float horizontal, vertical;
};

class StickSnap : public StickTest, public ::testing::WithParamInterface<SnapCase> {};

// The dead zone keeps its default here, so the rows that push by just 0.06 and 0.07 rely on that
// default being smaller.
TEST_P(StickSnap, SnapsEachAxis) {
    const SnapCase& c = GetParam();
    Boot();
    auto& s = AddStick<Joystick>([&](Joystick& j) { j.axisOptions = c.axis; j.snapX = true; j.snapY = true; });
    s.OnPointerDown(At(Home));
    // The pushes are shorter than the radius, so the rim does not alter them and the angle reaches
    // the snapping unchanged.
    s.OnDrag(At(Home + c.input * Radius));
    // Exact comparison is right here, as a snapped axis is one of the whole numbers -1, 0 and 1.
    EXPECT_EQ(s.Horizontal(), c.horizontal) << c.name;
    EXPECT_EQ(s.Vertical(), c.vertical) << c.name;
    EXPECT_EQ(s.Direction(), glm::vec2(c.horizontal, c.vertical)) << c.name;
}

// Angles run clockwise from straight up, hence sine for x and cosine for y; a negative angle leans
// left. Polar(80, 0.5) is about (0.49, 0.09).
glm::vec2 Polar(float degreesFromUp, float length) {
    float a = glm::radians(degreesFromUp);
    return {std::sin(a) * length, std::cos(a) * length};
}

// Near up or down, within 22.5 degrees, x snaps to 0; between 67.5 and 112.5 degrees y does. The
// rows stand 0.2 degrees either side of an edge, so rounding cannot decide them. With a single
// axis the angle is ignored: (-0.06, 0.8) is some 4 degrees from up, yet still gives -1.
INSTANTIATE_TEST_SUITE_P(Cases, StickSnap, ::testing::Values(
    SnapCase{"6.3 degrees from up", AxisOptions::Both, {0.1f, 0.9f}, 0, 1},
    SnapCase{"just under 22.5 degrees", AxisOptions::Both, Polar(22.3f, 0.5f), 0, 1},
    SnapCase{"just over 22.5 degrees", AxisOptions::Both, Polar(22.7f, 0.5f), 1, 1},
    SnapCase{"just under 67.5 degrees", AxisOptions::Both, Polar(-67.3f, 0.5f), -1, 1},
    SnapCase{"between 67.5 and 112.5 degrees", AxisOptions::Both, Polar(80, 0.5f), 1, 0},
    SnapCase{"just over 112.5 degrees", AxisOptions::Both, Polar(112.7f, 0.5f), 1, -1},
    SnapCase{"just over 157.5 degrees", AxisOptions::Both, Polar(-157.7f, 0.5f), 0, -1},
    SnapCase{"just under 157.5 degrees", AxisOptions::Both, Polar(-157.3f, 0.5f), -1, -1},
    SnapCase{"horizontal only: any push snaps to its sign", AxisOptions::Horizontal, {-0.06f, 0.8f}, -1, 0},
    SnapCase{"vertical only: any push snaps to its sign", AxisOptions::Vertical, {0.9f, 0.07f}, 0, 1},
    SnapCase{"no push is no snap", AxisOptions::Both, {0, 0}, 0, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A press away from where the background last stood. The base-like types measure the press from
// the old centre (the drag step runs before the background moves); the types that move the
// background to the finger first report nothing.
struct PressAwayCase {
    const char* name;
    // The stick's type changes from row to row, so each row carries a function that builds it. It
    // takes the base fixture because the derived one is declared only after this struct.
    std::function<Joystick&(StickTest&)> make;
    glm::vec2 inputAfterPress;
};

class StickPressAway : public StickTest, public ::testing::WithParamInterface<PressAwayCase> {
public:
    // These public wrappers exist because AddStick is protected, and the lambdas in the table
    // stand outside the class.
    Joystick& Base() { return AddStick<Joystick>(); }
    Joystick& Fixed() { return AddStick<FixedJoystick>(); }
    Joystick& Floating() { return AddStick<FloatingJoystick>(); }
    Joystick& Dynamic() { return AddStick<DynamicJoystick>(); }
    // The mode is set through the configure step, so it is in place before start-up.
    Joystick& Variable(JoystickType t) {
        return AddStick<VariableJoystick>([t](VariableJoystick& v) { v.joystickType = t; });
    }
};

TEST_P(StickPressAway, MeasuresFromTheOldCentreUntilTheFirstDrag) {
    const PressAwayCase& c = GetParam();
    Boot();
    Joystick& s = c.make(*this);
    // 600 pixels is four radii to the right, so a stick that measures from the old centre reads
    // the full push (1, 0).
    glm::vec2 press = Home + glm::vec2(600, 0);
    s.OnPointerDown(At(press));
    ExpectNear(s.Input(), c.inputAfterPress, c.name);
    ExpectNear(Background(s), press, std::string(c.name) + ": the background is under the finger");
    EXPECT_TRUE(s.Visible()) << c.name;
    // Same finger position as the press: only the centre has changed since, so the reading must
    // fall to zero.
    s.OnDrag(At(press));
    ExpectNear(s.Input(), {0, 0}, std::string(c.name) + ": measured from the new centre once dragged");
    s.OnPointerUp(At(press));
    EXPECT_FALSE(s.Visible()) << c.name << ": hidden on release, every type";
}

// The casts hold because the test body passes its own StickPressAway object. Note that the plain
// floating type reads (1, 0), while the variable stick in floating mode reads nothing.
INSTANTIATE_TEST_SUITE_P(Types, StickPressAway, ::testing::Values(
    PressAwayCase{"base", [](StickTest& t) -> Joystick& { return static_cast<StickPressAway&>(t).Base(); }, {1, 0}},
    PressAwayCase{"fixed", [](StickTest& t) -> Joystick& { return static_cast<StickPressAway&>(t).Fixed(); }, {1, 0}},
    PressAwayCase{"floating", [](StickTest& t) -> Joystick& { return static_cast<StickPressAway&>(t).Floating(); }, {1, 0}},
    PressAwayCase{"dynamic", [](StickTest& t) -> Joystick& { return static_cast<StickPressAway&>(t).Dynamic(); }, {0, 0}},
    PressAwayCase{"variable fixed", [](StickTest& t) -> Joystick& { return static_cast<StickPressAway&>(t).Variable(JoystickType::Fixed); }, {1, 0}},
    PressAwayCase{"variable floating", [](StickTest& t) -> Joystick& { return static_cast<StickPressAway&>(t).Variable(JoystickType::Floating); }, {0, 0}},
    PressAwayCase{"variable dynamic", [](StickTest& t) -> Joystick& { return static_cast<StickPressAway&>(t).Variable(JoystickType::Dynamic); }, {0, 0}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(StickTest, DynamicStickDragsItsBackgroundOnlyPastTheThreshold) {
    Boot();
    // The threshold is in radii, like the input: 1 lets the background follow only when the finger
    // passes the rim.
    auto& s = AddStick<DynamicJoystick>([](DynamicJoystick& d) { d.moveThreshold = 1; });
    glm::vec2 p(500, 800);
    s.OnPointerDown(At(p));
    s.OnDrag(At(p + glm::vec2(-140, 0)));  // inside the rim
    ExpectNear(Background(s), p, "still where it landed");
    ExpectNear(s.Input(), {-140 / Radius, 0}, "inside");
    // 225 pixels is 1.5 radii. The background follows by the excess over the threshold, 0.5 x 150
    // = 75 pixels, and goes from (500, 800) to (500, 875).
    s.OnDrag(At(p + glm::vec2(0, 1.5f * Radius)));  // length 1.5
    ExpectNear(Background(s), p + glm::vec2(0, 0.5f * Radius), "half a radius towards the finger", 1e-2f);
    ExpectNear(s.Input(), {0, 1}, "a unit push");
}

TEST_F(StickTest, DynamicStickShowsUnderTheFingerEvenWhenOff) {
    Boot();
    auto& s = AddStick<DynamicJoystick>();
    Controller().StartLevel();
    Step();
    Controller().LoseLevel();  // switches every stick off
    glm::vec2 p(800, 600);
    s.OnPointerDown(At(p));
    EXPECT_TRUE(s.Visible());
    ExpectNear(Background(s), p, "shown where the thumb landed");
    s.OnDrag(At(p + glm::vec2(100, 0)));
    // A live stick would read 100 / 150 = 0.67 here, so zero shows that being off silences the
    // input though the picture still appears.
    EXPECT_EQ(s.Input(), glm::vec2(0)) << "but it reports nothing";
    s.OnPointerUp(At(p));
    EXPECT_FALSE(s.Visible());
}

TEST_F(StickTest, VariableStickInFixedModeStaysShownAtItsPlace) {
    Boot();
    auto& s = AddStick<VariableJoystick>([](VariableJoystick& v) { v.joystickType = JoystickType::Fixed; });
    EXPECT_TRUE(s.Visible()) << "shown at its configured place after start-up";
    ExpectNear(s.FixedPosition(), Home, "fixed position");
    // Changing the mode shows or hides the background at once; no step runs between the call and
    // the check.
    s.SetMode(JoystickType::Floating);
    EXPECT_FALSE(s.Visible());
    s.SetMode(JoystickType::Fixed);
    EXPECT_TRUE(s.Visible());
    ExpectNear(Background(s), Home, "back at its place");
}

// Through real fingers on the scene's own stick: after a loss the stick is released at once and
// stays inert under a finger that never lifted, until the next set-up.
TEST_F(GameTest, LevelEndReleasesTheStickUntilTheNextSetUp) {
    Boot();
    Tap({540, 960});  // the start screen
    Step();
    ASSERT_TRUE(Controller().CanPlayPlayer());
    Joystick* stick = Levels().m_Joystick.Get();
    ASSERT_NE(stick, nullptr);
    engine::Input::FingerDown(0, {540, 700});
    Step();
    EXPECT_TRUE(stick->Visible());
    engine::Input::FingerMove(0, {700, 700});
    Step();
    // A loose bound, because the scene's own stick is used as it comes and its radius is not set
    // here.
    EXPECT_GT(stick->Input().x, 0.5f) << "a push to the right";

    Controller().LoseLevel();
    // Checked without a step in between: the release has to happen inside LoseLevel, not on the
    // next frame.
    EXPECT_FALSE(stick->Visible());
    EXPECT_EQ(stick->Input(), glm::vec2(0));
    engine::Input::FingerMove(0, {540, 900});
    Step(3);
    EXPECT_EQ(stick->Input(), glm::vec2(0)) << "the finger still down moves nothing";
    // The old finger is lifted before the restart, so the press that follows is a new one.
    engine::Input::FingerUp(0);
    Step();

    Controller().Restart();
    Step();
    Tap({540, 960});  // the start screen is back over the stick until play
    Step();
    engine::Input::FingerDown(0, {300, 500});
    Step();
    // 200 pixels down the screen; y grows upwards, so the reading is negative.
    engine::Input::FingerMove(0, {300, 300});
    Step();
    EXPECT_LT(stick->Input().y, -0.5f) << "live again after the set-up";
}

TEST_F(GameTest, StickOutsideAnyCanvasSaysSoAndStaysStill) {
    Boot();
    // Drops what the boot logged, so the count below covers only this stick.
    engine::Log::Captured().clear();
    // Created as a root of its own, which leaves no canvas above the stick.
    SceneObject& o = scene->CreateObject("LostStick");
    o.AddComponent<RectTransform>();
    SceneObject& bg = o.AddChild("Background");
    auto& br = bg.AddComponent<RectTransform>();
    SceneObject& knob = bg.AddChild("Handle");
    auto& kr = knob.AddComponent<RectTransform>();
    auto& s = o.AddComponent<Joystick>();
    s.background = &br;
    s.handle = &kr;
    Step();
    int errors = 0;
    for (auto& line : engine::Log::Captured()) errors += line.find("The Joystick is not placed inside a canvas") != std::string::npos;
    EXPECT_EQ(errors, 1);
    s.OnPointerDown(At({100, 100}));
    // A 300-pixel drag, ample for a full push on the other sticks, must still read zero.
    s.OnDrag(At({400, 100}));
    EXPECT_EQ(s.Input(), glm::vec2(0));
}

TEST(TouchTest, FirstFingerReads) {
    // The input state is static and no fixture clears it here, so the test resets it before and
    // after itself.
    engine::Input::Reset();
    EXPECT_FALSE(Touch::HasInput());
    EXPECT_EQ(Touch::Position(), glm::vec3(0));
    EXPECT_EQ(Touch::Phase(), engine::TouchPhase::Canceled);
    // Ids 3 and 4 show that the reads take the first finger that is down and do not look for id 0.
    engine::Input::FingerDown(3, {12, 34});
    engine::Input::FingerDown(4, {56, 78});
    EXPECT_TRUE(Touch::HasInput());
    EXPECT_EQ(Touch::Position(), glm::vec3(12, 34, 0));
    EXPECT_EQ(Touch::Phase(), engine::TouchPhase::Began);
    engine::Input::Reset();
}

}  // namespace
}  // namespace game::test
