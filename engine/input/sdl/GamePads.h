#pragma once
// GamePads: SDL's game controllers as engine input, and their rumble as the haptics motor.
//
// Every controller that is connected at construction or plugged in later is opened; one that is
// pulled out is closed. Handle() turns controller events into the input events the game knows:
//   left stick  -> Pad (the steer finger, see Input.h), after a radial dead zone: lengths up to
//                  DeadZone read as centred, the rest is stretched back to 0..1; back in the dead
//                  zone is the finger's lift, so it throws
//   A           -> Tap (the main button, or a tap on the stick)
//   B           -> Back
//   d-pad       -> the keys PadUp, PadDown, PadLeft, PadRight (down and up): the focus on a
//                  screen, steering like the arrows in a level. A pad pulled out with its d-pad
//                  held lets go of it: SDL releases its buttons before it reports the removal.
// With several pads the stick that moved last steers; a pad pulled out while steering lets go.
//
// As a HapticsBackend it rumbles every open pad: light, medium and heavy impacts are three
// strengths and lengths (RumbleFor). It reports support even with no pad connected, since one
// may be plugged in later; an impact with no pad does nothing.
//
// Needs SDL_INIT_GAMECONTROLLER, and is used on the thread that pumps SDL's events.
#include <SDL2/SDL.h>
#include <glm/glm.hpp>

#include <optional>
#include <vector>

#include "engine/input/InputScript.h"
#include "engine/platform/Haptics.h"

namespace engine {

struct PadRumble {
    Uint16 Low = 0, High = 0;  // the two motors' strengths
    Uint32 Ms = 0;
};

class GamePads final : public HapticsBackend {
public:
    static constexpr float DeadZone = 0.24f;

    GamePads();
    ~GamePads() override;
    GamePads(const GamePads&) = delete;
    GamePads& operator=(const GamePads&) = delete;

    // Appends the game's input events for one SDL event; true if it was a controller event.
    bool Handle(const SDL_Event& e, std::vector<ScriptEvent>& out);
    int Count() const { return static_cast<int>(m_Pads.size()); }

    bool Supported() override { return true; }
    void Impact(HapticImpact type) override;

    static PadRumble RumbleFor(HapticImpact type);
    // Raw stick axes (-1..1, y up) to the stick the game sees.
    static glm::vec2 ApplyDeadZone(glm::vec2 raw, float deadZone = DeadZone);

private:
    struct Pad {
        SDL_GameController* Controller = nullptr;
        SDL_JoystickID Id = -1;
        glm::vec2 Raw{0};
    };
    static std::optional<Key> DpadKey(Uint8 button);
    void Open(int deviceIndex);
    void Close(SDL_JoystickID id, std::vector<ScriptEvent>& out);
    void Steer(glm::vec2 stick, std::vector<ScriptEvent>& out);
    std::vector<Pad> m_Pads;
    SDL_JoystickID m_Steering = -1;
    glm::vec2 m_Stick{0};  // what the game was last told
};

}  // namespace engine
