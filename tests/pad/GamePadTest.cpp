// Game pads through SDL's virtual joystick: hot-plug, the left stick's dead zone, A and B, and
// rumble as the haptics motor behind the global switch.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "engine/input/sdl/GamePads.h"
#include "engine/platform/Haptics.h"

namespace engine {
namespace {

// A virtual controller is attached to SDL and its axes and buttons are set from code; Pump turns
// those values into SDL events, hands them to a GamePads and returns the game events that result.
// Rumble runs the other way: Haptics calls the pads, SDL calls the fixture's callback, and the
// motor values end up in a list. SDL itself lives for the whole suite, while haptics state, event
// queue and pad are cleaned up around each test. A pad must be plugged in before an axis or button
// is set.
struct Felt {
    Uint16 Low, High;
};

class GamePadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The hint has to come before SDL_Init, because the joystick drivers read it as they
        // start.
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");  // only the virtual pad, never a real one
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }
    void SetUp() override {
        Haptics::Reset();
        // Events left over from SDL's start or an earlier test would otherwise turn up in this
        // test's first Pump.
        Drain();
    }
    void TearDown() override {
        // The GamePads passed to SetBackend is a local of the test body and is already destroyed
        // here, so haptics are reset before anything else.
        Haptics::Reset();
        // A test that pulled the pad out itself has left -1 here, which keeps the pad from being
        // closed and detached twice.
        if (m_Index >= 0) Unplug();
        Drain();
    }

    // Static because SDL takes a plain function pointer; the fixture comes back through the
    // userdata set in Plug. Returning 0 reports success to SDL.
    static int Rumble(void* user, Uint16 low, Uint16 high) {
        static_cast<GamePadTest*>(user)->felt.push_back({low, high});
        return 0;
    }
    // Plugs a virtual game controller in; returns its device index.
    void Plug() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // With the full set of axes and buttons, joystick indices match the controller enums,
        // which is why Axis and Button can pass those enums straight to the joystick calls.
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "test pad";
        d.userdata = this;
        d.Rumble = &GamePadTest::Rumble;
        m_Index = SDL_JoystickAttachVirtualEx(&d);
        ASSERT_GE(m_Index, 0) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(m_Index));
        // The pads layer needs an open joystick to drive it; SDL counts opens, so ours is extra.
        m_Joy = SDL_JoystickOpen(m_Index);
        ASSERT_NE(m_Joy, nullptr);
    }
    void Unplug() {
        // Our handle is closed before the device goes, then both members return to their unplugged
        // values, which TearDown relies on.
        SDL_JoystickClose(m_Joy);
        m_Joy = nullptr;
        SDL_JoystickDetachVirtual(m_Index);
        m_Index = -1;
    }
    // Pumps SDL and hands every event to the pads; returns the game events they made.
    std::vector<ScriptEvent> Pump(GamePads& pads) {
        std::vector<ScriptEvent> out;
        // Values set on the virtual pad become events only at an update, so this has to run before
        // the queue is read.
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) pads.Handle(e, out);
        return out;
    }
    void Drain() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {}
    }
    void Axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(m_Joy, a, v); }
    void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(m_Joy, b, down ? 1 : 0); }

    // -1 means no pad is plugged in; m_Joy is null for the same time.
    int m_Index = -1;
    SDL_Joystick* m_Joy = nullptr;
    std::vector<Felt> felt;
};

TEST_F(GamePadTest, PadsArePickedUpWhenPluggedInAndDroppedWhenPulledOut) {
    GamePads pads;
    EXPECT_EQ(pads.Count(), 0);
    Plug();
    Pump(pads);
    EXPECT_EQ(pads.Count(), 1) << "hot-plugged";
    GamePads already;  // one that is connected at start-up is opened at once
    EXPECT_EQ(already.Count(), 1);
    Pump(already);
    EXPECT_EQ(already.Count(), 1) << "the added event of a pad opened at start-up does not open it twice";

    // Steers fully right first, so that there is a stick position to let go of when the pad is
    // pulled out.
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    auto ev = Pump(pads);
    ASSERT_FALSE(ev.empty());
    Unplug();
    ev = Pump(pads);
    EXPECT_EQ(pads.Count(), 0);
    ASSERT_FALSE(ev.empty()) << "pulled out while steering: the stick lets go";
    EXPECT_EQ(ev.back().Type, ScriptEvent::Kind::Pad);
    EXPECT_EQ(ev.back().Position, glm::vec2(0));
}

TEST_F(GamePadTest, TheLeftStickSteersOutsideItsDeadZoneAndCentringLetsGo) {
    Plug();
    GamePads pads;
    struct Case { const char* name; Sint16 x, y; glm::vec2 stick; };
    const float dz = GamePads::DeadZone;
    // For half left, -16384 is -0.5 of the range. Were the dead zone 0.2, the result would be
    // -(0.5 - 0.2) / (1 - 0.2) = -0.375, so output starts from 0 at the zone's edge instead of
    // jumping.
    const Case cases[] = {
        {"resting inside the dead zone", 3000, -3000, {0, 0}},
        {"full right", 32767, 0, {1, 0}},
        {"full up (SDL's y points down)", 0, -32767, {0, 1}},
        {"half way left: stretched past the dead zone", -16384, 0, {-(0.5f - dz) / (1 - dz), 0}},
        {"back to centre", 0, 0, {0, 0}},
    };
    glm::vec2 last(0);
    for (const Case& c : cases) {
        // Both axes change before one Pump, which may yield an event for each; that is why only
        // the last event is compared.
        Axis(SDL_CONTROLLER_AXIS_LEFTX, c.x);
        Axis(SDL_CONTROLLER_AXIS_LEFTY, c.y);
        auto ev = Pump(pads);
        // last starts at zero, so the first row, resting inside the dead zone, must make no event
        // at all.
        if (c.stick == last) {
            EXPECT_TRUE(ev.empty()) << c.name << ": no change, no event";
            continue;
        }
        ASSERT_FALSE(ev.empty()) << c.name;
        EXPECT_EQ(ev.back().Type, ScriptEvent::Kind::Pad) << c.name;
        EXPECT_NEAR(ev.back().Position.x, c.stick.x, 2e-3f) << c.name;
        EXPECT_NEAR(ev.back().Position.y, c.stick.y, 2e-3f) << c.name;
        last = c.stick;
    }
    // The right stick is not the steering one.
    Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    EXPECT_TRUE(Pump(pads).empty());
}

TEST_F(GamePadTest, ATapsAndBIsBack) {
    Plug();
    GamePads pads;
    // Uses up the events from plugging in, so the exact event counts below see buttons only.
    Pump(pads);
    Button(SDL_CONTROLLER_BUTTON_A, true);
    auto ev = Pump(pads);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].Type, ScriptEvent::Kind::Tap);
    Button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_TRUE(Pump(pads).empty()) << "the release adds nothing: a tap is whole on the press";
    Button(SDL_CONTROLLER_BUTTON_B, true);
    ev = Pump(pads);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].Type, ScriptEvent::Kind::Back);
    Button(SDL_CONTROLLER_BUTTON_X, true);
    EXPECT_TRUE(Pump(pads).empty());
}

TEST_F(GamePadTest, ImpactsRumbleInThreeStrengthsBehindTheSwitch) {
    Plug();
    GamePads pads;
    Pump(pads);
    Haptics::SetBackend(&pads);
    EXPECT_TRUE(Haptics::IsSupported());
    for (HapticImpact t : {HapticImpact::Light, HapticImpact::Medium, HapticImpact::Heavy}) Haptics::Impact(t);
    ASSERT_EQ(felt.size(), 3u);
    const PadRumble light = GamePads::RumbleFor(HapticImpact::Light), medium = GamePads::RumbleFor(HapticImpact::Medium),
                    heavy = GamePads::RumbleFor(HapticImpact::Heavy);
    EXPECT_EQ(felt[0].Low, light.Low);
    EXPECT_EQ(felt[1].Low, medium.Low);
    EXPECT_EQ(felt[2].Low, heavy.Low);
    EXPECT_EQ(felt[2].High, heavy.High);
    EXPECT_LT(light.Low, medium.Low);
    EXPECT_LT(medium.Low, heavy.Low);
    // Durations are compared through RumbleFor because SDL's callback receives just the two motor
    // strengths.
    EXPECT_LT(light.Ms, medium.Ms);
    EXPECT_LT(medium.Ms, heavy.Ms);
    EXPECT_TRUE(Haptics::Recorded().empty()) << "the pads took the impacts, not the recorder";

    Haptics::SetActive(false);
    Haptics::Impact(HapticImpact::Heavy);
    EXPECT_EQ(felt.size(), 3u) << "vibration switched off: no rumble";
    Haptics::SetActive(true);
    Unplug();
    // The pads learn of the removal only through this Pump, so it must come before the next
    // impact.
    Pump(pads);
    Haptics::Impact(HapticImpact::Medium);  // no pad: nothing, and no fault
    EXPECT_EQ(felt.size(), 3u);
}

}  // namespace
}  // namespace engine
