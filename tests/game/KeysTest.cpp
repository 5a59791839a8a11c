// Keys on the real scene, fed through input scripts: a held direction is a finger on the stick
// at full push (diagonals included), letting go of every direction key is the lift that throws,
// Space and Enter tap the showing screen's main button (start, Restart, Collect), Escape and
// Backspace are the back key, and a pad's stick steers the same way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/input/InputScript.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Haptics.h"
#include "game/fighters/Joystick.h"
#include "game/fighters/Player.h"
#include "game/saws/Saw.h"
#include "game/saws/SawCollector.h"
#include "game/saws/SawPool.h"
#include "game/services/ExitScreen.h"
#include "game/slicing/SlicedObject.h"
#include "game/services/Vibrator.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

// Takes the short way round the circle: 359.8 against 0 differs by 359.8, and 360 - 359.8 gives
// 0.2. Without this a fighter facing up could fail for a yaw just under 360.
float AngleDiff(float a, float b) {
    float d = std::fmod(std::abs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

class KeysTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Haptics and vibration keep static state that outlives a test, so both are cleared for
        // each one.
        engine::Haptics::Reset();
        Vibrator::ResetRunState();
    }
    // Runs `frames` frames of a script from the current frame on; its frame numbers count from
    // there.
    void Run(const std::string& text, int frames) {
        std::string error;
        auto script = engine::InputScript::Parse(text, error);
        ASSERT_TRUE(script) << error;
        for (int f = 0; f < frames; ++f) {
            // Events go in before the step, so frame f already sees them. Events numbered `frames`
            // or later are not fed at all, and a key left down stays held into the next Run.
            for (const auto& e : script->EventsAt(f)) engine::InputScript::Apply(e, *scene);
            Step();
        }
    }
    // Boots and starts the level with Space.
    void Play() {
        Boot();
        // The tap acts on a later frame than the press, so the run goes on past the release before
        // the check.
        Run("0 key space down\n1 key space up\n", 4);
        ASSERT_TRUE(Controller().CanPlayPlayer());
    }
    Joystick& Stick() { return *Levels().m_Joystick; }
    Saw& GiveSaw() {
        Saw* s = SawPool::Instance()->Pop(P().GetTransform().Position() + glm::vec3(0, 0.6f, 0));
        // Calls the pickup handler directly instead of waiting for physics to bring the saw and
        // the player together. A second saw goes into the pack while the first stays loaded.
        P().GetSawCollector()->OnTriggerEnter(*s->m_CollectCollider);
        return *s;
    }
};

TEST_F(KeysTest, SpaceAndEnterStartTheLevelOnTheFollowingFrame) {
    for (const char* key : {"space", "enter"}) {
        Boot();
        // Both keys share one test, so the first round's events must not count in the second.
        GameLog::Clear();
        // Three frames cover 0 to 2, so the release on frame 3 is not fed: the press alone starts
        // the level.
        Run(std::string("2 key ") + key + " down\n3 key " + key + " up\n", 3);
        EXPECT_EQ(Count("LevelStarted"), 0) << key << ": the tap takes effect on a later frame";
        Step(2);
        EXPECT_EQ(Count("LevelStarted"), 1) << key;
        EXPECT_TRUE(Controller().CanPlayPlayer()) << key;
    }
}

struct SteerCase {
    const char* name;
    const char* keys;  // held together
    glm::vec2 input;   // what the stick reads
    // Degrees clockwise from straight up: right is 90, down 180, left 270.
    float yaw;         // where the fighter faces
};

class KeysSteer : public KeysTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(KeysSteer, AHeldDirectionIsAFullPushOnTheStick) {
    const SteerCase& c = GetParam();
    Play();
    std::string down;
    std::string keys = c.keys;
    // Splits the names at single spaces and puts each press on frame 0. For "w d" the start moves
    // from 0 to 2 to 4, past the end, which stops the loop.
    for (size_t at = 0; at < keys.size();) {
        size_t end = keys.find(' ', at);
        if (end == std::string::npos) end = keys.size();
        std::string k = keys.substr(at, end - at);
        down += "0 key " + k + " down\n";
        at = end + 1;
    }
    Run(down, 6);
    EXPECT_TRUE(Stick().Visible()) << c.name << ": the stick shows as under a finger";
    EXPECT_NEAR(Stick().Input().x, c.input.x, 1e-3f) << c.name;
    EXPECT_NEAR(Stick().Input().y, c.input.y, 1e-3f) << c.name;
    // Diagonals must run at the same speed as straight pushes, not faster by the square root of
    // two.
    EXPECT_NEAR(glm::length(P().Body()->Velocity()), Player::Speed, 1e-3f) << c.name;
    EXPECT_LT(AngleDiff(P().GetTransform().EulerAngles().y, c.yaw), 0.5f) << c.name;
}

// One over the square root of two, so that (D, D) has length 1, a full push.
const float D = 0.70710678f;
INSTANTIATE_TEST_SUITE_P(Cases, KeysSteer, ::testing::Values(
    SteerCase{"d", "d", {1, 0}, 90},
    SteerCase{"left arrow", "left", {-1, 0}, 270},
    SteerCase{"w", "w", {0, 1}, 0},
    SteerCase{"down arrow", "down", {0, -1}, 180},
    SteerCase{"w and d", "w d", {D, D}, 45},
    SteerCase{"down and left arrows", "down left", {-D, -D}, 225},
    SteerCase{"s with the right arrow", "s right", {D, -D}, 135}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(KeysTest, OppositeKeysHoldTheFingerDownWithNoPushAndNoThrow) {
    Play();
    Saw& saw = GiveSaw();
    // The two directions cancel to zero, but a key is still held, so the finger stays down. That
    // keeps the saw from being thrown.
    Run("0 key a down\n0 key d down\n", 5);
    EXPECT_TRUE(Stick().Visible());
    EXPECT_EQ(Stick().Input(), glm::vec2(0));
    EXPECT_EQ(P().Body()->Velocity(), glm::vec3(0));
    EXPECT_FALSE(saw.Fired()) << "the finger is still on the stick";
    Run("0 key d up\n", 4);  // one key left: a full push to the left
    EXPECT_NEAR(Stick().Input().x, -1, 1e-3f);
    EXPECT_FALSE(saw.Fired());
}

TEST_F(KeysTest, LettingGoOfEveryDirectionKeyThrowsAsALift) {
    Play();
    Saw& first = GiveSaw();
    Saw& second = GiveSaw();
    // Frames 0 to 2 hold w alone, 3 to 7 both keys, and from 8 on only d. Releasing one key of two
    // changes the direction and is no lift.
    Run("0 key w down\n3 key d down\n8 key w up\n", 12);
    EXPECT_FALSE(first.Fired()) << "d is still held";
    EXPECT_NEAR(Stick().Input().x, 1, 1e-3f);
    Run("0 key d up\n", 3);
    EXPECT_TRUE(first.Fired());
    EXPECT_EQ(P().GetSawCollector()->Saw(), &second) << "the pack's saw is loaded, as after a lift";
    EXPECT_FALSE(Stick().Visible());
    EXPECT_EQ(Stick().Input(), glm::vec2(0));
    EXPECT_EQ(P().Body()->Velocity(), glm::vec3(0)) << "stops at once";
}

TEST_F(KeysTest, SpaceDuringPlayIsATapOnTheStickAndThrows) {
    Play();
    Saw& saw = GiveSaw();
    // Press and release fall on the same frame, so the finger lands and lifts without a push.
    Run("0 key space down\n0 key space up\n", 4);
    EXPECT_TRUE(saw.Fired());
    EXPECT_EQ(P().Body()->Velocity(), glm::vec3(0)) << "a tap gives no direction";
}

TEST_F(KeysTest, EnterPressesRestartOnTheLoseScreen) {
    Play();
    glm::vec3 pos = P().GetTransform().Position();
    // A level cut through the player, 0.9 above its position, is what loses the level here.
    ASSERT_TRUE(P().Sliced()->Slice(pos + glm::vec3(0, 0.9f, 0), {0, 1, 0}));
    Step(3);
    ASSERT_EQ(Count("LevelFailed"), 1);
    // Boot has set up the level already, so the test compares with the count before the key, not
    // with a fixed number.
    const int setups = Count("LevelSetuped");
    Run("0 key enter down\n1 key enter up\n", 4);
    EXPECT_EQ(Count("LevelSetuped"), setups + 1) << "Restart set up the level again";
    EXPECT_FALSE(Controller().CanPlayPlayer()) << "waiting for the first tap again";
}

TEST_F(KeysTest, EnterOnTheExitDialogCancelsAndBackspaceIsTheBackKey) {
    Boot();
    Step(2);
    ExitScreen* exit = scene->FindObjectOfType<ExitScreen>();
    ASSERT_NE(exit, nullptr);
    Run("0 key backspace down\n1 key backspace up\n", 3);
    ASSERT_TRUE(exit->m_Content->ActiveSelf()) << "back opened the dialog";
    Run("0 key enter down\n1 key enter up\n", 4);
    EXPECT_FALSE(exit->m_Content->ActiveSelf()) << "its main button is Cancel";
    EXPECT_FALSE(engine::Application::QuitRequested());
    // The start screen is still waiting underneath, so an Enter that reached it would have started
    // the level.
    EXPECT_EQ(Count("LevelStarted"), 0) << "the start screen under the dialog was not tapped";
    Run("0 key escape down\n1 key escape up\n", 3);
    EXPECT_TRUE(exit->m_Content->ActiveSelf()) << "Escape is the back key too";
}

TEST_F(KeysTest, APadStickSteersAndCentringItThrows) {
    Play();
    Saw& saw = GiveSaw();
    // One pad event is enough: the stick keeps its position until the next event, here for all
    // five frames.
    Run("0 pad 0 0.5\n", 5);
    EXPECT_NEAR(Stick().Input().x, 0, 1e-3f);
    EXPECT_NEAR(Stick().Input().y, 0.5f, 1e-3f) << "the pad's own push";
    // Half a push still moves at full speed: the push gives the direction, not the pace.
    EXPECT_NEAR(glm::length(P().Body()->Velocity()), Player::Speed, 1e-3f);
    // Goes straight from one push to another without passing the centre, so it must not count as a
    // lift.
    Run("0 pad -1 0\n", 3);
    EXPECT_NEAR(Stick().Input().x, -1, 1e-3f);
    EXPECT_FALSE(saw.Fired());
    Run("0 pad 0 0\n", 3);
    EXPECT_TRUE(saw.Fired());
    EXPECT_EQ(Stick().Input(), glm::vec2(0));
}

}  // namespace
}  // namespace game::test
