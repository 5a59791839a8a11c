// The input layer's side of the keys' focus: while the UI says a screen takes directions, the
// direction keys, the d-pad and the stick become focus moves and put no finger down; Tab is a
// move at all times; a press for a focused button puts no tap finger down.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/Input.h"

namespace engine {
namespace {

class InputNavTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
    static bool FingerDown(int id) {
        for (int i = 0; i < Input::TouchCount(); ++i)
            if (Input::GetTouch(i).FingerId == id) return true;
        return false;
    }
    static std::vector<NavMove> Moves() {
        std::vector<NavMove> m = Input::NavMoves();
        Input::EndFrame();
        return m;
    }
};

TEST_F(InputNavTest, OnAScreenDirectionsMoveTheFocusAndPutNoFingerDown) {
    Input::SetNavigating(true);
    struct Case {
        Key key;
        NavMove move;
        InputDevice device;
    };
    const Case cases[] = {{Key::W, NavMove::Up, InputDevice::Keys},           {Key::Left, NavMove::Left, InputDevice::Keys},
                          {Key::S, NavMove::Down, InputDevice::Keys},         {Key::Right, NavMove::Right, InputDevice::Keys},
                          {Key::PadUp, NavMove::Up, InputDevice::Pad},        {Key::PadDown, NavMove::Down, InputDevice::Pad},
                          {Key::PadLeft, NavMove::Left, InputDevice::Pad},    {Key::PadRight, NavMove::Right, InputDevice::Pad}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Input::KeyName(c.key));
        Input::KeyDown(c.key);
        EXPECT_FALSE(FingerDown(Input::SteerFingerId)) << "no steering on a screen";
        EXPECT_EQ(Input::LastDevice(), c.device);
        EXPECT_EQ(Moves(), std::vector<NavMove>{c.move});
        EXPECT_TRUE(Moves().empty()) << "held: no repeat";
        Input::KeyUp(c.key);
        Input::EndFrame();
    }
    Input::KeyDown(Key::Tab);
    EXPECT_EQ(Moves(), std::vector<NavMove>{NavMove::Next});
    Input::KeyUp(Key::Tab);
    Input::KeyDown(Key::Shift);
    Input::KeyDown(Key::Tab);
    EXPECT_EQ(Moves(), std::vector<NavMove>{NavMove::Previous});
}

TEST_F(InputNavTest, TheStickMovesOncePerPushAndOnlyAfterComingBackToRest) {
    Input::SetNavigating(true);
    Input::SetPadStick({0.2f, 0.4f});  // not pushed far enough
    EXPECT_TRUE(Moves().empty());
    Input::SetPadStick({0.1f, 0.9f});
    EXPECT_EQ(Moves(), std::vector<NavMove>{NavMove::Up});
    Input::SetPadStick({0.9f, 0.1f});  // swung round without coming back: no second move
    EXPECT_TRUE(Moves().empty());
    Input::SetPadStick({0.35f, 0});  // not yet at rest
    Input::SetPadStick({-0.8f, 0});
    EXPECT_TRUE(Moves().empty());
    Input::SetPadStick({0, 0});
    Input::SetPadStick({-0.8f, -0.1f});
    EXPECT_EQ(Moves(), std::vector<NavMove>{NavMove::Left});
    EXPECT_FALSE(FingerDown(Input::SteerFingerId));
}

TEST_F(InputNavTest, InALevelTheSameKeysSteerAndTabStillMoves) {
    Input::KeyDown(Key::D);
    Input::KeyDown(Key::Tab);
    EXPECT_TRUE(FingerDown(Input::SteerFingerId));
    EXPECT_EQ(Input::NavMoves(), std::vector<NavMove>{NavMove::Next});
}

TEST_F(InputNavTest, APressForAFocusedButtonPutsNoTapFingerDown) {
    Input::SetSubmitToFocus(true);
    Input::KeyDown(Key::Enter);
    EXPECT_TRUE(Input::FocusSubmitted());
    EXPECT_FALSE(FingerDown(Input::TapFingerId));
    Input::EndFrame();
    EXPECT_FALSE(Input::FocusSubmitted()) << "one frame's press";
    Input::KeyUp(Key::Enter);
    Input::SetSubmitToFocus(false);
    Input::PressSubmit(true);
    EXPECT_TRUE(FingerDown(Input::TapFingerId)) << "with no focus, the tap finger as before";
    EXPECT_EQ(Input::LastDevice(), InputDevice::Pad);
}

}  // namespace
}  // namespace engine
