// The stick under a finger far off the screen: any finite coordinate, up to the largest float,
// is a full push towards it for every stick type, never NaN or infinity, and the background
// stays on the touch area where the next drag can measure from it.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/fighters/DynamicJoystick.h"
#include "game/fighters/FixedJoystick.h"
#include "game/fighters/FloatingJoystick.h"
#include "game/fighters/Joystick.h"
#include "game/fighters/VariableJoystick.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

using engine::PointerEventData;
using engine::RectTransform;
using engine::SceneObject;

constexpr float Radius = 150;
const glm::vec2 Home(300, 300);
const glm::vec2 Area(1080, 1920);  // the touch area covers the screen; canvas scale 1

PointerEventData At(glm::vec2 p) {
    PointerEventData e;
    e.Position = p;
    return e;
}

bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// One extra stick of the wanted type on the real scene's canvas, as the scene's own: the touch
// area stretched over the screen, the background bottom-left anchored, starting at Home.
class FarFingerTest : public GameTest {
public:
    template <class T>
    Joystick& AddStick(const std::function<void(T&)>& configure = {}) {
        SceneObject* canvas = nullptr;
        for (auto& r : scene->Roots())
            if (r->GetComponent<engine::Canvas>()) canvas = r.get();
        SceneObject& area = canvas->AddChild("TestStick");
        auto& ar = area.AddComponent<RectTransform>();
        ar.SetAnchors({0, 0}, {1, 1});
        ar.SetSizeDelta({0, 0});
        SceneObject& bg = area.AddChild("Background");
        auto& br = bg.AddComponent<RectTransform>();
        br.SetAnchors({0, 0}, {0, 0});
        br.SetSizeDelta({2 * Radius, 2 * Radius});
        br.SetAnchoredPosition(Home);
        SceneObject& knob = bg.AddChild("Handle");
        auto& kr = knob.AddComponent<RectTransform>();
        kr.SetSizeDelta({100, 100});
        T& stick = area.AddComponent<T>();
        stick.background = &br;
        stick.handle = &kr;
        if (configure) configure(stick);
        Step();  // start-up
        return stick;
    }
};

struct StickType {
    const char* name;
    std::function<Joystick&(FarFingerTest&)> make;
};

void PrintTo(const StickType& t, std::ostream* os) { *os << t.name; }

struct FarCase {
    const char* name;
    glm::vec2 finger;
    glm::vec2 direction;  // the unit push expected, from a centre near Home
};

const FarCase FarCases[] = {
    {"1e38 right", {1e38f, 900}, {1, 0}},
    {"-1e38 both", {-1e38f, -1e38f}, {-0.70710678f, -0.70710678f}},
    {"3e38 right", {3e38f, 0}, {1, 0}},
    {"FLT_MAX both", {FLT_MAX, FLT_MAX}, {0.70710678f, 0.70710678f}},
    {"-FLT_MAX left", {-FLT_MAX, 400}, {-1, 0}},
    {"FLT_MAX up", {500, FLT_MAX}, {0, 1}},
    {"-1e38 down", {300, -1e38f}, {0, -1}},
};

class FarFinger : public FarFingerTest, public ::testing::WithParamInterface<StickType> {};

TEST_P(FarFinger, IsAFullPushTowardsItAndLeavesTheStickUsable) {
    const StickType& type = GetParam();
    Boot();
    Joystick& s = type.make(*this);
    for (const FarCase& c : FarCases) {
        const std::string what = std::string(type.name) + ", " + c.name;
        s.OnPointerDown(At(Home));
        s.OnDrag(At(c.finger));
        EXPECT_TRUE(Finite(s.Input())) << what;
        EXPECT_NEAR(glm::length(s.Input()), 1.0f, 1e-5f) << what << ": a full push";
        EXPECT_NEAR(s.Input().x, c.direction.x, 1e-4f) << what;
        EXPECT_NEAR(s.Input().y, c.direction.y, 1e-4f) << what;
        EXPECT_TRUE(Finite(s.Direction())) << what;
        EXPECT_TRUE(Finite(s.handle->AnchoredPosition())) << what << ": knob";
        const glm::vec2 bg = s.background->AnchoredPosition();
        EXPECT_TRUE(bg.x >= 0 && bg.x <= Area.x && bg.y >= 0 && bg.y <= Area.y)
            << what << ": the background left the touch area, at " << bg.x << ", " << bg.y;

        // The same finger again, and back on the screen: measured from a real centre.
        s.OnDrag(At(c.finger));
        EXPECT_NEAR(glm::length(s.Input()), 1.0f, 1e-5f) << what << ": held there";
        s.OnDrag(At({540, 960}));
        EXPECT_TRUE(Finite(s.Input())) << what << ": back on the screen";
        EXPECT_LE(glm::length(s.Input()), 1.0f + 1e-6f) << what;
        s.OnPointerUp(At({540, 960}));
        EXPECT_EQ(s.Input(), glm::vec2(0)) << what;
        EXPECT_TRUE(Finite(s.background->AnchoredPosition())) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Types, FarFinger, ::testing::Values(
    StickType{"base", [](FarFingerTest& t) -> Joystick& { return t.AddStick<Joystick>(); }},
    StickType{"fixed", [](FarFingerTest& t) -> Joystick& { return t.AddStick<FixedJoystick>(); }},
    StickType{"floating", [](FarFingerTest& t) -> Joystick& { return t.AddStick<FloatingJoystick>(); }},
    StickType{"dynamic", [](FarFingerTest& t) -> Joystick& { return t.AddStick<DynamicJoystick>(); }},
    StickType{"dynamic, threshold 0", [](FarFingerTest& t) -> Joystick& {
        return t.AddStick<DynamicJoystick>([](DynamicJoystick& d) { d.moveThreshold = 0; }); }},
    StickType{"variable fixed", [](FarFingerTest& t) -> Joystick& {
        return t.AddStick<VariableJoystick>([](VariableJoystick& v) { v.joystickType = JoystickType::Fixed; }); }},
    StickType{"variable floating", [](FarFingerTest& t) -> Joystick& {
        return t.AddStick<VariableJoystick>([](VariableJoystick& v) { v.joystickType = JoystickType::Floating; }); }},
    StickType{"variable dynamic", [](FarFingerTest& t) -> Joystick& {
        return t.AddStick<VariableJoystick>([](VariableJoystick& v) { v.joystickType = JoystickType::Dynamic; }); }}),
    [](const auto& info) { return "Type" + std::to_string(info.index); });

// One axis alone: a far finger is a full push along it, or none when it pulls the other way
// only; snapping reads the sign of a finite value.
TEST_F(FarFingerTest, OneAxisStickTakesAFarFingerAlongItsAxis) {
    Boot();
    struct Case {
        AxisOptions axis;
        glm::vec2 finger, input;
    };
    const Case cases[] = {
        {AxisOptions::Horizontal, {FLT_MAX, -FLT_MAX}, {1, 0}},
        {AxisOptions::Horizontal, {Home.x, 1e38f}, {0, 0}},
        {AxisOptions::Vertical, {-3e38f, -3e38f}, {0, -1}},
        {AxisOptions::Vertical, {1e38f, Home.y}, {0, 0}},
    };
    Joystick& s = AddStick<DynamicJoystick>([](DynamicJoystick& d) { d.snapX = d.snapY = true; });
    for (const Case& c : cases) {
        s.SetAxisOptions(c.axis);
        s.OnPointerDown(At(Home));
        s.OnDrag(At(c.finger));
        EXPECT_NEAR(s.Input().x, c.input.x, 1e-5f) << c.finger.x << ", " << c.finger.y;
        EXPECT_NEAR(s.Input().y, c.input.y, 1e-5f) << c.finger.x << ", " << c.finger.y;
        EXPECT_EQ(s.Direction(), c.input) << "snapped";
        s.OnPointerUp(At(Home));
    }
}

// A press reaching the stick off its area (only a direct call can do that) still puts the
// background on the area.
TEST_F(FarFingerTest, APressFarOffPutsTheBackgroundOnTheAreaEdge) {
    Boot();
    Joystick& s = AddStick<DynamicJoystick>();
    s.OnPointerDown(At({FLT_MAX, -1e38f}));
    EXPECT_EQ(s.background->AnchoredPosition(), glm::vec2(Area.x, 0));
    EXPECT_TRUE(Finite(s.Input()));
    EXPECT_LE(glm::length(s.Input()), 1.0f + 1e-6f);
    s.OnPointerUp(At({0, 0}));
}

}  // namespace
}  // namespace game::test
