// What the screens show a player without a mouse, and where they close by themselves: the focus
// ring follows the device, the hints name the device used last, and the settings panel closes
// when a level ends.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "game/diagnostics/StateDump.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

using engine::Input;
using engine::Key;

// Feeds keys, taps and pad input to a booted game and compares the state dump with what a player
// should see. A dump is a picture of one moment, so it is taken again after each input. Tests with
// several cases call TearDown and SetUp by hand, so that the device used last and the open panels
// of one case do not leak into the next. Step and Tap are public because the cases' plain
// functions use the fixture from outside.
class ScreensTest : public GameTest {
public:
    using GameTest::Step;
    using GameTest::Tap;
    void KeyPress(Key k) {
        Input::KeyDown(k);
        Step(2);
        Input::KeyUp(k);
        Step(2);
    }
    nlohmann::ordered_json Dump() { return StateDump::Build(); }
    // Looks only at the direct children of a root named Canvas and gives null when none has the
    // name. The scene keeps ownership of the object.
    engine::SceneObject* CanvasChild(const std::string& name) {
        for (const auto& r : scene->Roots())
            if (r->Name() == "Canvas")
                for (const auto& c : r->Children())
                    if (c->Name() == name) return c.get();
        return nullptr;
    }
};

TEST_F(ScreensTest, TheRingShowsOnceAKeyIsUsedAndHidesUnderAFinger) {
    Boot();
    Step(2);
    EXPECT_EQ(Dump()["focus"]["ring"], false) << "a fresh start is a touch screen's";
    KeyPress(Key::Escape);  // the exit dialog: its veil takes a finger and does nothing
    // A copy, which does not follow the game; it is fetched again after the tap and after the key.
    auto f = Dump()["focus"];
    EXPECT_EQ(f["top"], "exit");
    EXPECT_EQ(f["screens"]["exit"], "Cancel");
    EXPECT_EQ(f["ring"], true) << "a key was used";
    EXPECT_EQ(f["device"], "keys");

    Tap({540, 1750});  // on the veil, away from the card
    f = Dump()["focus"];
    EXPECT_EQ(f["ring"], false) << "a finger hides the ring";
    EXPECT_EQ(f["device"], "touch");
    EXPECT_EQ(f["screens"]["exit"], "Cancel") << "the focus stays where it was";
    EXPECT_TRUE(Dump()["shell"]["exit"].get<bool>());

    KeyPress(Key::Left);
    f = Dump()["focus"];
    EXPECT_EQ(f["ring"], true);
    EXPECT_EQ(f["screens"]["exit"], "Exit");
    // The focus is on Exit, so one move to the right lands on Cancel. The stick stays pushed for
    // three steps and still counts as one push.
    Input::SetPadStick({0.9f, 0});  // the pad shows it too, and moves the focus once
    Step(3);
    EXPECT_EQ(Dump()["focus"]["device"], "pad");
    EXPECT_EQ(Dump()["focus"]["screens"]["exit"], "Cancel");
    Input::SetPadStick({0, 0});
    Step();
    EXPECT_FALSE(Controller().CanPlayPlayer()) << "a stick on a screen steers nothing";
}

TEST_F(ScreensTest, TheHintsNameTheDeviceUsedLast) {
    struct Case {
        const char* Name;
        // A plain function pointer, so the lambdas capture nothing and get the fixture as an
        // argument. Each one must use its device and start the level with it, as the hints are
        // read while the level runs.
        void (*Start)(ScreensTest&);
        const char* Tutorial;
        const char* Saw;
    };
    const Case cases[] = {
        {"a finger", [](ScreensTest& t) { t.Tap({540, 960}); }, "Drag to run, lift to throw", "Lift to throw!"},
        {"the keys", [](ScreensTest& t) { t.KeyPress(Key::Space); }, "Hold WASD or arrows to run, let go to throw",
         "Let go to throw!"},
        {"a pad", [](ScreensTest& t) { Input::PressSubmit(true); t.Step(3); }, "Push the stick to run, let go to throw",
         "Let go to throw!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new game for each case, so the hint can only come from the device this case uses.
        TearDown();
        SetUp();
        Boot();
        Step(2);
        c.Start(*this);
        Step(2);
        ASSERT_TRUE(Controller().CanPlayPlayer());
        auto d = Dump();
        EXPECT_EQ(d["tutorial"]["shown"], true);
        EXPECT_EQ(d["tutorial"]["text"], c.Tutorial);
        engine::SceneObject* saw = CanvasChild("SawTutorial");
        ASSERT_NE(saw, nullptr);
        saw->SetActive(true);  // as the first pickup shows it
        Step();
        EXPECT_EQ(Dump()["hud"]["sawHint"]["text"], c.Saw);
    }
}

TEST_F(ScreensTest, APanelOpenedDuringALevelLeavesTheArrowsToTheStick) {
    Play();
    // Tap's y counts up from the bottom, so 1920 - 130 lies 130 below the top edge.
    Tap({120, 1920 - 130});  // the settings button, top left
    ASSERT_TRUE(Dump()["shell"]["settings"].get<bool>());
    KeyPress(Key::Tab);
    EXPECT_EQ(Dump()["focus"]["screens"]["settings"], "Sounds") << "Tab walks the panel";
    // Taken by value before the run, as the place to measure it from.
    const glm::vec3 at = P().GetTransform().Position();
    Input::KeyDown(Key::D);
    // Twenty steps with the key held. A direction key steers during a level even with the panel
    // open, so this moves the player and not the panel's focus.
    Step(20);
    EXPECT_GT(P().GetTransform().Position().x, at.x + 0.5f) << "the player runs right";
    EXPECT_FALSE(Dump()["shell"]["settings"].get<bool>()) << "running closes the panel, as a thumb on the arena does";
    Input::KeyUp(Key::D);
    Step(2);
}

TEST_F(ScreensTest, TheSettingsPanelClosesWhenALevelEnds) {
    // Winning and losing bring up different cards, and the panel has to give way to both.
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "lost");
        TearDown();
        SetUp();
        Play();
        Tap({120, 1920 - 130});  // the settings button, top left
        ASSERT_TRUE(Dump()["shell"]["settings"].get<bool>());
        if (won) Controller().WinLevel();
        else Controller().LoseLevel();
        Step(2);
        auto d = Dump();
        EXPECT_FALSE(d["shell"]["settings"].get<bool>()) << "not left open over the card";
        EXPECT_TRUE(d["screens"][won ? "win" : "lose"].get<bool>());
        EXPECT_EQ(d["focus"]["top"], won ? "win" : "lose") << "the card has the keys";
        // Escape has to reach the exit dialog in one press. Were the panel's back action still
        // waiting, it would take this press first.
        KeyPress(Key::Escape);
        EXPECT_TRUE(Dump()["shell"]["exit"].get<bool>()) << "the panel's back action went with it";
    }
}

}  // namespace
}  // namespace game::test
