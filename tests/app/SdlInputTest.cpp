// SDL's input events as the script events both front ends apply: keys (repeats dropped, the
// system's back key), the left mouse button as finger 0 in screen pixels with y up, touch-made
// mouse events left to the touches, and touches as fingers numbered from 1, a lifted finger's
// number going to the next finger down.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <vector>

#include "app/SdlInput.h"

namespace app {
namespace {

using K = engine::ScriptEvent::Kind;

// SDL_Event is a union, so type and key.type share the same bytes. The event starts zeroed, which
// leaves modifiers and window id at zero. The scancode names the key's place on the keyboard and
// the keycode what the layout prints there, so a test can set them apart.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode code, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.repeat = repeat;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    return e;
}

// The defaults describe a real mouse's left button, so a test spells out just what differs.
// Coordinates are window points with y down, as SDL reports them.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
    return e;
}

// The motion's button state stays zero, so a drag can be recognised only from the button events
// fed before it.
SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

// SDL gives touch positions as fractions of the width and height, 0 to 1 with y down. The touch
// device is fixed, so two fingers differ by their finger id alone.
SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The defaults let {K::Up} stand for a release at position zero by finger 0.
struct Expect {
    K Type;
    glm::vec2 Position{0};
    int Finger = 0;
};

void ExpectEvents(const std::vector<engine::ScriptEvent>& got, const std::vector<Expect>& want) {
    // The sizes must match before the loop indexes both lists. A failed ASSERT leaves this helper,
    // not the test that called it.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].Type, want[i].Type);
        EXPECT_EQ(got[i].Position, want[i].Position);
        EXPECT_EQ(got[i].Finger, want[i].Finger);
    }
}

TEST(SdlInput, KeysBecomeKeyEventsAndTheSystemBackKeyIsBack) {
    struct Case {
        const char* Name;
        SDL_Event Event;
        std::vector<engine::ScriptEvent::Kind> Want;
        engine::Key Key = engine::Key::W;
    };
    // The first case pairs the W scancode with the keycode for z, as a French layout would, and
    // still wants W. An empty list means the event gives no script event; Key is not compared
    // there or for Back.
    const std::vector<Case> cases = {
        {"w by its place", KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_z), {K::KeyDown}, engine::Key::W},
        {"space up", KeyEvent(SDL_KEYUP, SDL_SCANCODE_SPACE, SDLK_SPACE), {K::KeyUp}, engine::Key::Space},
        {"keypad enter", KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), {K::KeyDown}, engine::Key::Enter},
        {"a repeat", KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 1), {}},
        {"the back key", KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK, SDLK_AC_BACK), {K::Back}},
        {"the back key let go", KeyEvent(SDL_KEYUP, SDL_SCANCODE_AC_BACK, SDLK_AC_BACK), {}},
        {"a key the game has not", KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SdlInput input;
        std::vector<engine::ScriptEvent> out;
        // True is expected for the empty cases too: a repeat or an unknown key is consumed without
        // adding an event. A fresh SdlInput per case keeps state from carrying over.
        EXPECT_TRUE(input.Translate(c.Event, nullptr, {100, 100}, out));
        ASSERT_EQ(out.size(), c.Want.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].Type, c.Want[i]);
            if (c.Want[i] != K::Back) {
                EXPECT_EQ(out[i].KeyCode, c.Key);
            }
        }
    }
}

TEST(SdlInput, EventsThatAreNoInputAreLeftToTheCaller) {
    SdlInput input;
    std::vector<engine::ScriptEvent> out;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(input.Translate(quit, nullptr, {100, 100}, out));
    EXPECT_TRUE(out.empty());
}

// A window of 100 x 200 points over a framebuffer of 200 x 400 pixels.
class SdlMouseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // SDL picks its video driver during SDL_Init, so this must come first. The offscreen
        // driver lets a window exist on a machine without a display.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }
    void SetUp() override {
        m_Window = SDL_CreateWindow("input", 0, 0, 100, 200, SDL_WINDOW_HIDDEN);
        ASSERT_NE(m_Window, nullptr) << SDL_GetError();
    }
    void TearDown() override { SDL_DestroyWindow(m_Window); }
    // Events pile up in m_Out, so a test checks its whole sequence at the end.
    void Feed(const SDL_Event& e) { m_Input.Translate(e, m_Window, {200, 400}, m_Out); }

    SDL_Window* m_Window = nullptr;
    SdlInput m_Input;
    std::vector<engine::ScriptEvent> m_Out;
};

TEST_F(SdlMouseTest, TheLeftButtonIsFingerZeroInScreenPixelsWithYUp) {
    Feed(MouseMotion(10, 10));  // not pressed: no finger
    // Points double into pixels and y is flipped: x is 25 * 2 = 50 and y is 400 - 50 * 2 = 300.
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 25, 50));
    EXPECT_TRUE(m_Input.MouseDown());
    Feed(MouseMotion(50, 150));
    Feed(MouseButton(SDL_MOUSEBUTTONUP, 50, 150));
    EXPECT_FALSE(m_Input.MouseDown());
    Feed(MouseMotion(60, 60));  // let go: no finger
    ExpectEvents(m_Out, {{K::Down, {50, 300}}, {K::Move, {100, 100}}, {K::Up}});
}

TEST_F(SdlMouseTest, OtherButtonsAndTouchMadeMouseEventsAreIgnored) {
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 25, 50, SDL_BUTTON_RIGHT));
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 25, 50, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    EXPECT_FALSE(m_Input.MouseDown());
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 25, 50));
    Feed(MouseMotion(30, 30, SDL_TOUCH_MOUSEID));
    // The press is held here, so a release by another button or by a touch must not end it.
    Feed(MouseButton(SDL_MOUSEBUTTONUP, 25, 50, SDL_BUTTON_RIGHT));
    Feed(MouseButton(SDL_MOUSEBUTTONUP, 25, 50, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    EXPECT_TRUE(m_Input.MouseDown()) << "only the mouse's own left button lets go";
    ExpectEvents(m_Out, {{K::Down, {50, 300}}});
}

TEST(SdlInput, TouchesAreFingersFromOneAndAFreedNumberIsTakenAgain) {
    SdlInput input;
    std::vector<engine::ScriptEvent> out;
    const glm::ivec2 screen{1000, 2000};
    auto feed = [&](const SDL_Event& e) { EXPECT_TRUE(input.Translate(e, nullptr, screen, out)); };
    feed(FingerEvent(SDL_FINGERDOWN, 40, 0.25f, 0.25f));  // finger 1
    feed(FingerEvent(SDL_FINGERDOWN, 41, 0.5f, 0.5f));    // finger 2
    feed(FingerEvent(SDL_FINGERMOTION, 40, 0.75f, 0.0f));
    feed(FingerEvent(SDL_FINGERUP, 40, 0.75f, 0.0f));     // 1 is free again
    feed(FingerEvent(SDL_FINGERDOWN, 42, 1.0f, 1.0f));    // takes 1, not 3
    feed(FingerEvent(SDL_FINGERUP, 41, 0.5f, 0.5f));
    feed(FingerEvent(SDL_FINGERUP, 42, 1.0f, 1.0f));
    // The first touch lands at 0.25 * 1000 = 250 and 2000 - 0.25 * 2000 = 1500. A lift reports
    // position zero although its SDL event carries one.
    ExpectEvents(out, {{K::Down, {250, 1500}, 1},
                       {K::Down, {500, 1000}, 2},
                       {K::Move, {750, 2000}, 1},
                       {K::Up, {0, 0}, 1},
                       {K::Down, {1000, 0}, 1},
                       {K::Up, {0, 0}, 2},
                       {K::Up, {0, 0}, 1}});
    EXPECT_FALSE(input.MouseDown()) << "touches are not the mouse";
}

}  // namespace
}  // namespace app
