// The move hint on the real scene: shown at every level start, hidden on the first frame the stick
// shows (also when the thumb that started the level is already on it), hidden by a lost level
// even if the stick was never touched, and left alone by a won one. Plus its looping thumb.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "game/diagnostics/StateDump.h"
#include "game/fighters/Joystick.h"
#include "game/ui/MoveTutorial.h"
#include "game/ui/TutorialHand.h"
#include "tests/game/WinLoseFixture.h"

namespace game::test {
namespace {

class TutorialTest : public ScreensTest {
protected:
    MoveTutorial& Hint() const { return *FindAny<MoveTutorial>(); }
    bool Shown() const { return Hint().GetSceneObject().ActiveInHierarchy(); }
    Joystick& Stick() { return *Levels().m_Joystick; }
    // Sets the next level up and waits for its start.
    void NextLevel() {
        Controller().Restart();
        Step();
    }
};

TEST_F(TutorialTest, ShownAtEveryLevelStartAndHiddenByTheStickOrALoss) {
    Boot();
    Step();
    EXPECT_FALSE(Shown()) << "hidden from its first frame until a level starts";
    EXPECT_FALSE(StateDump::Build()["tutorial"]["shown"].get<bool>());
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        Play();
        EXPECT_TRUE(Shown());
        EXPECT_TRUE(StateDump::Build()["tutorial"]["shown"].get<bool>());
        Step(30);
        EXPECT_TRUE(Shown()) << "until the stick shows";
        engine::Input::FingerDown(0, {540, 600});
        Step();
        EXPECT_TRUE(Stick().Visible());
        EXPECT_FALSE(Shown()) << "hidden on the frame the stick shows";
        engine::Input::FingerUp(0);
        Step();
        EXPECT_FALSE(Shown()) << "and stays hidden for the level";
        Controller().LoseLevel();
        NextLevel();
    }
}

TEST_F(TutorialTest, AThumbAlreadyOnTheStickHidesItOnTheFirstFrame) {
    Boot();
    Step();
    Controller().StartLevel();
    engine::Input::FingerDown(0, {540, 600});  // the same touch goes on down onto the stick
    Step();
    ASSERT_TRUE(Controller().CanPlayPlayer());
    EXPECT_TRUE(Stick().Visible());
    EXPECT_FALSE(Shown());
}

TEST_F(TutorialTest, ALossHidesItUntouchedAndAWinLeavesIt) {
    Boot();
    Step();
    Play();
    ASSERT_TRUE(Shown());
    Controller().LoseLevel();
    EXPECT_FALSE(Shown()) << "the player never touched the stick";
    NextLevel();
    Play();
    ASSERT_TRUE(Shown());
    Controller().WinLevel();
    Step(10);
    EXPECT_TRUE(Shown()) << "a won level does not hide it";
}

TEST_F(TutorialTest, TheThumbLoopsOverTheStickAreaPressingAtTheStart) {
    Boot();
    Step();
    Play();
    TutorialHand* hand = FindAny<TutorialHand>();
    ASSERT_NE(hand, nullptr);
    const float period = hand->m_Period;
    EXPECT_EQ(hand->PositionAt(0), hand->m_Centre) << "the loop starts and ends on the centre";
    EXPECT_EQ(hand->PositionAt(period * 0.999f), hand->PositionAt(period * 0.999f + period)) << "it repeats";
    EXPECT_LT(glm::length(hand->PositionAt(period * 0.999f) - hand->m_Centre), 1.0f);
    float reach = 0;
    for (int i = 0; i < 100; ++i) reach = std::max(reach, std::abs(hand->PositionAt(period * i / 100.0f).x - hand->m_Centre.x));
    EXPECT_NEAR(reach, hand->m_Reach.x, hand->m_Reach.x * 0.02f) << "the drag spans the loop's width";
    EXPECT_EQ(hand->PressAt(0), 0);
    EXPECT_EQ(hand->PressAt(period * 0.5f), 1) << "pressed while dragging";
    // On screen it moves.
    const glm::vec2 before = hand->GetComponent<engine::RectTransform>()->AnchoredPosition();
    Step(20);
    EXPECT_NE(hand->GetComponent<engine::RectTransform>()->AnchoredPosition(), before);
}

}  // namespace
}  // namespace game::test
