#pragma once
// Sight: what a person holding the phone can see of the game at this moment, and nothing more.
// The autoplay decides from it alone: which screen is up and where its button is, where the
// fighters stand and which way they face, where the free saws wait, where thrown saws fly and
// how big they are, how many saws the player carries (they are stacked on its back), and the
// size of the stick drawn under the thumb. No bot's intention, timer or random draw is in here.
//
// Positions on the arena are world (x, z); screen positions are pixels, origin bottom left.
#include <glm/glm.hpp>

#include <vector>

namespace engine { class Scene; }

namespace game {

struct Sight {
    enum class Screen { Play, Start, Win, Lose, None };
    struct Fighter {
        glm::vec2 Position{0};
        glm::vec2 Forward{0, 1};
        float Scale = 1;   // grows with its level
        bool HasSaw = false;  // a saw is loaded in front of it
    };
    struct FlyingSaw {
        glm::vec2 Position{0};
        glm::vec2 Direction{0, 1};
        float Speed = 0;   // as seen from its motion: units a second
        float Size = 1;    // blade width
        bool Mine = false; // thrown by the player (it cannot cut its thrower)
    };

    Screen Shown = Screen::None;
    glm::vec2 Button{0};       // the screen's button to tap, in pixels
    bool ButtonReady = false;  // it can be pressed now
    glm::vec2 ScreenSize{0};

    bool Playing = false;      // the player's fighter is on the arena and the level runs
    Fighter Me;
    int SawsCarried = 0;       // loaded plus stacked on the back
    std::vector<Fighter> Bots; // standing bots (not cut, not falling)
    std::vector<glm::vec2> FreeSaws;
    std::vector<FlyingSaw> Flying;
    float StickRadiusPixels = 0;

    // Looks at the current scene.
    static Sight Look(const engine::Scene& scene);
};

}  // namespace game
