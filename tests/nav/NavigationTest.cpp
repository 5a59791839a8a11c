// Every screen driven without a finger: by the keys alone, by a pad's d-pad and by a pad's stick
// (SDL's virtual joystick through the pads layer, as a window hears a real one). Each journey
// walks the focus to a button, checks the focus on the way and presses it.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/InputScript.h"
#include "engine/input/sdl/GamePads.h"
#include "engine/platform/Application.h"
#include "game/diagnostics/StateDump.h"
#include "game/persistence/CoinsSystem.h"
#include "game/persistence/ShopData.h"
#include "game/services/AudioSystem.h"
#include "game/services/Settings.h"
#include "engine/ui/Button.h"
#include "game/services/Vibrator.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

using engine::Key;

// Runs a table of journeys, each a list of abstract acts with the screen and button that should
// hold the focus after each one. For each device in turn a journey gets a newly booted game, and
// Do turns its acts into key presses, virtual pad buttons or stick pushes. Keys go straight to
// Input, while pad state travels through SDL's event queue, GamePads::Handle and
// InputScript::Apply before it gets there. The outcome is read back from StateDump and the game's
// own singletons. The game has to be booted before a pad is plugged in, because pumping pad events
// needs a scene to apply them to.
enum class Act { Up, Down, Left, Right, Next, Previous, Press, Back };
// Dpad and Stick share the virtual pad and its A and B buttons; they differ only in how a
// direction is given.
enum class Device { Keys, Dpad, Stick };

const char* Name(Device d) { return d == Device::Keys ? "keys" : d == Device::Dpad ? "d-pad" : "stick"; }

// Step is made public again because the journeys' lambdas are not members of the fixture and call
// it from outside, on the reference they are handed.
class NavigationTest : public GameTest {
public:
    using GameTest::Step;
    using GameTest::Count;

protected:
    // SDL stays up for the whole suite, while the virtual pad comes and goes with each journey.
    // Its event queue therefore outlives a journey, which TearDown has to allow for.
    static void SetUpTestSuite() {
        // Set before SDL_Init, since the joystick drivers read the hint as they start.
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");  // only the virtual pad, never a real one
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }
    // Also called by hand between journeys. The pads layer goes before the joystick it listens to,
    // and the joystick is closed before its device is detached.
    void TearDown() override {
        pads.reset();
        if (joy) SDL_JoystickClose(joy);
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        SDL_Event e;
        // Detaching queues events of its own. Left in the queue, they would reach the next
        // journey's first PumpPad.
        while (SDL_PollEvent(&e)) {}
        GameTest::TearDown();
    }

    // Attaches the virtual device, opens it for writing, and only then makes the pads layer. The
    // closing PumpPad passes on the events that attaching queued, so the first real press is not
    // mixed up with them. That pump applies events to the scene, so call this after Boot.
    void Plug() {
        SDL_VirtualJoystickDesc d{};
        // SDL refuses a descriptor whose version it does not know.
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // With the full set of standard axes and buttons, the raw joystick indices equal the
        // controller constants. PadButton and PadStick depend on that: they pass SDL_CONTROLLER
        // constants to raw joystick calls.
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "test pad";
        index = SDL_JoystickAttachVirtualEx(&d);
        ASSERT_GE(index, 0) << SDL_GetError();
        joy = SDL_JoystickOpen(index);
        ASSERT_NE(joy, nullptr);
        pads = std::make_unique<engine::GamePads>();
        PumpPad();
    }
    // What the window does each frame: SDL's pad events, as game events, into the input layer.
    void PumpPad() {
        std::vector<engine::ScriptEvent> out;
        // Turns the button and axis values written since the last update into queued events, which
        // the loop below then reads.
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) pads->Handle(e, out);
        for (auto& ev : out) engine::InputScript::Apply(ev, *scene);
    }
    // Press and release are pumped apart. If both were written before one pump, the button would
    // be back at 0 by the time SDL looked, and no press would be seen.
    void PadButton(SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(joy, b, 1);
        PumpPad();
        Step(2);
        SDL_JoystickSetVirtualButton(joy, b, 0);
        PumpPad();
        Step(2);
    }
    // Pushes the stick and lets it return to the centre. The return matters as much as the push:
    // the input layer gives one focus move per push and wants the stick at rest before the next,
    // so two Downs in a row need the rest between them.
    void PadStick(Sint16 x, Sint16 y) {
        SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, x);
        SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, y);
        PumpPad();
        Step(2);
        SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 0);
        SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, 0);
        PumpPad();
        Step(2);
    }
    // Shift goes down before the key and comes up after it, so that Tab is already Shift+Tab, a
    // move to the previous button, when it arrives.
    void KeyPress(Key k, bool shift = false) {
        if (shift) engine::Input::KeyDown(Key::Shift);
        engine::Input::KeyDown(k);
        Step(2);
        engine::Input::KeyUp(k);
        if (shift) engine::Input::KeyUp(Key::Shift);
        Step(2);
    }

    // Turns one act into input for the device. The keys mix arrows (Up, Right) with letters (S,
    // A), so both sets get used. On a pad, Press and Back are settled first, as they are the same
    // for d-pad and stick. Only Next and Previous can fall through to the failure at the end, and
    // the test skips the KeysOnly journeys on a pad for that reason.
    void Do(Device d, Act a) {
        if (d == Device::Keys) {
            switch (a) {
                case Act::Up: return KeyPress(Key::Up);
                case Act::Down: return KeyPress(Key::S);
                case Act::Left: return KeyPress(Key::A);
                case Act::Right: return KeyPress(Key::Right);
                case Act::Next: return KeyPress(Key::Tab);
                case Act::Previous: return KeyPress(Key::Tab, true);
                case Act::Press: return KeyPress(Key::Enter);
                case Act::Back: return KeyPress(Key::Escape);
            }
        }
        if (a == Act::Press) return PadButton(SDL_CONTROLLER_BUTTON_A);
        if (a == Act::Back) return PadButton(SDL_CONTROLLER_BUTTON_B);
        if (d == Device::Dpad) {
            switch (a) {
                case Act::Up: return PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP);
                case Act::Down: return PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
                case Act::Left: return PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
                case Act::Right: return PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
                default: break;
            }
        } else {
            switch (a) {
                case Act::Up: return PadStick(0, -32767);  // SDL's y points down
                case Act::Down: return PadStick(0, 32767);
                case Act::Left: return PadStick(-32767, 0);
                case Act::Right: return PadStick(32767, 0);
                default: break;
            }
        }
        FAIL() << "a pad has no Tab";
    }

    nlohmann::ordered_json Focus() { return StateDump::Build()["focus"]; }
    // The focused button of the screen on top, after checking that it is `screen`.
    std::string FocusOn(const std::string& screen) {
        // A wrong screen on top is reported with the whole focus dump but does not stop the walk.
        // If the screen has no focused button, an empty string comes back, so the caller's
        // comparison fails instead of the JSON conversion throwing.
        auto f = Focus();
        EXPECT_EQ(f["top"], screen) << f.dump();
        return f["screens"][screen].is_string() ? f["screens"][screen].get<std::string>() : std::string();
    }

    // Null while the keys are the device; made by Plug.
    std::unique_ptr<engine::GamePads> pads;
    SDL_Joystick* joy = nullptr;
    // SDL's device index, negative while nothing is attached, which tells TearDown there is
    // nothing to detach.
    int index = -1;
};

// One path through the screens. Setup and Check may be null and are then skipped. In Walk, "-" in
// place of "screen/button" means the focus is not checked after that step, as when a press starts
// the level.
struct Journey {
    const char* Name;
    bool KeysOnly;                       // walks with Tab, which a pad lacks
    std::function<void(NavigationTest&)> Setup;  // after the boot, before the walk
    std::vector<std::pair<Act, const char*>> Walk;  // each step, then the screen and button it reaches ("screen/button")
    std::function<void(NavigationTest&)> Check;
};

// Fetched on each call and not kept, as every journey boots the game anew.
GameController& Gc() { return *GameController::Instance(); }

// At namespace scope because two separate lambdas share it: Setup zeroes it and adds the listener,
// Check reads it. The zeroing is needed since the journey runs once for each device.
int savedReplays = 0;  // presses of the settings' Save replay heard by the journey's listener

// Built once and reused for all three devices, so an entry must not carry anything over from one
// run to the next.
const std::vector<Journey>& Journeys() {
    static const std::vector<Journey> all = {
        {"play starts the level", false, nullptr, {{Act::Press, "-"}},
         [](NavigationTest&) { EXPECT_TRUE(Gc().CanPlayPlayer()); }},
        {"skins opens the shop, and back closes it", false, nullptr,
         {{Act::Down, "start/SkinsButton"}, {Act::Press, "shop/Cell0"}, {Act::Up, "shop/Back"}, {Act::Press, "start/SkinsButton"}},
         [](NavigationTest&) {
             EXPECT_FALSE(StateDump::Build()["shop"]["open"].get<bool>());
             EXPECT_FALSE(Gc().CanPlayPlayer()) << "no press reached the start screen under the shop";
         }},
        {"a purchase in the shop", false, [](NavigationTest&) { CoinsSystem::Instance()->Coins(300); },
         {{Act::Down, "start/SkinsButton"}, {Act::Press, "shop/Cell0"}, {Act::Down, "shop/Cell3"}, {Act::Down, "shop/Cell6"},
          {Act::Down, "shop/Unlock"}, {Act::Press, "-"}},
         [](NavigationTest& t) {
             // 180 steps are three seconds at 60 steps a second.
             t.Step(180);  // the roulette
             // 300 coins were given and 50 are left, so the unlock cost 250.
             EXPECT_EQ(CoinsSystem::Instance()->Coins(), 50);
             // The skin owned from the start and the one just bought; which one the draw picks is
             // left open.
             EXPECT_EQ(ShopData::Instance()->PurchasedSkins().size(), 2u);
             EXPECT_NE(ShopData::Instance()->PlayerSkin(), 0) << "the new skin is worn";
         }},
        {"every cell of the shop, row by row", false, nullptr,
         {{Act::Down, "start/SkinsButton"}, {Act::Press, "shop/Cell0"}, {Act::Right, "shop/Cell1"}, {Act::Right, "shop/Cell2"},
          {Act::Right, "shop/Cell2"}, {Act::Down, "shop/Cell5"}, {Act::Left, "shop/Cell4"}, {Act::Left, "shop/Cell3"},
          {Act::Down, "shop/Cell6"}, {Act::Right, "shop/Cell7"}, {Act::Right, "shop/Cell8"},
          {Act::Down, "shop/Cell8"}},  // the unlock button below cannot be pressed with no coins: skipped
         [](NavigationTest&) {
             // The walk crosses a grid of three columns: Down adds 3 to the cell's number, as from
             // Cell2 to Cell5, and Right at the end of a row stays there without wrapping.
             EXPECT_TRUE(StateDump::Build()["shop"]["open"].get<bool>());
             EXPECT_EQ(ShopData::Instance()->PurchasedSkins().size(), 1u) << "walking buys nothing";
         }},
        {"the three switches of the settings panel", false, nullptr,
         {{Act::Up, "start/SettingsButton"}, {Act::Press, "settings/Music"}, {Act::Press, "settings/Music"},
          {Act::Down, "settings/Sounds"}, {Act::Press, "settings/Sounds"}, {Act::Down, "settings/Vibration"},
          {Act::Press, "settings/Vibration"}, {Act::Back, "start/SettingsButton"}},
         [](NavigationTest&) {
             // Each switch was pressed once. The walk's first Press only opened the panel with the
             // focus on Music; the second one flipped it.
             EXPECT_FALSE(AudioSystem::Instance()->MusicActive());
             EXPECT_FALSE(AudioSystem::Instance()->SoundsActive());
             EXPECT_FALSE(Vibrator::Instance()->VibratorActive());
             EXPECT_FALSE(StateDump::Build()["shell"]["settings"].get<bool>());
             EXPECT_FALSE(Gc().CanPlayPlayer()) << "no press went through the panel to the start screen";
         }},
        {"Save replay, under the switches", false,
         [](NavigationTest&) {
             auto* settings = engine::FindObjectOfType<Settings>();
             // A failure here leaves only this lambda. The walk still runs, and the test's check
             // for fatal failures ends it afterwards.
             ASSERT_TRUE(settings && settings->m_SaveReplayButton);
             savedReplays = 0;
             settings->m_SaveReplayButton->OnClick().AddListener([] { ++savedReplays; });
         },
         {{Act::Up, "start/SettingsButton"}, {Act::Press, "settings/Music"}, {Act::Down, "settings/Sounds"},
          {Act::Down, "settings/Vibration"}, {Act::Down, "settings/SaveReplay"}, {Act::Press, "settings/SaveReplay"},
          {Act::Up, "settings/Vibration"}},
         [](NavigationTest&) {
             EXPECT_EQ(savedReplays, 1) << "the press reached the front end's listener once";
             EXPECT_TRUE(AudioSystem::Instance()->MusicActive()) << "walking past the switches flips none";
             EXPECT_TRUE(StateDump::Build()["shell"]["settings"].get<bool>()) << "saving keeps the panel open";
         }},
        {"Tab walks the settings panel to Save replay and round", true, nullptr,
         {{Act::Up, "start/SettingsButton"}, {Act::Press, "settings/Music"}, {Act::Next, "settings/Sounds"},
          {Act::Next, "settings/Vibration"}, {Act::Next, "settings/SaveReplay"}, {Act::Next, "settings/Music"},
          {Act::Previous, "settings/SaveReplay"}},
         nullptr},
        {"Exit in the exit dialog", false, nullptr, {{Act::Back, "exit/Cancel"}, {Act::Left, "exit/Exit"}, {Act::Press, "-"}},
         [](NavigationTest&) { EXPECT_TRUE(engine::Application::QuitRequested()); }},
        {"Cancel in the exit dialog", false, nullptr,
         {{Act::Back, "exit/Cancel"}, {Act::Left, "exit/Exit"}, {Act::Right, "exit/Cancel"}, {Act::Press, "start/Play"}},
         [](NavigationTest&) {
             // The journey just before this one did ask to quit, so false here also shows that the
             // request does not carry over from one journey to the next.
             EXPECT_FALSE(engine::Application::QuitRequested());
             EXPECT_FALSE(StateDump::Build()["shell"]["exit"].get<bool>());
         }},
        {"Clear progress is reached from Cancel", false, nullptr, {{Act::Back, "exit/Cancel"}, {Act::Down, "exit/ClearProgress"}},
         nullptr},
        {"Tab and Shift+Tab walk the exit dialog", true, nullptr,
         {{Act::Back, "exit/Cancel"}, {Act::Next, "exit/Exit"}, {Act::Next, "exit/ClearProgress"}, {Act::Next, "exit/Cancel"},
          {Act::Previous, "exit/ClearProgress"}},
         nullptr},
        {"collect on the win screen", false, [](NavigationTest& t) { t.Step(); Gc().StartLevel(); t.Step(3); Gc().WinLevel(); t.Step(); },
         {{Act::Press, "-"}},
         [](NavigationTest& t) {
             // On the lose screen start/Play has the focus right after the press. Collecting takes
             // longer, so the walk checks no focus and the wait is here.
             t.Step(200);  // the coins fly, then the next level is set up
             EXPECT_FALSE(StateDump::Build()["screens"]["win"].get<bool>());
             EXPECT_EQ(Gc().CanPlayPlayer(), false);
             EXPECT_EQ(StateDump::Build()["focus"]["top"], "start");
         }},
        {"restart on the lose screen", false, [](NavigationTest& t) { t.Step(); Gc().StartLevel(); t.Step(3); Gc().LoseLevel(); t.Step(); },
         {{Act::Press, "start/Play"}},
         [](NavigationTest&) { EXPECT_FALSE(StateDump::Build()["screens"]["lose"].get<bool>()); }},
    };
    return all;
}

TEST_F(NavigationTest, EveryButtonOfEveryScreenIsReachedWithoutAFinger) {
    for (Device d : {Device::Keys, Device::Dpad, Device::Stick}) {
        for (const Journey& j : Journeys()) {
            if (j.KeysOnly && d != Device::Keys) continue;
            SCOPED_TRACE(std::string(Name(d)) + ": " + j.Name);
            // The framework has already run SetUp once, so each round first takes down what
            // stands. The last round is taken down by the framework itself.
            TearDown();
            SetUp();
            Boot();
            if (d != Device::Keys) Plug();
            Step(2);
            EXPECT_EQ(FocusOn("start"), "Play") << "the start screen's focus begins on play";
            if (j.Setup) j.Setup(*this);
            for (auto& [act, reach] : j.Walk) {
                Do(d, act);
                // The wait hangs on the journey's name: one that presses its way into the shop
                // must have "shop" in its name, or the focus is checked while the cells are still
                // growing.
                if (act == Act::Press && std::string(j.Name).find("shop") != std::string::npos) Step(40);  // the cells grow in
                const std::string where = reach;
                if (where == "-") continue;
                const auto slash = where.find('/');
                // "shop/Cell3" splits at the slash: the shop must be on top and Cell3 must have
                // its focus.
                EXPECT_EQ(FocusOn(where.substr(0, slash)), where.substr(slash + 1));
            }
            if (j.Check) j.Check(*this);
            // An ASSERT in Plug or in a journey's lambda only leaves that function, so the run has
            // to be ended here. Failed EXPECTs let the next journeys go on.
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

// The d-pad reaches the game as four keys, held while pressed; a pad pulled out with its d-pad
// held lets go of it (SDL releases the buttons first, which the pads layer relies on), so no
// direction is left stuck down.
TEST_F(NavigationTest, TheDpadIsFourKeysAndAPadPulledOutLetsGoOfThem) {
    Boot();
    Plug();
    std::vector<engine::ScriptEvent> out;
    // Unlike PumpPad, this keeps the translated events for inspection and does not apply them to
    // the game.
    auto pump = [&] {
        out.clear();
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) pads->Handle(e, out);
    };
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    pump();
    // Plug has already drained the events of attaching, so the press stands alone in the list.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Type, engine::ScriptEvent::Kind::KeyDown);
    EXPECT_EQ(out[0].KeyCode, Key::PadRight);
    EXPECT_EQ(engine::InputScript::Format(out[0]), "0 key pad-right down") << "as a script writes it";
    SDL_JoystickClose(joy);
    // Cleared here, as is the index below, so that TearDown does not close and detach the same
    // device again.
    joy = nullptr;
    SDL_JoystickDetachVirtual(index);
    index = -1;
    pump();
    bool released = false;
    // Searches the whole list, since pulling the pad out may bring other events besides the
    // release.
    for (auto& e : out) released |= e.Type == engine::ScriptEvent::Kind::KeyUp && e.KeyCode == Key::PadRight;
    EXPECT_TRUE(released) << "the held d-pad is let go with the pad";
}

}  // namespace
}  // namespace game::test
