// Keys and pads as fingers in the input layer, and the script lines that carry them.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

namespace engine {
namespace {

// Searches the live touch list in order and hands out the address of the entry itself, or null
// when no touch carries that id. Keys and EndFrame change that list, so the tests ask again after
// each step instead of holding on to an old pointer.
const TouchPoint* Finger(int id) {
    for (int i = 0; i < Input::TouchCount(); ++i)
        if (Input::GetTouch(i).FingerId == id) return &Input::GetTouch(i);
    return nullptr;
}

// The input layer is static state shared by the whole test program, so it is reset on both sides
// of a test: held keys, a pushed pad or a tap point must not reach the next one.
class KeyFinger : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        Input::SetScreenSize({1000, 2000});
        // With home (500, 400) and radius 150, a full push right puts the finger at (650, 400) and
        // a full push left at (350, 400).
        Input::SetStickGeometry(home, radius);
    }
    void TearDown() override { Input::Reset(); }
    const glm::vec2 home{500, 400};
    const float radius = 150;
};

TEST_F(KeyFinger, AHeldKeyGoesDownAtHomeThenPushesFullyNextFrame) {
    Input::KeyDown(Key::D);
    const TouchPoint* t = Finger(Input::SteerFingerId);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Phase, TouchPhase::Began);
    EXPECT_EQ(t->Position, home) << "a press first, so the stick centres under it";
    Input::EndFrame();
    t = Finger(Input::SteerFingerId);
    EXPECT_EQ(t->Phase, TouchPhase::Moved);
    EXPECT_EQ(t->Position, home + glm::vec2(radius, 0));
    Input::KeyDown(Key::W);  // a diagonal: normalised, so still one radius away
    // D and W together give (1, 1), scaled to length 1 and then by 150: about 106.07 on each axis,
    // so the distance stays 150 and the two offsets are equal.
    EXPECT_NEAR(glm::length(Finger(Input::SteerFingerId)->Position - home), radius, 1e-3f);
    EXPECT_NEAR(Finger(Input::SteerFingerId)->Position.x - home.x, Finger(Input::SteerFingerId)->Position.y - home.y, 1e-3f);
    Input::KeyDown(Key::W);  // auto-repeat adds nothing
    Input::EndFrame();
    // D is still held here, so letting go of W leaves the finger down; the lift comes with the
    // release of the last direction key.
    Input::KeyUp(Key::W);
    Input::KeyUp(Key::D);
    EXPECT_EQ(Finger(Input::SteerFingerId)->Phase, TouchPhase::Ended) << "no direction key left: the lift";
    Input::EndFrame();
    EXPECT_EQ(Finger(Input::SteerFingerId), nullptr);
}

TEST_F(KeyFinger, APressAndReleaseWithinOneFrameIsATapOnTheStick) {
    Input::KeyDown(Key::Left);
    Input::KeyUp(Key::Left);
    ASSERT_NE(Finger(Input::SteerFingerId), nullptr);
    // Both calls fall in one frame, so the touch is already Ended when first read and the Began
    // phase is never seen. One EndFrame then clears it.
    EXPECT_EQ(Finger(Input::SteerFingerId)->Phase, TouchPhase::Ended);
    Input::EndFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(KeyFinger, AKeyHeldAgainInTheFrameOfTheLiftComesBackAfterIt) {
    Input::KeyDown(Key::S);
    Input::EndFrame();
    Input::KeyUp(Key::S);
    // The ended touch keeps its place until the frame closes, so the new press has to wait.
    // EndFrame swaps in a fresh Began at home, and the next one pushes the finger down to (500,
    // 250).
    Input::KeyDown(Key::S);
    EXPECT_EQ(Finger(Input::SteerFingerId)->Phase, TouchPhase::Ended) << "this frame still sees the lift";
    Input::EndFrame();
    ASSERT_NE(Finger(Input::SteerFingerId), nullptr);
    EXPECT_EQ(Finger(Input::SteerFingerId)->Phase, TouchPhase::Began);
    Input::EndFrame();
    EXPECT_EQ(Finger(Input::SteerFingerId)->Position, home + glm::vec2(0, -radius));
}

TEST_F(KeyFinger, KeysWinOverThePadAndThePadKeepsItsOwnPush) {
    Input::SetPadStick({0, 0.5f});
    Input::EndFrame();
    // Half a push of 150 is 75, so the finger stands at (500, 475). The EndFrame before it is
    // needed because the first frame shows the press at home.
    EXPECT_EQ(Finger(Input::SteerFingerId)->Position, home + glm::vec2(0, 0.5f * radius));
    Input::KeyDown(Key::A);
    EXPECT_EQ(Finger(Input::SteerFingerId)->Position, home + glm::vec2(-radius, 0));
    Input::KeyUp(Key::A);
    EXPECT_EQ(Finger(Input::SteerFingerId)->Position, home + glm::vec2(0, 0.5f * radius)) << "the pad is still pushed";
    // The vector (3, 4) has length 5 and is cut to length 1, which keeps the finger 150 from home.
    Input::SetPadStick({3, 4});
    EXPECT_NEAR(glm::length(Finger(Input::SteerFingerId)->Position - home), radius, 1e-3f) << "clamped to a full push";
    Input::SetPadStick({0, 0});
    EXPECT_EQ(Finger(Input::SteerFingerId)->Phase, TouchPhase::Ended);
}

TEST_F(KeyFinger, SubmitTapsTheMainButtonOrTheStickAndBackKeysPressBack) {
    Input::SetTapPoint(glm::vec2(300, 900));
    Input::KeyDown(Key::Enter);
    ASSERT_NE(Finger(Input::TapFingerId), nullptr);
    EXPECT_EQ(Finger(Input::TapFingerId)->Position, glm::vec2(300, 900));
    // Releasing Enter does not lift the tap: its length is counted in frames, not by the key. That
    // is why Space finds it still down and the count stays at 1.
    Input::KeyUp(Key::Enter);
    Input::KeyDown(Key::Space);  // a second tap before the first is lifted adds nothing
    EXPECT_EQ(Input::TouchCount(), 1);
    Input::EndFrame();
    EXPECT_EQ(Finger(Input::TapFingerId)->Phase, TouchPhase::Ended) << "lifted after one frame";
    Input::EndFrame();
    EXPECT_EQ(Input::TouchCount(), 0);

    Input::SetTapPoint(std::nullopt);
    Input::PressSubmit();
    EXPECT_EQ(Finger(Input::TapFingerId)->Position, home) << "no main button: a tap on the stick";
    // The first EndFrame lifts the tap and the second removes it, so the loop below starts with no
    // touches.
    Input::EndFrame();
    Input::EndFrame();

    for (Key k : {Key::Escape, Key::Backspace}) {
        Input::KeyDown(k);
        EXPECT_TRUE(Input::BackPressed());
        // A back key raises a flag that lasts one frame and makes no finger.
        EXPECT_EQ(Input::TouchCount(), 0);
        Input::KeyUp(k);
        Input::EndFrame();
        EXPECT_FALSE(Input::BackPressed());
    }
}

TEST(InputScriptKeys, NewLinesParseAndFormatBackToTheSameEvents) {
    const char* text =
        "seed 77\nscreen 720x1280\n0 key w down\n0 dt 0.0166666675\n1 key right up\n2 pad 0.25 -0.5\n3 tap\n"
        "4 down 10.5 20.25 3\n5 move 11 21\n6 up 3\n7 screen 1280x720\n8 quit\n";
    std::string err;
    auto s = InputScript::Parse(text, err);
    ASSERT_TRUE(s) << err;
    EXPECT_EQ(s->Seed(), 77u);
    EXPECT_EQ(s->Screen(), glm::ivec2(720, 1280));
    EXPECT_EQ(s->DtAt(0), 0.0166666675f);
    EXPECT_FALSE(s->DtAt(1));
    // Twelve lines give nine events, because seed, the leading screen line and dt are settings
    // kept outside the event list.
    ASSERT_EQ(s->Events().size(), 9u);
    EXPECT_EQ(s->Events()[0].KeyCode, Key::W);
    EXPECT_EQ(s->Events()[4].Finger, 3);
    // The move line names no finger, so it falls to finger 0, while the down line before it asked
    // for 3.
    EXPECT_EQ(s->Events()[5].Finger, 0);
    std::string again;
    // Only events are written back, so this text has no seed, screen or dt line and must still
    // parse. Events are compared rather than text, since numbers may be printed in another form.
    for (const auto& e : s->Events()) again += InputScript::Format(e) + "\n";
    auto t = InputScript::Parse(again, err);
    ASSERT_TRUE(t) << err << "\n" << again;
    ASSERT_EQ(t->Events().size(), s->Events().size());
    for (size_t i = 0; i < s->Events().size(); ++i) {
        EXPECT_EQ(t->Events()[i].Type, s->Events()[i].Type) << again;
        EXPECT_EQ(t->Events()[i].Position, s->Events()[i].Position) << again;
        EXPECT_EQ(t->Events()[i].Finger, s->Events()[i].Finger) << again;
        EXPECT_EQ(t->Events()[i].KeyCode, s->Events()[i].KeyCode) << again;
    }
}

TEST(InputScriptKeys, BadKeyLinesAreNamed) {
    struct Case { const char* text; const char* expect; };
    for (const Case& c : {Case{"1 key f1 down\n", "line 1: unknown key 'f1'"}, Case{"1 key w\n", "line 1: expected down or up"},
                          Case{"1 key\n", "line 1: missing key name"}, Case{"1 pad 2 0\n", "line 1: expected the stick"},
                          Case{"0 dt 0\n", "line 1: expected a time step"}, Case{"seed -4\n", "line 1: seed must be"},
                          Case{"screen 12\n", "line 1: screen must be"}, Case{"1 key w down now\n", "line 1: unexpected 'now'"},
                          Case{"1 up 2 3\n", "line 1: unexpected '3'"}}) {
        std::string err;
        EXPECT_FALSE(InputScript::Parse(c.text, err)) << c.text;
        // rfind from position 0 is a prefix test, so a message may go on after the expected words.
        EXPECT_EQ(err.rfind(c.expect, 0), 0u) << err;
    }
}

}  // namespace
}  // namespace engine
