// Positions from outside never reach the game unchecked: live touches and mouse drags beyond the
// window are held to the screen's edges, and a script's or recording's positions, time steps,
// frames and files are refused with their line when no real session could have made them.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/SdlInput.h"
#include "engine/input/InputScript.h"

namespace app {
namespace {

using K = engine::ScriptEvent::Kind;

// Builds a finger event at x and y given as fractions of the window, SDL's touch convention. The
// ids are fixed, so a down and a motion made here belong to the same finger.
SDL_Event Touch(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.type = type;
    e.tfinger.touchId = 3;
    e.tfinger.fingerId = 9;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Sends each position as a press and then as a motion, because both paths must hold it to the
// screen in the same way.
TEST(SdlInputEdges, TouchesBeyondTheWindowAreHeldToItsEdges) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* Name;
        float X, Y;
        glm::vec2 Want;  // on a 1000 x 2000 screen, y up
    };
    // SDL's y runs down and the wanted y runs up: 0.25 of 2000 is 500 from the top, so 1500.
    // Finite values are held to 0..1 first, so 3.0 becomes 1 and lands on y 0. NaN and the
    // infinities have no nearest edge to go to here and are expected at the centre.
    const std::vector<Case> cases = {
        {"inside", 0.25f, 0.25f, {250, 1500}},
        {"past the right and the bottom", 1.5f, 3.0f, {1000, 0}},
        {"past the left and the top", -0.5f, -2.0f, {0, 2000}},
        {"far off", 1e30f, -1e30f, {1000, 2000}},
        {"not a number", nan, nan, {500, 1000}},
        {"infinite", inf, -inf, {500, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new SdlInput per case, since no case lifts its finger and a held one would carry over
        // into the next.
        SdlInput input;
        std::vector<engine::ScriptEvent> out;
        input.Translate(Touch(SDL_FINGERDOWN, c.X, c.Y), nullptr, {1000, 2000}, out);
        input.Translate(Touch(SDL_FINGERMOTION, c.X, c.Y), nullptr, {1000, 2000}, out);
        // ASSERT stops the test here on a wrong count, before the lines below index into out.
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].Type, K::Down);
        EXPECT_EQ(out[0].Position, c.Want);
        EXPECT_EQ(out[1].Type, K::Move);
        EXPECT_EQ(out[1].Position, c.Want);
    }
}

// Mouse positions come in window pixels, so this test needs a real window. It is 100 x 200 against
// a screen of 200 x 400, which also checks the scaling by two.
TEST(SdlInputEdges, AMouseDraggedOutOfTheWindowStaysOnItsEdge) {
    // SDL picks its video driver inside SDL_Init, so the variable must be set before it. The
    // offscreen driver lets the test run without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("edges", 0, 0, 100, 200, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SdlInput input;
    std::vector<engine::ScriptEvent> out;
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 50;
    down.button.y = 50;
    input.Translate(down, window, {200, 400}, out);
    // The left button is not released in between, so both motions are part of one drag. Each point
    // lies outside the window on both axes.
    for (const glm::ivec2 at : {glm::ivec2(-40, 500), glm::ivec2(900, -3000)}) {
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.x = at.x;
        move.motion.y = at.y;
        input.Translate(move, window, {200, 400}, out);
    }
    // Window and SDL are shut down before the ASSERT below, which returns from the test when it
    // fails and would otherwise leave them open.
    SDL_DestroyWindow(window);
    SDL_Quit();
    ASSERT_EQ(out.size(), 3u);
    // Window point (50, 50) doubles to (100, 100), and y flips to 400 - 100 = 300.
    EXPECT_EQ(out[0].Position, glm::vec2(100, 300));
    EXPECT_EQ(out[1].Position, glm::vec2(0, 0)) << "left of and below the window";
    EXPECT_EQ(out[2].Position, glm::vec2(200, 400)) << "right of and above the window";
}

struct Refusal {
    const char* Name;
    const char* Text;
    const char* Expect;  // the start of the error
};

TEST(RecordingLines, ImpossibleValuesAreRefusedWithTheirLine) {
    // 1e-45 is still above zero as a float, so a plain test for a positive step would let it
    // through. The finger rows sit one pixel past the bound: 801 against 8 x 100, and -1601
    // against 8 x 200. Infinity is refused as a number, with a different message from the finite
    // 1e30, which fails the range. Line numbers count from 1 and include the header lines.
    const std::vector<Refusal> cases = {
        {"a step below the shortest", "seed 1\n0 dt 1e-45\n", "line 2: expected a time step in seconds from 0.0001 to 1"},
        {"a step just below 0.0001", "0 dt 0.0000999\n", "line 1: expected a time step"},
        {"a step over a second", "0 dt 1.5\n", "line 1: expected a time step"},
        {"a step that is no number", "0 dt nan\n", "line 1: expected a time step"},
        {"a file with no contents", "seed 1\nfile progress.sav\n", "line 2: file wants its contents"},
        {"a file whose contents decode to nothing", "file progress.sav ====\n", "line 1: file contents must be Base64"},
        {"a file named by a path", "file ../x aGk=\n", "line 1: file wants a plain file name"},
        {"a frame past any run", "100000001 up\n", "line 1: frame must be a whole number from 0 to 100000000"},
        {"a frame in hex", "0x10 up\n", "line 1: frame must be"},
        {"a frame with a sign", "+3 up\n", "line 1: frame must be"},
        {"a finger far right of the screen", "screen 100x200\n0 down 801 5\n", "line 2: X and Y must lie within 8 screens"},
        {"a finger far below the screen", "screen 100x200\n0 move 5 -1601\n", "line 2: X and Y must lie within 8 screens"},
        {"a finger at an astronomic place", "0 down 1e30 5\n", "line 1: X and Y must lie within 8 screens"},
        {"a finger at infinity", "0 down inf 5\n", "line 1: expected X and Y pixels"},
        {"a second screen", "screen 100x200\n0 up\nscreen 5000x5000\n", "line 3: screen given twice"},
        {"a second seed", "seed 1\nseed 2\n", "line 2: seed given twice"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string err;
        EXPECT_FALSE(engine::InputScript::Parse(c.Text, err));
        // rfind with position 0 can match only at the very start, so this is a prefix test; the
        // rest of the message is free to change.
        EXPECT_EQ(err.rfind(c.Expect, 0), 0u) << err;
    }
}

// Each side's bound is eight times the largest known size of that side, and a position exactly on
// the bound is accepted.
TEST(RecordingLines, TheBoundFollowsTheLargestScreenKnown) {
    std::string err;
    // The run's own screen, given by the caller.
    EXPECT_TRUE(engine::InputScript::Parse("0 down 8000 -15000\n", err, glm::ivec2(1080, 1920))) << err;
    // One pixel past 8 x 1080 = 8640.
    EXPECT_FALSE(engine::InputScript::Parse("0 down 8641 10\n", err, glm::ivec2(1080, 1920)));
    EXPECT_EQ(err.rfind("line 1: X and Y must lie within 8 screens of the screen (|X| <= 8640, |Y| <= 15360)", 0), 0u) << err;
    // The script's own screen; a resize widens it for every line, before and after it, and the
    // caller's is kept when it is the larger.
    EXPECT_TRUE(engine::InputScript::Parse("screen 100x200\n0 down 800 -1600\n", err)) << err;
    EXPECT_FALSE(engine::InputScript::Parse("screen 100x200\n0 down 800 -1600\n1 down 900 5\n", err));
    EXPECT_EQ(err.rfind("line 3: X and Y must lie within 8 screens of the screen (|X| <= 800, |Y| <= 1600): 1 down 900 5", 0), 0u) << err;
    EXPECT_TRUE(engine::InputScript::Parse("screen 100x200\n0 down 900 5\n1 screen 2000x200\n2 move 16000 5\n", err)) << err;
    // The script's own 10 x 10 would allow only 80; the caller's 1080 allows 8640.
    EXPECT_TRUE(engine::InputScript::Parse("screen 10x10\n0 down 8000 100\n", err, glm::ivec2(1080, 1920))) << err;
    // With neither, the largest screen a run can have.
    EXPECT_TRUE(engine::InputScript::Parse("0 down 131072 -131072\n", err)) << err;
    // The limit of 131072 is 8 x 16384, and one more is refused.
    EXPECT_FALSE(engine::InputScript::Parse("0 down 131073 0\n", err));
}

TEST(RecordingLines, TheEdgesOfTheRangesAreTaken) {
    std::string err;
    // 0.0001 as the float a recorder writes for it, and the longest step.
    auto s = engine::InputScript::Parse("0 dt 9.99999975e-05\n1 dt 0.0001\n2 dt 1\n100000000 quit\nfile a.txt aGk=\n", err);
    // The script is dereferenced below, so a failed parse must stop the test here.
    ASSERT_TRUE(s) << err;
    // The float nearest to 0.0001 lies slightly below it, so a check against the exact decimal
    // would refuse a recorder's own output. Both spellings must give the same float.
    EXPECT_EQ(s->DtAt(0), 1e-4f);
    EXPECT_EQ(s->DtAt(1), 1e-4f);
    EXPECT_EQ(s->DtAt(2), 1.0f);
    // The highest frame accepted; the refusal table above holds the one after it.
    EXPECT_EQ(s->QuitFrame(), 100000000);
    ASSERT_EQ(s->Files().size(), 1u);
    EXPECT_EQ(s->Files()[0].Bytes, "hi");
    // Sides of one digit, as --screen allows and a recorder writes them; written back, they
    // read again.
    auto small = engine::InputScript::Parse("screen 9x16\n3 screen 5x7\n", err);
    ASSERT_TRUE(small) << err;
    EXPECT_EQ(small->Screen(), glm::ivec2(9, 16));
    // A screen line without a frame is the header and is read through Screen(); only the one with
    // a frame number becomes an event.
    ASSERT_EQ(small->Events().size(), 1u);
    // Format returns the line without its newline, so one is added before it is parsed again.
    const std::string line = engine::InputScript::Format(small->Events()[0]);
    EXPECT_EQ(line, "3 screen 5x7");
    EXPECT_TRUE(engine::InputScript::Parse(line + "\n", err)) << err;
}

// The last frame is the highest one named by a step, an event or a quit, wherever its line stands,
// and -1 when no line names a frame.
TEST(RecordingLines, TheLastFrameIsWhereARecordingEnds) {
    struct Case {
        const char* Name;
        const char* Text;
        long long Last;
        std::optional<long long> Quit;
    };
    // With steps at 0 and an event at 4 the result is 4, so gaps between frames do not matter.
    // With quits at 7 and 3 the two answers differ: the last frame is 7 while the quit frame is 3.
    const std::vector<Case> cases = {
        {"nothing but a header", "seed 3\nscreen 540x960\n", -1, std::nullopt},
        {"cut after its last step", "0 dt 0.01\n1 dt 0.01\n1 down 5 5\n", 1, std::nullopt},
        {"an event after the last step", "0 dt 0.01\n4 up\n", 4, std::nullopt},
        {"lines out of order", "9 dt 0.01\n2 up\n", 9, std::nullopt},
        {"whole, with its quit", "0 dt 0.01\n1 dt 0.01\n2 quit\n", 2, 2},
        {"two quits", "7 quit\n3 quit\n", 7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string err;
        auto s = engine::InputScript::Parse(c.Text, err);
        ASSERT_TRUE(s) << err;
        EXPECT_EQ(s->LastFrame(), c.Last);
        // A script without a quit line must report no quit frame at all, which is how a recording
        // cut short differs from a whole one.
        EXPECT_EQ(s->QuitFrame(), c.Quit);
    }
}

}  // namespace
}  // namespace app
