#pragma once
// The window's live frame loop. Real input (mouse, touch, keys, pads) and any scripted input
// become the same events a script holds, applied at the start of the frame they belong to and
// recorded as such (app/Recorder.h); frames take the time that passed (capped), paced to the
// target frame rate. Minimised or hidden, nothing is simulated or drawn until the window is back.
#include <SDL2/SDL.h>
#include <glm/glm.hpp>

#include <vector>

namespace engine { class InputScript; class Scene; struct ScriptEvent; }

namespace app {

struct Options;
class Recorder;

// What the live loop needs of the window's run.
class LiveHost {
public:
    virtual ~LiveHost() = default;
    virtual engine::Scene& CurrentScene() = 0;  // the built-in player's demo may replace it
    virtual glm::ivec2 ScreenSize() const = 0;  // the framebuffer's size the game has now
    virtual glm::ivec2 FollowWindowSize() = 0;  // the framebuffer's size, now handed to the game
    virtual void TimedFrame(float dt) = 0;      // one frame, input's end of frame included
    // A person's touch or key arrived: true when it only takes the game back from the
    // built-in player (the event then does nothing else). The built-in player's lift, if it
    // made one, is added to `touches`.
    virtual bool TakeOver(std::vector<engine::ScriptEvent>& touches) = 0;
    // Before each frame: the built-in player's touch, or the count towards the attract demo.
    // The touches the built-in player made (already given to the input layer) are added to
    // `touches`, so that a recording holds them as it holds a person's.
    virtual void BeforeFrame(float dt, bool fingerDown, std::vector<engine::ScriptEvent>& touches) = 0;
};

// Runs until the window closes, the game or the script quits, or --frames have run; writes the
// recording to --record's file, if there is one, and returns the exit code.
int RunLive(const Options& o, const engine::InputScript& script, SDL_Window* window, LiveHost& host, bool vsync, Recorder& rec);

}  // namespace app
